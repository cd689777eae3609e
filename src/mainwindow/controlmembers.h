#pragma once
// Every control of the main window, as (type, name), in creation order. mainmodule declares one
// typed member per entry; the layout table places each one.

#define MAINMODULE_CONTROLS(X)                                                                     \
    /* frame */                                                                                    \
    X(ListBox, filelisting)                                                                        \
    X(Label, counter)                                                                              \
    X(ProgressWheel, ProgressWheel1)                                                               \
    X(Label, processinfo)                                                                          \
    X(CheckBox, newoldstyle)                                                                       \
    X(PagePanel, newoldpanel)                                                                      \
    /* new-style layout: frame */                                                                  \
    X(Label, Label47)                                                                              \
    X(PopupMenu, actionmenu)                                                                       \
    X(PagePanel, thepanel)                                                                         \
    /* page 0: instructions */                                                                     \
    X(Label, notice)                                                                               \
    /* page 1: fixed date change */                                                                \
    X(Label, Label35)                                                                              \
    X(GroupBox, RoundRectangle1)                                                                   \
    X(Label, Label4)                                                                               \
    X(DateControl, dCreationDateall)                                                               \
    X(CheckBox, changecreationdate)                                                                \
    X(Label, Label7)                                                                               \
    X(TimeControl, dCreationTimeall)                                                               \
    X(CheckBox, changecreationtime)                                                                \
    X(Label, Label10)                                                                              \
    X(Label, Label5)                                                                               \
    X(DateControl, dmodificationdateall)                                                           \
    X(CheckBox, changemodificationdate)                                                            \
    X(Label, Label8)                                                                               \
    X(TimeControl, dmodificationtimeall)                                                           \
    X(CheckBox, changemodificationtime)                                                            \
    X(Label, Label11)                                                                              \
    X(Label, Label6)                                                                               \
    X(DateControl, dexifdateall)                                                                   \
    X(CheckBox, changeexifdate)                                                                    \
    X(Label, Label9)                                                                               \
    X(TimeControl, dexiftimeall)                                                                   \
    X(CheckBox, changeexiftime)                                                                    \
    X(Label, Label12)                                                                              \
    X(PushButton, updateall)                                                                       \
    X(PushButton, updateselected)                                                                  \
    X(Label, Label48)                                                                              \
    /* page 2: variable date change */                                                             \
    X(Label, Label36)                                                                              \
    X(GroupBox, RoundRectangle2)                                                                   \
    X(PopupMenu, allbatchaddsubtract)                                                              \
    X(Label, Label19)                                                                              \
    X(PopupMenu, allday)                                                                           \
    X(Label, Label20)                                                                              \
    X(PopupMenu, allmonth)                                                                         \
    X(Label, Label21)                                                                              \
    X(PopupMenu, allyear)                                                                          \
    X(Label, Label13)                                                                              \
    X(PopupMenu, allhour)                                                                          \
    X(Label, Label14)                                                                              \
    X(PopupMenu, allminutes)                                                                       \
    X(Label, Label25)                                                                              \
    X(PopupMenu, allseconds)                                                                       \
    X(CheckBox, allcreationtime)                                                                   \
    X(Label, Label15)                                                                              \
    X(CheckBox, allmodificationtime)                                                               \
    X(Label, Label16)                                                                              \
    X(CheckBox, allexiftime)                                                                       \
    X(Label, Label17)                                                                              \
    X(PushButton, updatealladdsubtract)                                                            \
    X(PushButton, updateselectedaddsubtract)                                                       \
    X(Label, Label43)                                                                              \
    /* page 3: incremental date change */                                                          \
    X(Label, Label37)                                                                              \
    X(GroupBox, RoundRectangle4)                                                                   \
    X(PushButton, selectdatebtn)                                                                   \
    X(DateControl, incdate)                                                                        \
    X(TimeControl, inctime)                                                                        \
    X(Label, Label29)                                                                              \
    X(PopupMenu, incvalue)                                                                         \
    X(PopupMenu, inctype)                                                                          \
    X(CheckBox, inccreationdate)                                                                   \
    X(Label, Label30)                                                                              \
    X(CheckBox, incmodificationdate)                                                               \
    X(Label, Label31)                                                                              \
    X(CheckBox, incexifdate)                                                                       \
    X(Label, Label32)                                                                              \
    X(PushButton, updateallinc)                                                                    \
    X(PushButton, updateselectedinc)                                                               \
    X(Label, Label42)                                                                              \
    /* page 4: backup */                                                                           \
    X(CheckBox, enablebackup)                                                                      \
    X(Label, Label41)                                                                              \
    X(TextField, backupfolder)                                                                     \
    X(PushButton, backupselector)                                                                  \
    X(Label, Label46)                                                                              \
    /* page 5: single photo */                                                                     \
    X(DateControl, dCreationDate)                                                                  \
    X(TimeControl, dCreationTime)                                                                  \
    X(DateControl, dexifdate)                                                                      \
    X(TimeControl, dexiftime)                                                                      \
    X(DateControl, dmodificationdate)                                                              \
    X(TimeControl, dmodificationtime)                                                              \
    X(Label, Label1)                                                                               \
    X(Label, Label2)                                                                               \
    X(Label, Label3)                                                                               \
    X(Label, Label33)                                                                              \
    X(PushButton, revert)                                                                          \
    X(Canvas, RoundRectangle6)                                                                     \
    X(Label, Label38)                                                                              \
    X(PushButton, settocreationdate)                                                               \
    X(PushButton, settoexifdate)                                                                   \
    X(PushButton, settomodificationdate)                                                           \
    X(Label, pFilename)                                                                            \
    X(Label, Label45)                                                                              \
    X(ImageViewer, imagepreview)                                                                   \
    /* old-style layout: the tab panels */                                                         \
    X(TabPanel, propertytab)                                                                       \
    X(TabPanel, TabPanel2)                                                                         \
    /* TabPanel2 tab 0: fixed date change */                                                      \
    X(CheckBox, changecreationdate1)                                                               \
    X(CheckBox, changecreationtime1)                                                               \
    X(CheckBox, changeexifdate1)                                                                   \
    X(CheckBox, changeexiftime1)                                                                   \
    X(CheckBox, changemodificationdate1)                                                           \
    X(CheckBox, changemodificationtime1)                                                           \
    X(DateControl, dCreationDateall1)                                                              \
    X(TimeControl, dCreationTimeall1)                                                              \
    X(DateControl, dexifdateall1)                                                                  \
    X(TimeControl, dexiftimeall1)                                                                  \
    X(DateControl, dmodificationdateall1)                                                          \
    X(TimeControl, dmodificationtimeall1)                                                          \
    X(Label, Label52)                                                                              \
    X(Canvas, groupbox1)                                                                           \
    X(Label, Label27)                                                                              \
    X(Label, Label53)                                                                              \
    X(Label, Label54)                                                                              \
    X(Label, Label55)                                                                              \
    X(Label, Label56)                                                                              \
    X(Label, Label57)                                                                              \
    X(Label, Label58)                                                                              \
    X(Label, Label59)                                                                              \
    X(Label, Label60)                                                                              \
    X(PushButton, updateall1)                                                                      \
    X(PushButton, updateselected1)                                                                 \
    /* TabPanel2 tab 1: variable date change */                                                   \
    X(Label, Label61)                                                                              \
    X(Canvas, groupbox2)                                                                           \
    X(CheckBox, allexiftime1)                                                                      \
    X(Label, Label62)                                                                              \
    X(CheckBox, allmodificationtime1)                                                              \
    X(CheckBox, allcreationtime1)                                                                  \
    X(Label, Label63)                                                                              \
    X(PopupMenu, allminutes1)                                                                      \
    X(Label, Label64)                                                                              \
    X(PopupMenu, allhour1)                                                                         \
    X(PopupMenu, allbatchaddsubtract1)                                                             \
    X(PushButton, updatealladdsubtract1)                                                           \
    X(Label, Label66)                                                                              \
    X(PopupMenu, allday1)                                                                          \
    X(Label, Label67)                                                                              \
    X(PopupMenu, allmonth1)                                                                        \
    X(Label, Label68)                                                                              \
    X(PopupMenu, allyear1)                                                                         \
    X(Label, Label69)                                                                              \
    X(Label, Label70)                                                                              \
    X(PushButton, updateselectedaddsubtract1)                                                      \
    X(Label, Label71)                                                                              \
    X(PopupMenu, allseconds1)                                                                      \
    /* TabPanel2 tab 2: incremental date change */                                                \
    X(Label, Label72)                                                                              \
    X(Canvas, groupbox3)                                                                           \
    X(DateControl, incdate1)                                                                       \
    X(TimeControl, inctime1)                                                                       \
    X(Label, Label73)                                                                              \
    X(PopupMenu, incvalue1)                                                                        \
    X(PopupMenu, inctype1)                                                                         \
    X(CheckBox, inccreationdate1)                                                                  \
    X(CheckBox, incmodificationdate1)                                                              \
    X(CheckBox, incexifdate1)                                                                      \
    X(Label, Label74)                                                                              \
    X(Label, Label75)                                                                              \
    X(Label, Label76)                                                                              \
    X(PushButton, updateallinc1)                                                                   \
    X(PushButton, updateselectedinc1)                                                              \
    X(PushButton, selectdatebtn1)                                                                  \
    /* propertytab tab 0, under TabPanel2: set-all buttons and note */                            \
    X(Canvas, butrec)                                                                              \
    X(PushButton, settoexifdateall)                                                                \
    X(PushButton, settomodificationdateall)                                                        \
    X(PushButton, settocreationdateall)                                                            \
    X(Label, Label44)                                                                              \
    /* propertytab tab 1: single photo, old style */                                              \
    X(Canvas, thisphotopanel)                                                                      \
    X(Label, pFilename1)                                                                           \
    X(Label, Label51)                                                                              \
    X(PushButton, revert1)                                                                         \
    X(PushButton, settoexifdate1)                                                                  \
    X(PushButton, settomodificationdate1)                                                          \
    X(PushButton, settocreationdate1)                                                              \
    X(Canvas, canvas2)                                                                             \
    X(Label, Label39)                                                                              \
    X(Label, Label34)                                                                              \
    X(TimeControl, dexiftime1)                                                                     \
    X(DateControl, dexifdate1)                                                                     \
    X(Label, Label24)                                                                              \
    X(Label, Label23)                                                                              \
    X(DateControl, dmodificationdate1)                                                             \
    X(TimeControl, dmodificationtime1)                                                             \
    X(ImageViewer, imagepreview1)                                                                  \
    X(TimeControl, dCreationTime1)                                                                 \
    X(DateControl, dCreationDate1)                                                                 \
    X(Label, Label22)                                                                              \
    /* propertytab tab 2: backup */                                                                \
    X(CheckBox, enablebackup1)                                                                     \
    X(Label, Label49)                                                                              \
    X(TextField, backupfolder1)                                                                    \
    X(Label, Label50)                                                                              \
    X(PushButton, backupselector1)                                                                 \
    /* propertytab tab 3: instructions */                                                         \
    X(Label, notice1)                                                                              \
    /* switch row, made last */                                                                    \
    X(CustomSwitch, loadpreviewcheck)                                                              \
    X(CustomSwitch, domultithread)

/*
 * Describes the whole main window as one constant table, which buildLayout walks from top to
 * bottom. The frame rows come first and include newoldpanel, whose page 0 holds the new-style
 * layout and page 1 the old-style one. The new style keeps its editors on the six pages of
 * thepanel; the old style uses the four tabs of propertytab, with TabPanel2 nested in the first.
 * Both styles are built together, so each control needs a name of its own, and many old-style
 * names are the new-style name with a 1 added. Texts that several rows share are macros above the
 * table.
 */
#include "mainwindow/layout.h"

namespace {
// Short names keep a row on one line. The anchors of a row are handed to the keeper of its parent
// page, so they refer to that page or box and not to the window: updateall has L | B inside
// RoundRectangle1, and it is that box, with all four anchors, which is tied to the page of
// thepanel. When a control moves to another parent, its anchors have to be thought through again,
// together with those of each container between it and the content area.
constexpr Anchors L = AnchorLeft, T = AnchorTop, R = AnchorRight, B = AnchorBottom;
// The pair used for fields, captions and check boxes that are bound to the top left corner of
// their parent. Rows with other needs spell their anchors out, as the headings do with L | T | R
// and the buttons at the foot of a box with L | B. thepanel itself has LT in newoldpanel while the
// notice inside it has all four; the two don't conflict, because the inner anchors are relative to
// the page of thepanel.
constexpr Anchors LT = L | T;
using K = ControlKind;

// Shared by Label48, Label43 and Label42, the footers of the three date change pages of the new
// style. The pieces are adjacent string literals that the compiler joins, so the space at the end
// of a piece is what separates two words. The text has no line breaks of its own and relies on
// MultiLine to wrap in its box of 662 by 34. It quotes the captions of the update buttons, so a
// change to those captions has to be made here too. Label44, the old-style footer, has a separate
// text without the sentence about 1970.
#define FOOTER                                                                                       \
    "After Setting the Dates, Click \"Update All on List\" or \"Update Selected on List\" to reflect " \
    "the changes on the List and to perform the Actual Change, click \"Change Now\". Dates should not " \
    "be set before 1970."

// Shared by Label46 in the new style and Label50 in the old one, so a change shows in both. Their
// boxes differ, 825 by 51 against 871 by 39, and a longer text has to suit the lower one as well.
// Neither row sets Plain or a size, so both start from the bold face at 12 pixels before the text
// is fitted to its box. "This option" is the backup check box on the same page, and the folder is
// chosen with the Select Folder button there.
#define BACKUP_NOTE                                                                                \
    "The Date Change would be performed on the actual photos or videos on the list. However, if you " \
    "want Tarvolen to backup the original files, check this option and select a folder to save the " \
    "original files to."

// Shared by Label38 and Label39, which stand in narrow boxes of 92 by 109 and 112 by 119 pixels;
// the blank line in the middle splits the text into two paragraphs. Both labels are children of a
// canvas with the Disabled flag, and Qt disables the children of a disabled widget with it. The
// labels still show black text, because makeControl sets the text colours for the disabled state
// too. The text quotes "Change Now", as do the other notes, so that wording has to stay the same
// in all of them.
#define HELP_TEXT                                                                                  \
    "Update the Date will now automatically update the list.\n\nAfter setting the date here,  click " \
    "\"Change Now\" to begin the Batch Date Changing Process."

// Shared by Label45 and Label51 on the single photo pages. The text ends with a line break, which
// is part of the string that both labels receive. The boxes differ: Label45 has 366 by 22 pixels
// at the standard size of 12, Label51 has 281 by 32 and asks for 11 pixels in the last field of
// its row. Both sit just under the Revert button of their page, with 5 and 4 pixels between, so
// there is no room to let them grow upwards.
#define CHANGE_NOW_NOTE "Click \"Change Now\" to proceed with the actual Date Change\n"

// The instructions of the new style, used by the notice row alone. That row is on page 0 of
// thepanel, and page panels are built with page 0 selected, so this is what thepanel shows first.
// Blank lines between the paragraphs come from the doubled line breaks at the ends of pieces; a
// sentence that runs on over several pieces has none. Step 3 sends the user to the action popup,
// which exists only in this style. The box starts 12 pixels below the top of the page and is 253
// high, so it ends exactly at the page's height of 265.
#define NOTICE                                                                                     \
    "1) To Import JPEG and HEIC,  you can Drag them here, use the Load Files or Load Folders.\n\n"    \
    "2) To Change a Single Photo or Video, click on that Photo on the List, this will bring you to "  \
    "the \"This Photo Properties\". Make the date changes and click \"Update Date On List\" to "       \
    "update the list.\n\n"                                                                          \
    "3) To Change All the Photos and Videos dates, pick the appropriate Action in the Action Popup "  \
    "Menu. To Change a selected number of Photos, Select the Photos you want to Change the Dates of " \
    "and click \"Update Selected\" buttons.\n\n"                                                    \
    "4) Once you are happy with the changes, click Change Now to proceed with the actual date "       \
    "change.\n\n"                                                                                   \
    "Fixed Date Change -  Set all or selected images to one specific date and/or time. It's great "   \
    "for when you have the date wrong but time right.\n\n"                                          \
    "Variable Date Change - Add or Subtract Date or Time from all or selected photos. It's great in " \
    "situation where you might have the AM/PM set wrongly.\n\n"                                     \
    "Incremental Date Change - Sets the first Date/Time and all subsequent photos are set to an "     \
    "incremental interval. \n"

// The instructions of the old style, used by notice1 on the "Basic How To" tab. The first three
// steps differ from those in NOTICE: here the user is led by tabs, and the text quotes "All Photos
// Properties" and "This Photo Properties", which are captions of propertytab and have to be
// changed together with it. Step 4 and the three paragraphs on the kinds of date change are word
// for word the same in both texts, so an edit there belongs in both. This label is bold and its
// text can be selected, unlike its twin.
#define NOTICE1                                                                                    \
    "1) To Import the JPEG and HEIC Photos, you can Drag them here, use the Load Files or Load "      \
    "Folders.\n\n"                                                                                  \
    "2) To Change a Single Photo, click on that Photo or Video on the List, this will bring you to "  \
    "the \"This Photo Properties\" . Make the date changes and click \"Update Date On List\" to "      \
    "update the list.\n\n"                                                                          \
    "3) To Change All the Photos dates, navigate to the \"All Photos Properties\" tab and click "     \
    "\"Update All\". To Change a selected number of Photos, Select the Photos you want to Change the " \
    "Dates of and click \"Update Selected\" buttons.\n\n"                                           \
    "4) Once you are happy with the changes, click Change Now to proceed with the actual date "       \
    "change.\n\n"                                                                                   \
    "Fixed Date Change -  Set all or selected images to one specific date and/or time. It's great "   \
    "for when you have the date wrong but time right.\n\n"                                          \
    "Variable Date Change - Add or Subtract Date or Time from all or selected photos. It's great in " \
    "situation where you might have the AM/PM set wrongly.\n\n"                                     \
    "Incremental Date Change - Sets the first Date/Time and all subsequent photos are set to an "     \
    "incremental interval. \n"

// The rows of actionmenu. The text doesn't begin with "#", so popupRows cuts it at the bars into
// eleven rows, and the three dashes count as rows of their own at 1, 5 and 9. Row 0 is selected at
// the start and agrees with page 0 of thepanel, the instructions. Further down, row numbers and
// page numbers part: fixed date change is row 6 but page 1, and backup is row 10 but page 4. Page
// 5, the single photo, has no row. Inserting or removing a row shifts the numbers of those after
// it.
#define ACTIONS                                                                                    \
    "Show Instructions|-|Set All to Creation Date and Time|Set All to Modification Date and Time|"    \
    "Set All to EXIF Date and Time|-|Use Fixed Date Change|Use Variable Date Change|"                 \
    "Use Incremental Date Change|-|Backup Properties"

// The start value of the date controls, apart from incdate and incdate1, which give 2016-12-08 in
// their rows. It has to stay ten characters long with month and day in two digits: designValue
// recognises a date by that length and cuts the fields at positions 0, 5 and 8, which gives 2016,
// 4 and 14. The same day is written out in designValue as the date part of a time control's value,
// so the two agree until one of them is changed alone.
const char* const D = "2016-04-14";
// The start value of every time control in the table: midnight. Its eight characters send
// designValue to the time branch, which reads two digits each at positions 0, 3 and 6. A value
// such as "9:30:00" would not work, because the first cut would be "9:", which toInt turns into 0;
// it has to be "09:30:00". A time written with ten characters would be taken for a date.
const char* const Z = "00:00:00";
}  // namespace

// Row order matters in two ways. A container has to stand above its children, or buildLayout
// throws. Siblings made later lie over earlier ones, except that group boxes and canvases are
// lowered when made; that is why the check boxes of TabPanel2 may precede groupbox1, which covers
// their area. Page numbers count from 0 and have to exist in the parent: thepanel has "6" pages,
// so 0 to 5 are valid. Children of a group box or canvas give -1. Flags and font size may be left
// out and are then 0, the standard size.
const std::vector<ControlRow>& mainLayout() {
    static const std::vector<ControlRow> table = {
        // Frame: list, status row, editing area.
        {K::ListBox, "filelisting", "", -1, 8, 7, 913, 264, L | T | R | B, ""},
        {K::Label, "counter", "", -1, 12, 625, 157, 22, L | B, "Files on List : 0"},
        {K::ProgressWheel, "ProgressWheel1", "", -1, 229, 625, 37, 18, L | B, "", Hidden},
        {K::Label, "processinfo", "", -1, 322, 625, 248, 22, L | B, ""},
        {K::CheckBox, "newoldstyle", "", -1, 695, 626, 220, 20, R | B, "Use New Style Actions Box UI", Bold},
        {K::PagePanel, "newoldpanel", "", -1, 8, 305, 915, 319, L | R | B, "2"},

        // New-style layout.
        {K::Label, "Label47", "newoldpanel", 0, 28, 310, 100, 20, L | B, "Actions"},
        {K::PopupMenu, "actionmenu", "newoldpanel", 0, 148, 312, 764, 20, L | R | B, ACTIONS},
        {K::PagePanel, "thepanel", "newoldpanel", 0, 19, 344, 886, 265, LT, "6"},
        {K::Label, "notice", "thepanel", 0, 31, 356, 843, 253, L | T | R | B, NOTICE, MultiLine | Plain},

        // thepanel page 1: fixed date change.
        {K::Label, "Label35", "thepanel", 1, 50, 357, 843, 20, L | T | R, "Fixed Date Change Sets All Files to a Single Date/Time"},
        {K::GroupBox, "RoundRectangle1", "thepanel", 1, 39, 388, 843, 150, L | T | R | B, ""},
        {K::Label, "Label4", "RoundRectangle1", -1, 48, 396, 100, 20, LT, "Creation Date"},
        {K::DateControl, "dCreationDateall", "RoundRectangle1", -1, 187, 396, 126, 23, LT, D},
        {K::CheckBox, "changecreationdate", "RoundRectangle1", -1, 325, 397, 23, 20, LT, ""},
        {K::Label, "Label7", "RoundRectangle1", -1, 356, 396, 147, 20, LT, "Change Creation Date"},
        {K::TimeControl, "dCreationTimeall", "RoundRectangle1", -1, 541, 396, 125, 23, LT, Z},
        {K::CheckBox, "changecreationtime", "RoundRectangle1", -1, 678, 397, 23, 20, LT, ""},
        {K::Label, "Label10", "RoundRectangle1", -1, 709, 396, 150, 20, LT, "Change Creation Time"},
        {K::Label, "Label5", "RoundRectangle1", -1, 48, 428, 114, 20, LT, "Modification Date"},
        {K::DateControl, "dmodificationdateall", "RoundRectangle1", -1, 187, 428, 126, 23, LT, D},
        {K::CheckBox, "changemodificationdate", "RoundRectangle1", -1, 325, 429, 23, 20, LT, ""},
        {K::Label, "Label8", "RoundRectangle1", -1, 356, 428, 173, 20, LT, "Change Modification Date"},
        {K::TimeControl, "dmodificationtimeall", "RoundRectangle1", -1, 541, 428, 125, 23, LT, Z},
        {K::CheckBox, "changemodificationtime", "RoundRectangle1", -1, 678, 429, 23, 20, LT, ""},
        {K::Label, "Label11", "thepanel", 1, 709, 428, 180, 20, LT, "Change Modification Time"},
        {K::Label, "Label6", "RoundRectangle1", -1, 48, 460, 100, 20, LT, "EXIF Date"},
        {K::DateControl, "dexifdateall", "RoundRectangle1", -1, 187, 460, 126, 23, LT, D},
        {K::CheckBox, "changeexifdate", "RoundRectangle1", -1, 325, 461, 23, 20, LT, ""},
        {K::Label, "Label9", "RoundRectangle1", -1, 356, 460, 130, 20, LT, "Change EXIF Date"},
        {K::TimeControl, "dexiftimeall", "RoundRectangle1", -1, 541, 460, 125, 23, LT, Z},
        {K::CheckBox, "changeexiftime", "RoundRectangle1", -1, 678, 461, 23, 20, LT, ""},
        {K::Label, "Label12", "RoundRectangle1", -1, 709, 460, 140, 20, LT, "Change EXIF Time"},
        {K::PushButton, "updateall", "RoundRectangle1", -1, 187, 507, 200, 20, L | B, "Update All on List"},
        {K::PushButton, "updateselected", "RoundRectangle1", -1, 541, 507, 200, 20, L | B, "Update Selected on List"},
        {K::Label, "Label48", "thepanel", 1, 130, 543, 662, 34, L | R | B, FOOTER, MultiLine | Opaque},

        // thepanel page 2: variable date change.
        {K::Label, "Label36", "thepanel", 2, 50, 356, 843, 20, L | T | R, "Variable Date Change let's you add or subtract Day or Time to the Dates"},
        {K::GroupBox, "RoundRectangle2", "thepanel", 2, 39, 387, 843, 150, L | T | R | B, ""},
        {K::PopupMenu, "allbatchaddsubtract", "RoundRectangle2", -1, 49, 415, 114, 20, LT, "Do Nothing|Add|Subtract"},
        {K::Label, "Label19", "RoundRectangle2", -1, 167, 394, 70, 20, LT, "Day"},
        {K::PopupMenu, "allday", "RoundRectangle2", -1, 167, 415, 70, 20, LT, "#0-31"},
        {K::Label, "Label20", "RoundRectangle2", -1, 273, 394, 70, 20, LT, "Month"},
        {K::PopupMenu, "allmonth", "RoundRectangle2", -1, 273, 415, 70, 20, LT, "#0-12"},
        {K::Label, "Label21", "RoundRectangle2", -1, 399, 394, 69, 20, LT, "Year"},
        {K::PopupMenu, "allyear", "RoundRectangle2", -1, 398, 415, 70, 20, LT, "#0-25"},
        {K::Label, "Label13", "RoundRectangle2", -1, 514, 394, 70, 20, LT, "Hour"},
        {K::PopupMenu, "allhour", "RoundRectangle2", -1, 514, 415, 70, 20, LT, "#0-23"},
        {K::Label, "Label14", "RoundRectangle2", -1, 626, 394, 72, 20, LT, "Minutes"},
        {K::PopupMenu, "allminutes", "RoundRectangle2", -1, 626, 415, 70, 20, LT, "#0-59"},
        {K::Label, "Label25", "RoundRectangle2", -1, 761, 394, 67, 20, LT, "Seconds"},
        {K::PopupMenu, "allseconds", "RoundRectangle2", -1, 761, 415, 70, 20, LT, "#0-59"},
        {K::CheckBox, "allcreationtime", "RoundRectangle2", -1, 49, 438, 23, 20, LT, ""},
        {K::Label, "Label15", "RoundRectangle2", -1, 77, 437, 150, 20, LT, "Apply to Creation Date"},
        {K::CheckBox, "allmodificationtime", "RoundRectangle2", -1, 323, 438, 23, 20, LT, ""},
        {K::Label, "Label16", "RoundRectangle2", -1, 356, 437, 178, 20, LT, "Apply to Modification Date"},
        {K::CheckBox, "allexiftime", "RoundRectangle2", -1, 597, 438, 23, 20, LT, ""},
        {K::Label, "Label17", "RoundRectangle2", -1, 626, 437, 150, 20, LT, "Apply to EXIF Date"},
        {K::PushButton, "updatealladdsubtract", "RoundRectangle2", -1, 187, 506, 200, 20, L | B, "Update All on List"},
        {K::PushButton, "updateselectedaddsubtract", "RoundRectangle2", -1, 541, 506, 200, 20, L | B, "Update Selected on List"},
        {K::Label, "Label43", "thepanel", 2, 130, 542, 662, 34, L | R | B, FOOTER, MultiLine | Opaque},

        // thepanel page 3: incremental date change.
        {K::Label, "Label37", "thepanel", 3, 50, 353, 843, 20, L | T | R,
         "Incremental Date Change lets you set the Date/time of the first photo and increment the rest after it to create a date/time sequence"},
        {K::GroupBox, "RoundRectangle4", "thepanel", 3, 39, 384, 854, 150, L | T | R | B, ""},
        {K::PushButton, "selectdatebtn", "RoundRectangle4", -1, 46, 401, 134, 20, LT, "Start Date / Time"},
        {K::DateControl, "incdate", "RoundRectangle4", -1, 187, 399, 126, 23, LT, "2016-12-08"},
        {K::TimeControl, "inctime", "RoundRectangle4", -1, 325, 399, 125, 23, LT, Z},
        {K::Label, "Label29", "RoundRectangle4", -1, 469, 399, 100, 20, LT, "Increment By"},
        {K::PopupMenu, "incvalue", "RoundRectangle4", -1, 573, 399, 103, 23, LT, "#1-100"},
        {K::PopupMenu, "inctype", "thepanel", 3, 698, 399, 185, 23, LT, "Seconds|Minutes"},
        {K::CheckBox, "inccreationdate", "RoundRectangle4", -1, 50, 435, 22, 20, LT, "", Bold},
        {K::Label, "Label30", "RoundRectangle4", -1, 77, 434, 180, 20, LT, "Apply to Creation Date"},
        {K::CheckBox, "incmodificationdate", "RoundRectangle4", -1, 323, 435, 21, 20, LT, "", Bold},
        {K::Label, "Label31", "RoundRectangle4", -1, 356, 434, 195, 20, LT, "Apply to Modification Date"},
        {K::CheckBox, "incexifdate", "RoundRectangle4", -1, 595, 435, 19, 20, LT, "", Bold},
        {K::Label, "Label32", "RoundRectangle4", -1, 626, 434, 177, 20, LT, "Apply to EXIF Date"},
        {K::PushButton, "updateallinc", "RoundRectangle4", -1, 187, 503, 200, 20, L | B, "Update All on List"},
        {K::PushButton, "updateselectedinc", "RoundRectangle4", -1, 541, 503, 200, 20, L | B, "Update Selected on List"},
        {K::Label, "Label42", "thepanel", 3, 130, 539, 662, 34, L | R | B, FOOTER, MultiLine | Opaque},

        // thepanel page 4: backup.
        {K::CheckBox, "enablebackup", "thepanel", 4, 39, 364, 488, 20, LT, "   Backup Original Files", Bold},
        {K::Label, "Label41", "thepanel", 4, 39, 415, 172, 20, LT, "Backup Originals To", Opaque},
        {K::TextField, "backupfolder", "thepanel", 4, 39, 448, 846, 24, L | T | R, ""},
        {K::PushButton, "backupselector", "thepanel", 4, 706, 484, 179, 20, R | B, "Select Folder", NoHelp},
        {K::Label, "Label46", "thepanel", 4, 39, 529, 825, 51, L | R | B, BACKUP_NOTE, MultiLine | Opaque},

        // thepanel page 5: single photo.
        {K::DateControl, "dCreationDate", "thepanel", 5, 176, 358, 135, 23, LT, D},
        {K::TimeControl, "dCreationTime", "thepanel", 5, 324, 358, 135, 23, LT, Z},
        {K::DateControl, "dexifdate", "thepanel", 5, 176, 422, 135, 23, LT, D},
        {K::TimeControl, "dexiftime", "thepanel", 5, 324, 422, 135, 23, LT, Z},
        {K::DateControl, "dmodificationdate", "thepanel", 5, 176, 390, 135, 23, LT, D},
        {K::TimeControl, "dmodificationtime", "thepanel", 5, 324, 390, 135, 23, LT, Z},
        {K::Label, "Label1", "thepanel", 5, 37, 358, 100, 20, LT, "Creation Date"},
        {K::Label, "Label2", "thepanel", 5, 37, 390, 114, 20, LT, "Modification Date"},
        {K::Label, "Label3", "thepanel", 5, 37, 422, 100, 20, LT, "EXIF Date"},
        {K::Label, "Label33", "thepanel", 5, 178, 453, 281, 27, LT, "File Dates Cannot be Set Before 1970", MultiLine},
        {K::PushButton, "revert", "thepanel", 5, 176, 560, 281, 20, LT, "Revert"},
        {K::Canvas, "RoundRectangle6", "thepanel", 5, 37, 457, 127, 124, L | T | B, "", Disabled},
        {K::Label, "Label38", "RoundRectangle6", -1, 57, 464, 92, 109, L | T | R | B, HELP_TEXT, MultiLine | Plain},
        {K::PushButton, "settocreationdate", "thepanel", 5, 176, 477, 281, 20, LT, "Set All to Creation Date"},
        {K::PushButton, "settoexifdate", "thepanel", 5, 176, 532, 281, 20, LT, "Set All to EXIF Date"},
        {K::PushButton, "settomodificationdate", "thepanel", 5, 176, 504, 281, 20, LT, "Set All to Modification Date"},
        {K::Label, "pFilename", "thepanel", 5, 469, 583, 416, 26, L | R | B, "filename", MultiLine},
        {K::Label, "Label45", "thepanel", 5, 28, 585, 366, 22, LT, CHANGE_NOW_NOTE, MultiLine},
        {K::ImageViewer, "imagepreview", "thepanel", 5, 497, 358, 396, 222, L | T | R | B, ""},

        // Old-style layout.
        {K::TabPanel, "propertytab", "newoldpanel", 1, 15, 310, 900, 305, L | T | R | B,
         "All Photos Properties|This Photo Properties|Backup Properties|Basic How To"},
        {K::TabPanel, "TabPanel2", "propertytab", 0, 15, 337, 900, 198, L | T | B,
         "Fixed Date Change Settings|Variable Date Change Settings|Incremental Date Change Settings"},

        // TabPanel2 tab 0: fixed date change.
        {K::CheckBox, "changecreationdate1", "TabPanel2", 0, 301, 401, 23, 20, LT, ""},
        {K::CheckBox, "changecreationtime1", "TabPanel2", 0, 654, 401, 23, 20, LT, ""},
        {K::CheckBox, "changeexifdate1", "TabPanel2", 0, 301, 465, 23, 20, LT, ""},
        {K::CheckBox, "changeexiftime1", "TabPanel2", 0, 654, 465, 23, 20, LT, ""},
        {K::CheckBox, "changemodificationdate1", "TabPanel2", 0, 301, 433, 23, 20, LT, ""},
        {K::CheckBox, "changemodificationtime1", "TabPanel2", 0, 654, 433, 23, 20, LT, ""},
        {K::DateControl, "dCreationDateall1", "TabPanel2", 0, 163, 400, 126, 23, LT, D},
        {K::TimeControl, "dCreationTimeall1", "TabPanel2", 0, 517, 400, 125, 23, LT, Z},
        {K::DateControl, "dexifdateall1", "TabPanel2", 0, 163, 464, 126, 23, LT, D},
        {K::TimeControl, "dexiftimeall1", "TabPanel2", 0, 517, 464, 125, 23, LT, Z},
        {K::DateControl, "dmodificationdateall1", "TabPanel2", 0, 163, 432, 126, 23, LT, D},
        {K::TimeControl, "dmodificationtimeall1", "TabPanel2", 0, 517, 432, 125, 23, LT, Z},
        {K::Label, "Label52", "TabPanel2", 0, 38, 375, 840, 20, L | T | R, "Fixed Date Change Sets All Files to a Single Date/Time"},
        {K::Canvas, "groupbox1", "TabPanel2", 0, 15, 392, 894, 136, L | T | R | B, ""},
        {K::Label, "Label27", "groupbox1", -1, 332, 400, 147, 20, LT, "Change Creation Date"},
        {K::Label, "Label53", "groupbox1", -1, 685, 464, 140, 20, LT, "Change EXIF Time"},
        {K::Label, "Label54", "groupbox1", -1, 685, 432, 180, 20, LT, "Change Modification Time"},
        {K::Label, "Label55", "groupbox1", -1, 685, 400, 150, 20, LT, "Change Creation Time"},
        {K::Label, "Label56", "groupbox1", -1, 332, 432, 173, 20, LT, "Change Modification Date"},
        {K::Label, "Label57", "groupbox1", -1, 332, 464, 130, 20, LT, "Change EXIF Date"},
        {K::Label, "Label58", "groupbox1", -1, 24, 464, 100, 20, LT, "EXIF Date"},
        {K::Label, "Label59", "groupbox1", -1, 24, 432, 114, 20, LT, "Modification Date"},
        {K::Label, "Label60", "groupbox1", -1, 24, 400, 100, 20, LT, "Creation Date"},
        {K::PushButton, "updateall1", "groupbox1", -1, 163, 495, 200, 20, L | B, "Update All on List"},
        {K::PushButton, "updateselected1", "groupbox1", -1, 517, 495, 200, 20, L | B, "Update Selected on List"},

        // TabPanel2 tab 1: variable date change.
        {K::Label, "Label61", "TabPanel2", 1, 38, 375, 840, 20, L | T | R, "Variable Date Change let's you add or subtract Day or Time to the Dates"},
        {K::Canvas, "groupbox2", "TabPanel2", 1, 15, 392, 894, 136, L | T | R | B, ""},
        {K::CheckBox, "allexiftime1", "groupbox2", -1, 573, 453, 23, 20, LT, ""},
        {K::Label, "Label62", "groupbox2", -1, 332, 452, 178, 20, LT, "Apply to Modification Date"},
        {K::CheckBox, "allmodificationtime1", "groupbox2", -1, 299, 453, 23, 20, LT, ""},
        {K::CheckBox, "allcreationtime1", "groupbox2", -1, 25, 453, 23, 20, LT, ""},
        {K::Label, "Label63", "groupbox2", -1, 53, 452, 150, 20, LT, "Apply to Creation Date"},
        {K::PopupMenu, "allminutes1", "groupbox2", -1, 602, 420, 70, 20, LT, "#0-59"},
        {K::Label, "Label64", "groupbox2", -1, 490, 399, 70, 20, LT, "Hour"},
        {K::PopupMenu, "allhour1", "groupbox2", -1, 490, 420, 70, 20, LT, "#0-23"},
        {K::PopupMenu, "allbatchaddsubtract1", "groupbox2", -1, 25, 420, 114, 20, LT, "Do Nothing|Add|Subtract"},
        {K::PushButton, "updatealladdsubtract1", "groupbox2", -1, 163, 495, 200, 20, L | B, "Update All on List"},
        {K::Label, "Label66", "groupbox2", -1, 143, 399, 70, 20, LT, "Day"},
        {K::PopupMenu, "allday1", "groupbox2", -1, 143, 420, 70, 20, LT, "#0-31"},
        {K::Label, "Label67", "groupbox2", -1, 249, 399, 70, 20, LT, "Month"},
        {K::PopupMenu, "allmonth1", "groupbox2", -1, 249, 420, 70, 20, LT, "#0-12"},
        {K::Label, "Label68", "groupbox2", -1, 375, 399, 69, 20, LT, "Year"},
        {K::PopupMenu, "allyear1", "groupbox2", -1, 374, 420, 70, 20, LT, "#0-25"},
        {K::Label, "Label69", "groupbox2", -1, 602, 399, 72, 20, LT, "Minutes"},
        {K::Label, "Label70", "groupbox2", -1, 602, 452, 150, 20, LT, "Apply to EXIF Date"},
        {K::PushButton, "updateselectedaddsubtract1", "groupbox2", -1, 517, 495, 200, 20, L | B, "Update Selected on List"},
        {K::Label, "Label71", "groupbox2", -1, 737, 399, 67, 20, LT, "Seconds"},
        {K::PopupMenu, "allseconds1", "groupbox2", -1, 737, 420, 70, 20, LT, "#0-59"},

        // TabPanel2 tab 2: incremental date change.
        {K::Label, "Label72", "TabPanel2", 2, 52, 375, 840, 20, L | T | R,
         "Incremental Date Change lets you set the Date/time of the first photo and increment the rest after it to create a date/time sequence"},
        {K::Canvas, "groupbox3", "TabPanel2", 2, 15, 392, 894, 136, L | T | R | B, ""},
        {K::DateControl, "incdate1", "groupbox3", -1, 163, 407, 126, 23, LT, "2016-12-08"},
        {K::TimeControl, "inctime1", "groupbox3", -1, 301, 407, 125, 23, LT, Z},
        {K::Label, "Label73", "groupbox3", -1, 445, 407, 100, 20, LT, "Increment By"},
        {K::PopupMenu, "incvalue1", "groupbox3", -1, 549, 407, 103, 23, LT, "#1-100"},
        {K::PopupMenu, "inctype1", "groupbox3", -1, 674, 407, 185, 23, LT, "Seconds|Minutes"},
        {K::CheckBox, "inccreationdate1", "groupbox3", -1, 26, 443, 22, 20, LT, "", Bold},
        {K::CheckBox, "incmodificationdate1", "groupbox3", -1, 299, 443, 21, 20, LT, "", Bold},
        {K::CheckBox, "incexifdate1", "groupbox3", -1, 571, 443, 19, 20, LT, "", Bold},
        {K::Label, "Label74", "groupbox3", -1, 53, 442, 180, 20, LT, "Apply to Creation Date"},
        {K::Label, "Label75", "groupbox3", -1, 332, 442, 195, 20, LT, "Apply to Modification Date"},
        {K::Label, "Label76", "groupbox3", -1, 602, 442, 177, 20, LT, "Apply to EXIF Date"},
        {K::PushButton, "updateallinc1", "groupbox3", -1, 163, 495, 200, 20, L | B, "Update All on List"},
        {K::PushButton, "updateselectedinc1", "groupbox3", -1, 517, 495, 200, 20, L | B, "Update Selected on List"},
        {K::PushButton, "selectdatebtn1", "groupbox3", -1, 22, 409, 134, 20, LT, "Start Date / Time"},

        // propertytab tab 0 under TabPanel2.
        {K::Canvas, "butrec", "propertytab", 0, 26, 538, 879, 36, L | R | B, ""},
        {K::PushButton, "settoexifdateall", "butrec", -1, 646, 547, 246, 20, T | R, "Set All to EXIF Date/Time"},
        {K::PushButton, "settomodificationdateall", "butrec", -1, 340, 547, 246, 20, LT, "Set All to Modification Date/Time"},
        {K::PushButton, "settocreationdateall", "butrec", -1, 38, 547, 246, 20, LT, "Set All to Creation Date/Time"},
        {K::Label, "Label44", "propertytab", 0, 35, 573, 864, 39, L | R | B,
         "After Setting the Dates, Click \"Update All on List\" or \"Update Selected on List\" to reflect the changes on the List and to perform the Actual Change, click \"Change Now\"",
         MultiLine | Centred, 13},

        // propertytab tab 1: single photo.
        {K::Canvas, "thisphotopanel", "propertytab", 1, 23, 348, 886, 267, L | T | B, ""},
        {K::Label, "pFilename1", "thisphotopanel", -1, 473, 575, 428, 32, L | R | B, "filename", MultiLine},
        {K::Label, "Label51", "thisphotopanel", -1, 173, 583, 281, 32, LT, CHANGE_NOW_NOTE, MultiLine, 11},
        {K::PushButton, "revert1", "thisphotopanel", -1, 172, 559, 280, 20, LT, "Revert"},
        {K::PushButton, "settoexifdate1", "thisphotopanel", -1, 172, 531, 280, 20, LT, "Set All to EXIF Date"},
        {K::PushButton, "settomodificationdate1", "thisphotopanel", -1, 172, 503, 280, 20, LT, "Set All to Modification Date"},
        {K::PushButton, "settocreationdate1", "thisphotopanel", -1, 172, 476, 280, 20, LT, "Set All to Creation Date"},
        {K::Canvas, "canvas2", "thisphotopanel", -1, 32, 456, 127, 140, L | T | B, "", Disabled},
        // Its designed place lies outside canvas2; it sits where its twin sits in its canvas.
        {K::Label, "Label39", "canvas2", -1, 39, 466, 112, 119, L | T | R | B, HELP_TEXT, MultiLine | Plain},
        {K::Label, "Label34", "thisphotopanel", -1, 174, 452, 280, 26, LT, "File Dates Cannot be Set Before 1970", MultiLine},
        {K::TimeControl, "dexiftime1", "thisphotopanel", -1, 319, 421, 135, 22, LT, Z},
        {K::DateControl, "dexifdate1", "thisphotopanel", -1, 171, 421, 135, 22, LT, D},
        {K::Label, "Label24", "thisphotopanel", -1, 39, 421, 93, 19, LT, "EXIF Date"},
        {K::Label, "Label23", "thisphotopanel", -1, 39, 389, 107, 19, LT, "Modification Date"},
        {K::DateControl, "dmodificationdate1", "thisphotopanel", -1, 171, 389, 135, 22, LT, D},
        {K::TimeControl, "dmodificationtime1", "thisphotopanel", -1, 319, 389, 135, 22, LT, Z},
        {K::ImageViewer, "imagepreview1", "thisphotopanel", -1, 473, 357, 428, 214, L | T | R | B, ""},
        {K::TimeControl, "dCreationTime1", "thisphotopanel", -1, 319, 357, 135, 22, LT, Z},
        {K::DateControl, "dCreationDate1", "thisphotopanel", -1, 171, 357, 135, 22, LT, D},
        {K::Label, "Label22", "thisphotopanel", -1, 39, 357, 93, 19, LT, "Creation Date"},

        // propertytab tab 2: backup.
        {K::CheckBox, "enablebackup1", "propertytab", 2, 35, 368, 488, 20, LT, "   Backup Original Files", Bold},
        {K::Label, "Label49", "propertytab", 2, 35, 400, 172, 20, LT, "Backup Originals To", Opaque},
        {K::TextField, "backupfolder1", "propertytab", 2, 35, 432, 873, 24, L | T | R, ""},
        {K::Label, "Label50", "propertytab", 2, 28, 509, 871, 39, L | R | B, BACKUP_NOTE, MultiLine | Opaque},
        {K::PushButton, "backupselector1", "propertytab", 2, 742, 468, 166, 20, T | R, "Select Folder", NoHelp},

        // propertytab tab 3: instructions.
        {K::Label, "notice1", "propertytab", 3, 48, 359, 840, 244, L | T | R | B, NOTICE1, MultiLine | Selectable},

        // Switch row.
        {K::CustomSwitch, "loadpreviewcheck", "", -1, 20, 278, 216, 22, L | B, "Enable Thumbnails|Disable Thumbnails"},
        {K::CustomSwitch, "domultithread", "", -1, 708, 278, 211, 22, R | B, "Multi-Threaded Support|Single Thread Support", On},
    };
    // The table is made on the first call and lives until the program ends, so callers may keep
    // the reference and the string pointers in it. Coordinates stay those of the content area at
    // any depth. updateall at (187, 507) gets (148, 119) in RoundRectangle1, that box (20, 44) in
    // thepanel, and thepanel (11, 39) in newoldpanel at (8, 305), which adds up to (187, 507)
    // again. Shifting a container's row alone therefore leaves its children where they were at
    // design; to move a whole box, shift the children's rows by the same amount.
    return table;
}

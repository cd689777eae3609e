/*
 * Drives the pages that change dates for many photos at once, and the popup that switches between
 * them, through the real controls of the window the EditWindow fixture supplies. The usual path is
 * to list photos, fill in controls, click a button or pick a popup row, then read the staged dates
 * and cells back from the list. The page controls come in two sets, new style and old style, whose
 * names mostly differ by a trailing 1, and many checks prove that one set leaves the other alone.
 * Within a test the steps share one window, so ticks, selection and staged dates carry over and
 * the order of the steps matters.
 */
#include "editwindow.h"

#include "app/commands.h"

#include <functional>

namespace {

// Counts the matching rows instead of stopping at the first, so a row added to the popup twice
// shows up as 2 and fails the checks for 1.
int thisPhotoRows(const mainmodule& w) {
    int n = 0;
    for (int r = 0; r < w.actionmenu->RowCount(); ++r) n += w.actionmenu->RowTextAt(r) == "This Photo Properties";
    return n;
}

}  // namespace

// Page rows may only switch the page, while a set-all row rewrites the list and goes back to page
// 0. The snapshot taken before the first selection serves both halves: it must stay equal through
// the page rows, and it then supplies the expected dates.
TEST_F(EditWindow, ActionsPopupRowsShowTheirPagesAndSetAll) {
    addPhotos(3);
    stage(0, 2, {2001, 2, 3, 4, 5, 6});  // a staged EXIF date is the source, not the loaded one
    const auto before = rows();
    struct Row {
        const char* text;
        int page;
    } pages[] = {{"Use Fixed Date Change", 1},  {"Use Variable Date Change", 2}, {"Use Incremental Date Change", 3},
                 {"Backup Properties", 4},      {"Show Instructions", 0},        {"Use Fixed Date Change", 1}};
    // The first entry comes again at the end of the table, so a return to a page already visited
    // is covered, and the loop ends on page 1.
    for (const Row& row : pages) {
        w->actionmenu->SelectRowWithValue(row.text);
        EXPECT_EQ(w->thepanel->SelectedPanelIndex(), row.page) << row.text;
        EXPECT_EQ(w->actionmenu->SelectedRowValue(), row.text);
        EXPECT_EQ(rows(), before);
    }
    // The loop left page 1 showing, so reaching page 0 here proves that the separator really
    // switched the page.
    w->actionmenu->setSelectedRowIndex(9);  // a separator
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 0);

    w->actionmenu->SelectRowWithValue("Set All to EXIF Date and Time");
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 0);
    for (int r = 0; r < 3; ++r) {
        for (int kind = 0; kind < 3; ++kind) {
            // Column 7 holds a row's staged EXIF date. Each row is compared with its own snapshot,
            // so copying the first row's date to the others would fail.
            EXPECT_EQ(staged(r, kind), before[size_t(r)][7]);
            EXPECT_EQ(cell(r, 1 + kind), displayedDateText(sqldatetodate(before[size_t(r)][7])));
            // Columns 8 to 10 must come through a set-all untouched; only the staged dates, their
            // display texts and the summary follow the source.
            EXPECT_EQ(cell(r, 8 + kind), before[size_t(r)][8 + kind]);
        }
        EXPECT_EQ(cell(r, 15), summaryCell(cell(r, 1), cell(r, 2), cell(r, 3)));
    }
    EXPECT_EQ(staged(0, 0), "2001-02-03 04:05:06");

    // On an empty list a set-all row shows page 0 and changes nothing else.
    w->clearlist();
    // Page 3 is put up first so that the return to page 0 is a visible change even with no rows to
    // work on.
    w->thepanel->setSelectedPanelIndex(3);
    w->actionmenu->SelectRowWithValue("Set All to Creation Date and Time");
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 0);
    EXPECT_EQ(w->filelisting->RowCount(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

// Runs each set-all twice from the same start, first by popup row and then by button, and compares
// the whole list. The button must also leave alone the popup, the main page and the old-style tab,
// which a popup row does not.
TEST_F(EditWindow, SetAllButtonsChangeTheListAsThePopupRowsDoAndSwitchNoPage) {
    addPhotos(3);
    const char* popupRows[] = {"Set All to Creation Date and Time", "Set All to Modification Date and Time",
                               "Set All to EXIF Date and Time"};
    PushButton* buttons[] = {w->settocreationdateall, w->settomodificationdateall, w->settoexifdateall};
    for (int kind = 0; kind < 3; ++kind) {
        w->dorevertalldates();
        stage(1, kind, {2002, 3, 4, 5, 6, 7});
        w->actionmenu->SelectRowWithValue(popupRows[kind]);
        const auto byPopup = rows();

        // The revert and the second staging rebuild the state the popup run began with; without
        // them the button would work on rows already changed and the comparison would prove
        // nothing.
        w->dorevertalldates();
        stage(1, kind, {2002, 3, 4, 5, 6, 7});
        // Row 8 brings up page 3, as the check after the click shows. A set-all row would have
        // moved to page 0, so the difference is visible.
        w->actionmenu->setSelectedRowIndex(8);
        w->propertytab->setSelectedPanelIndex(0);
        w->TabPanel2->setSelectedPanelIndex(2);
        buttons[kind]->click();
        EXPECT_EQ(rows(), byPopup) << kind;
        // Looks at a kind other than the source: for kind 2 this is (2 + 1) % 3 = 0, so the
        // creation date must now hold the date staged as EXIF.
        EXPECT_EQ(staged(1, (kind + 1) % 3), "2002-03-04 05:06:07");
        EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 3);
        EXPECT_EQ(w->actionmenu->SelectedRowIndex(), 8);
        EXPECT_EQ(w->TabPanel2->SelectedPanelIndex(), 2);
    }
}

// The popup has an extra row only while a single photo's page is on offer. The test follows that
// row as it comes and goes, and checks what the popup and the page fall back to.
TEST_F(EditWindow, ThisPhotoPropertiesLeavesThePopupWithoutTakingThePageChosen) {
    addPhotos(3);
    w->filelisting->setSelectedRowIndex(0);
    EXPECT_EQ(thisPhotoRows(*w), 1);
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 5);

    // The user picks a page: it stays shown and the popup stays on it.
    w->actionmenu->SelectRowWithValue("Use Variable Date Change");
    EXPECT_EQ(thisPhotoRows(*w), 0);
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 2);
    EXPECT_EQ(w->actionmenu->SelectedRowValue(), "Use Variable Date Change");

    // One row, then three rows selected while the photo's page shows.
    w->filelisting->setSelectedRowIndex(1);
    EXPECT_EQ(thisPhotoRows(*w), 1);
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 5);
    EXPECT_EQ(w->actionmenu->SelectedRowValue(), "Use Variable Date Change");  // added, not selected
    // Row 1 is still selected, so these two calls make three selected rows. That withdraws the
    // photo's page, and the popup also gives up the earlier choice and returns to its first row.
    w->filelisting->setRowSelectedAt(0, true);
    w->filelisting->setRowSelectedAt(2, true);
    EXPECT_EQ(thisPhotoRows(*w), 0);
    // Eleven is the row count without the photo's entry, so neither a leftover row nor a lost one
    // goes unnoticed.
    EXPECT_EQ(w->actionmenu->RowCount(), 11);
    EXPECT_EQ(w->actionmenu->SelectedRowIndex(), 0);
    EXPECT_EQ(w->thepanel->SelectedPanelIndex(), 0);
}

TEST_F(EditWindow, CaptionLabelsToggleTheirOwnLayoutsBox) {
    struct Pair {
        const char* label;
        const char* box;
    } pairs[] = {
        {"Label7", "changecreationdate"},       {"Label27", "changecreationdate1"},
        {"Label8", "changemodificationdate"},   {"Label56", "changemodificationdate1"},
        {"Label9", "changeexifdate"},           {"Label57", "changeexifdate1"},
        {"Label10", "changecreationtime"},      {"Label55", "changecreationtime1"},
        {"Label11", "changemodificationtime"},  {"Label54", "changemodificationtime1"},
        {"Label12", "changeexiftime"},          {"Label53", "changeexiftime1"},
        {"Label15", "allcreationtime"},         {"Label63", "allcreationtime1"},
        {"Label16", "allmodificationtime"},     {"Label62", "allmodificationtime1"},
        {"Label17", "allexiftime"},             {"Label70", "allexiftime1"},
        {"Label30", "inccreationdate"},         {"Label74", "inccreationdate1"},
        {"Label31", "incmodificationdate"},     {"Label75", "incmodificationdate1"},
        {"Label32", "incexifdate"},             {"Label76", "incexifdate1"},
    };
    // Each pass presses its label twice and so leaves the box clear again. The next pair relies on
    // that, because it may use the same box as its twin.
    for (const Pair& p : pairs) {
        const QString name(p.box);
        // Finds the same box in the other layout: "incexifdate1" gives "incexifdate", and
        // "incexifdate" gives "incexifdate1".
        const QString twinName = name.endsWith('1') ? name.chopped(1) : name + "1";
        CheckBox* box = control<CheckBox>(name);
        CheckBox* twin = control<CheckBox>(twinName);
        Label* label = control<Label>(p.label);
        ASSERT_TRUE(box && twin && label);
        EXPECT_FALSE(box->Value());
        // The handler is called directly below, so its presence has to be settled first.
        ASSERT_TRUE(label->MouseDown);
        EXPECT_TRUE(label->MouseDown(1, 1)) << p.label;  // the press counts as handled
        EXPECT_TRUE(box->Value()) << p.label;
        EXPECT_FALSE(twin->Value()) << p.label;
        // The second press goes through the click helper and must untick the box, which shows that
        // the label toggles and does not merely set.
        click(label);
        EXPECT_FALSE(box->Value()) << p.label;
    }
}

TEST_F(EditWindow, YearPopupsHoldTheYearsSince1900) {
    // The entries are numbers of years and not calendar years. In 2024 the last one would be 124,
    // which makes 125 rows because 0 is included.
    const int last = DateValue::now().year - 1900;
    for (PopupMenu* years : {w->allyear, w->allyear1}) {
        // Stops the test on a wrong count, since the last row is read by index below.
        ASSERT_EQ(years->RowCount(), last + 1);
        EXPECT_EQ(years->RowTextAt(0), "0");
        EXPECT_EQ(years->RowTextAt(last), QString::number(last));
        EXPECT_EQ(years->SelectedRowValue(), "0");
    }
}

TEST_F(EditWindow, FixedChangeControlsTickTheirBoxesAndHoldUserDates) {
    addPhotos(2);
    // A year before 1970 picked by the user becomes 1970; the box beside is ticked.
    userSetsDate(w->dCreationDateall1, QDate(1969, 2, 3));
    EXPECT_EQ(w->dCreationDateall1->Year(), 1970);
    EXPECT_EQ(w->dCreationDateall1->DateValue().qdate(), QDate(1970, 2, 3));
    EXPECT_TRUE(w->changecreationdate1->Value());
    EXPECT_FALSE(w->changecreationdate->Value());
    // A date after now becomes now.
    const DateValue before = DateValue::now();
    userSetsDate(w->dexifdateall, QDate::currentDate().addDays(1));
    EXPECT_LE(before, w->dexifdateall->DateValue());
    EXPECT_LE(w->dexifdateall->DateValue(), DateValue::now());
    EXPECT_TRUE(w->changeexifdate->Value());
    // A time control ticks its own time box only.
    userSetsTime(w->dmodificationtimeall, QTime(1, 2, 3));
    EXPECT_TRUE(w->changemodificationtime->Value());
    EXPECT_FALSE(w->changemodificationdate->Value());
    EXPECT_FALSE(w->changemodificationtime1->Value());
    EXPECT_TRUE(messages.isEmpty());
}

// Walks the fixed change through refusal, selected rows, an EXIF-only change and the old-style
// page. Each stage builds on the dates and ticks left by the one before.
TEST_F(EditWindow, FixedChangeRefusalAndTheLayoutsOwnControls) {
    addPhotos(3);
    const auto before = rows();
    // Gives one moment to both controls of a pair, because the day is taken from the date control
    // and the time of day from the time control.
    const auto setFixed = [](DateControl* date, TimeControl* time, DateValue d) {
        date->setDateValue(d);
        time->setTimeValue(d);
    };
    // New style: creation after modification, with a creation box ticked: refused.
    setFixed(w->dCreationDateall, w->dCreationTimeall, {2020, 1, 2, 8, 0, 0});
    setFixed(w->dmodificationdateall, w->dmodificationtimeall, {2020, 1, 1, 8, 0, 0});
    // The boxes are cleared after the controls are filled, so the ticks in force are exactly those
    // set next, whatever filling a control did to its box.
    for (CheckBox* b : {w->changecreationdate, w->changecreationtime, w->changemodificationdate, w->changemodificationtime,
                        w->changeexifdate, w->changeexiftime})
        b->setValue(false);
    w->changecreationdate->setValue(true);
    w->updateall->click();
    EXPECT_EQ(messages, QStringList{"The Modification Date cannot be set earlier than the Creation Date"});
    EXPECT_EQ(rows(), before);

    // "Update Selected on List" makes no such test.
    messages.clear();
    w->filelisting->setRowSelectedAt(0, true);
    w->filelisting->setRowSelectedAt(2, true);
    w->updateselected->click();
    EXPECT_TRUE(messages.isEmpty());
    // Only the date box is ticked, so the day changes and each row keeps its own time, 10:11:10
    // for row 0 and 10:11:12 for row 2. Row 1 is not selected and keeps its date.
    EXPECT_EQ(staged(0, 0), "2020-01-02 10:11:10");
    EXPECT_EQ(staged(1, 0), before[1][5]);
    EXPECT_EQ(staged(2, 0), "2020-01-02 10:11:12");

    // An EXIF-only change is never refused, whatever the file-date controls hold.
    w->changecreationdate->setValue(false);
    setFixed(w->dexifdateall, w->dexiftimeall, {2010, 10, 10, 10, 10, 10});
    w->changeexifdate->setValue(true);
    w->changeexiftime->setValue(true);
    w->updateall->click();
    EXPECT_TRUE(messages.isEmpty());
    // Rows 0 and 2 are still selected, yet row 1 changes as well: this button ignores the
    // selection.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(staged(r, 2), "2010-10-10 10:10:10");

    // The old-style page uses only its own values; the new-style controls keep theirs.
    setFixed(w->dCreationDateall1, w->dCreationTimeall1, {2000, 1, 1, 0, 0, 0});
    setFixed(w->dmodificationdateall1, w->dmodificationtimeall1, {2005, 5, 5, 5, 5, 5});
    for (CheckBox* b : {w->changecreationdate1, w->changecreationtime1, w->changemodificationtime1, w->changeexifdate1,
                        w->changeexiftime1})
        b->setValue(false);
    w->changemodificationdate1->setValue(true);
    const DateValue newStyleModification = w->dmodificationdateall->DateValue();
    w->updateall1->click();
    EXPECT_TRUE(messages.isEmpty());
    for (int r = 0; r < 3; ++r) {
        // Only the date is ticked, so the seconds remain those of the row: 20, 21 and 22.
        EXPECT_EQ(staged(r, 1), QString("2005-05-05 11:12:%1").arg(20 + r));
        EXPECT_EQ(staged(r, 2), "2010-10-10 10:10:10");
    }
    EXPECT_EQ(w->dmodificationdateall->DateValue(), newStyleModification);
    EXPECT_TRUE(w->changeexifdate->Value());  // the boxes stay ticked after an update
}

// Both layouts are set up before either button is clicked, with different directions, amounts and
// kinds. Any reading of the other layout's controls would then show up in the wrong column.
TEST_F(EditWindow, VariableChangeUsesTheLayoutsOwnPopupsAndBoxes) {
    addPhotos(3);
    const auto before = rows();
    // New style: add 1 day to the creation dates; old style: subtract 1 year from the EXIF dates.
    w->allbatchaddsubtract->setSelectedRowIndex(1);
    w->allday->SelectRowWithValue("1");
    w->allcreationtime->setValue(true);
    w->allbatchaddsubtract1->setSelectedRowIndex(2);
    w->allyear1->SelectRowWithValue("1");
    w->allexiftime1->setValue(true);

    w->updatealladdsubtract1->click();
    for (int r = 0; r < 3; ++r) {
        // Only the year moves back by one; month, day and time stay, and the day runs from 01 to
        // 03 with the row.
        EXPECT_EQ(staged(r, 2), QString("2018-04-%1 09:08:07").arg(1 + r, 2, 10, QChar('0')));
        EXPECT_EQ(staged(r, 0), before[size_t(r)][5]);
    }
    w->filelisting->setRowSelectedAt(1, true);
    w->updateselectedaddsubtract->click();
    EXPECT_EQ(staged(1, 0), "2020-05-18 10:11:11");
    EXPECT_EQ(staged(0, 0), before[0][5]);
    // The EXIF date was moved back once already. A second pass over the old-style settings would
    // give 2017.
    EXPECT_EQ(staged(1, 2), "2018-04-02 09:08:07");

    // "Do Nothing" changes no cell, the summaries included.
    w->allbatchaddsubtract->setSelectedRowIndex(0);
    // The day amount, the creation tick and the selected row are all still in place, so only the
    // popup's first entry keeps the two clicks from changing anything.
    const auto now = rows();
    w->updatealladdsubtract->click();
    w->updateselectedaddsubtract->click();
    EXPECT_EQ(rows(), now);
}

TEST_F(EditWindow, IncrementalChangeAndItsStartMenu) {
    // With an empty list no menu is shown.
    w->selectdatebtn->click();
    EXPECT_TRUE(menusShown.isEmpty());

    addPhotos(4);
    const auto before = rows();
    // New style: ten-second steps on the creation dates from 2016-12-08 00:00:00.
    w->incdate->setDateValue({2016, 12, 8, 17, 0, 0});
    w->inctime->setTimeValue({2000, 1, 1, 0, 0, 0});
    w->incvalue->SelectRowWithValue("10");
    w->inccreationdate->setValue(true);
    // Old style: five-minute steps on the modification dates.
    w->incdate1->setDateValue({2030, 1, 1, 0, 0, 0});
    w->inctime1->setTimeValue({2030, 1, 1, 12, 0, 0});
    w->incvalue1->SelectRowWithValue("5");
    w->inctype1->SelectRowWithValue("Minutes");
    w->incmodificationdate1->setValue(true);

    w->updateallinc->click();
    for (int r = 0; r < 4; ++r) {
        // Row r gets the start plus r steps, so the four rows end in 00, 10, 20 and 30 seconds.
        EXPECT_EQ(staged(r, 0), QString("2016-12-08 00:00:%1").arg(r * 10, 2, 10, QChar('0')));
        EXPECT_EQ(staged(r, 1), before[size_t(r)][6]);
    }
    w->filelisting->setRowSelectedAt(1, true);
    w->filelisting->setRowSelectedAt(3, true);
    w->updateselectedinc1->click();
    EXPECT_EQ(staged(1, 1), "2030-01-01 12:00:00");
    // Steps are counted over the selected rows and not over list positions: row 3 is the second
    // one selected and gets one step of five minutes, where its position would give 12:15.
    EXPECT_EQ(staged(3, 1), "2030-01-01 12:05:00");
    EXPECT_EQ(staged(0, 1), before[0][6]);
    EXPECT_EQ(staged(1, 0), "2016-12-08 00:00:10");

    // "Set to First File's EXIF Date" takes row 0's staged EXIF date into the layout's start.
    stage(0, 2, {2012, 12, 12, 12, 12, 12});
    menuChoice = 2;
    w->selectdatebtn1->click();
    // The click on the empty list recorded no menu, so this one is the first. The size is settled
    // before the entry is read.
    ASSERT_EQ(menusShown.size(), 1);
    EXPECT_EQ(menusShown[0], (QStringList{"Set to First File's Creation Date", "Set to First File's Modification Date",
                                          "Set to First File's EXIF Date"}));
    EXPECT_EQ(joined(w->incdate1, w->inctime1), (DateValue{2012, 12, 12, 12, 12, 12}));
    EXPECT_EQ(w->incdate->DateValue().qdate(), QDate(2016, 12, 8));
    // Closed without a choice: the start stays.
    menuChoice = -1;
    w->selectdatebtn1->click();
    EXPECT_EQ(joined(w->incdate1, w->inctime1), (DateValue{2012, 12, 12, 12, 12, 12}));
    // The creation item of the new-style page.
    menuChoice = 0;
    w->selectdatebtn->click();
    EXPECT_EQ(joined(w->incdate, w->inctime), sqldatetodate(staged(0, 0)));
}

// After any batch operation the single-photo page shows its row's result and holds no edit, so
// "Change Now" has nothing stale to ask about or write.
TEST_F(EditWindow, ABatchAfterAPageEditLeavesNoStalePage) {
    // Pairs a name for failure messages with the operation to run. The window is passed in, so the
    // functions capture nothing.
    struct Batch {
        const char* what;
        std::function<void(mainmodule&)> run;
    } batches[] = {
        {"set-all button", [](mainmodule& m) { m.settocreationdateall->click(); }},
        {"set-all popup row", [](mainmodule& m) { m.actionmenu->SelectRowWithValue("Set All to EXIF Date and Time"); }},
        {"fixed change",
         [](mainmodule& m) {
             m.changemodificationdate->setValue(true);
             m.dmodificationdateall->setDateValue({2003, 3, 3, 0, 0, 0});
             // The creation control gets the same day because "Update All" compares the two file
             // dates and may refuse the change.
             m.dCreationDateall->setDateValue({2003, 3, 3, 0, 0, 0});
             m.updateall->click();
         }},
        {"variable change",
         [](mainmodule& m) {
             m.allbatchaddsubtract1->setSelectedRowIndex(1);
             m.allhour1->SelectRowWithValue("5");
             m.allmodificationtime1->setValue(true);
             m.updatealladdsubtract1->click();
         }},
        {"incremental change",
         [](mainmodule& m) {
             m.incmodificationdate->setValue(true);
             m.updateallinc->click();
         }},
        {"revert of all dates", [](mainmodule& m) { m.dorevertalldates(); }},
    };
    for (const Batch& batch : batches) {
        // Refilling the list gives each batch fresh rows, but the window is the same, so boxes
        // ticked by an earlier batch stay ticked.
        w->clearlist();
        addPhotos(3);
        w->filelisting->setSelectedRowIndex(1);
        // The modification time is used because a change to it leaves isdirty set even after it
        // has been written, which gives the batch a mark to clear.
        userSetsTime(w->dmodificationtime, QTime(7, 7, 7));  // written into the row, and marks the page
        ASSERT_TRUE(w->isdirty);
        ASSERT_EQ(staged(1, 1), "2021-06-18 07:07:07");
        if (batch.run) batch.run(*w);
        EXPECT_FALSE(w->isdirty) << batch.what;
        EXPECT_TRUE(w->reacttochange) << batch.what;
        // Plans the toolbar's "Change Now" from the window's present state without carrying it
        // out, and requires that no confirmation step is in the plan.
        const CommandPlan changeNow = planCommand(CommandSource::Toolbar, Command::ChangeNow,
                                                  {false, w->gotprog, w->filelisting->RowCount(), w->isdirty, w->currentrow});
        EXPECT_EQ(std::count(changeNow.steps.begin(), changeNow.steps.end(), CommandStep::confirmdoupdate), 0)
            << batch.what;
        const std::pair<DateControl*, TimeControl*> page[] = {
            {w->dCreationDate, w->dCreationTime}, {w->dmodificationdate, w->dmodificationtime}, {w->dexifdate, w->dexiftime}};
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_EQ(joined(page[kind].first, page[kind].second), sqldatetodate(staged(1, kind)))
                << batch.what << " kind " << kind;
        EXPECT_EQ(joined(w->dmodificationdate1, w->dmodificationtime1), sqldatetodate(staged(1, 1))) << batch.what;
    }
    // The page still reverts to the dates the photo had when it was put on the page.
    w->revert->click();
    EXPECT_EQ(staged(1, 1), "2021-06-18 11:12:21");

    // A batch that leaves the shown photo's row alone keeps the page's own pending edit.
    w->filelisting->setRowSelectedAt(0, true);
    w->filelisting->setRowSelectedAt(2, true);
    w->filelisting->setRowSelectedAt(1, false);  // rows 0 and 2: row 1 stays on the page, edits stay there
    ASSERT_EQ(w->currentrow, 1);
    userSetsTime(w->dexiftime, QTime(1, 1, 1));
    // An EXIF time that had been written into the row would leave isdirty clear, so this also
    // confirms that the edit is held on the page only.
    ASSERT_TRUE(w->isdirty);
    w->allbatchaddsubtract->setSelectedRowIndex(1);
    w->allday->SelectRowWithValue("1");
    // The batch works on the same kind of date as the pending edit, so refilling the page from row
    // 1 would replace 01:01:01 and be noticed.
    w->allexiftime->setValue(true);
    w->updateselectedaddsubtract->click();
    EXPECT_TRUE(w->isdirty);
    EXPECT_EQ(w->dexiftime->TimeValue().qtime(), QTime(1, 1, 1));
}

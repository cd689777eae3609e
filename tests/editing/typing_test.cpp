// Dates and times typed into the window's own controls, key by key, as a user types them.

#include "editwindow.h"

#include <QTest>

namespace {

struct Layout {
    bool newStyle;
    DateControl* mainmodule::*date;  // the fixed change's creation date
    TimeControl* mainmodule::*time;  // the fixed change's creation time
    CheckBox* mainmodule::*dateBox;
    CheckBox* mainmodule::*timeBox;
    DateControl* mainmodule::*pageDate;  // the single-photo page's creation date
    TimeControl* mainmodule::*pageTime;  // the single-photo page's EXIF time
};
const Layout kLayouts[] = {
    {true, &mainmodule::dCreationDateall, &mainmodule::dCreationTimeall, &mainmodule::changecreationdate,
     &mainmodule::changecreationtime, &mainmodule::dCreationDate, &mainmodule::dexiftime},
    {false, &mainmodule::dCreationDateall1, &mainmodule::dCreationTimeall1, &mainmodule::changecreationdate1,
     &mainmodule::changecreationtime1, &mainmodule::dCreationDate1, &mainmodule::dexiftime1},
};

// The window in a locale of its own (day first or month first), shown and active, so that keys
// and focus go where a user's would.
class TypedEntry : public EditWindow, public ::testing::WithParamInterface<const char*> {
protected:
    QLocale saved;
    void SetUp() override {
        QLocale::setDefault(QLocale(GetParam()));
        EditWindow::SetUp();
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void TearDown() override {
        EditWindow::TearDown();
        QLocale::setDefault(saved);
    }
    void showFixedPage(bool newStyle) {
        w->newoldpanel->setSelectedPanelIndex(newStyle ? 0 : 1);
        w->thepanel->setSelectedPanelIndex(1);
        w->propertytab->setSelectedPanelIndex(0);
        w->TabPanel2->setSelectedPanelIndex(0);
    }
    // Focus into the control, select all, type the text as the control shows it.
    static void typeOver(QDateTimeEdit* c, const QString& text) {
        c->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c) << c->objectName();
        QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c, text);
    }
    static QString shown(const QDateTimeEdit* c, QDate d) { return QLocale().toString(d, c->displayFormat()); }
    static QString shown(const QDateTimeEdit* c, QTime t) { return QLocale().toString(t, c->displayFormat()); }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Locales, TypedEntry, ::testing::Values("en_US", "de_DE"));

TEST_P(TypedEntry, FixedChangeControlsTakeWhatIsTypedAndCorrectItWhenTheEntryEnds) {
    addPhotos(2);
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.newStyle ? "new style" : "old style");
        showFixedPage(l.newStyle);
        DateControl* date = w.get()->*l.date;
        TimeControl* time = w.get()->*l.time;
        ASSERT_TRUE(date->isVisible() && time->isVisible());
        (w.get()->*l.dateBox)->setValue(false);
        (w.get()->*l.timeBox)->setValue(false);
        const DateValue before = date->DateValue();

        // Nothing happens to a half-typed entry; Enter takes it whole.
        typeOver(date, shown(date, QDate(2024, 7, 13)));
        EXPECT_EQ(date->DateValue(), before);
        EXPECT_FALSE((w.get()->*l.dateBox)->Value());
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_EQ(date->DateValue().qdate(), QDate(2024, 7, 13));
        EXPECT_EQ(date->text(), shown(date, QDate(2024, 7, 13)));
        EXPECT_TRUE((w.get()->*l.dateBox)->Value());

        // A year before 1970 becomes 1970 when the focus leaves.
        typeOver(date, shown(date, QDate(1965, 3, 9)));
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), date);
        EXPECT_EQ(date->DateValue().qdate(), QDate(1970, 3, 9));
        EXPECT_EQ(date->text(), shown(date, QDate(1970, 3, 9)));

        // The arrows step a finished value at once; a step past now comes back to now.
        typeOver(date, shown(date, QDate(2024, 7, 13)));
        QTest::keyClick(date, Qt::Key_Return);
        QTest::keyClick(date, Qt::Key_Up);  // the year, the field last typed in
        EXPECT_EQ(date->DateValue().qdate(), QDate(2025, 7, 13));
        typeOver(date, shown(date, QDate(DateValue::now().year, 12, 31)));
        QTest::keyClick(date, Qt::Key_Up);
        EXPECT_LE(date->DateValue(), DateValue::now());
        EXPECT_GE(date->DateValue().serial(), DateValue::now().serial() - 5);

        typeOver(time, shown(time, QTime(10, 0, 0)));
        EXPECT_FALSE((w.get()->*l.timeBox)->Value());
        QTest::keyClick(time, Qt::Key_Tab);
        EXPECT_EQ(time->TimeValue().qtime(), QTime(10, 0, 0));
        EXPECT_EQ(time->text(), shown(time, QTime(10, 0, 0)));
        EXPECT_TRUE((w.get()->*l.timeBox)->Value());

        typeOver(date, shown(date, QDate(2024, 7, 13)));
        QTest::keyClick(date, Qt::Key_Return);
        (l.newStyle ? w->updateall : w->updateall1)->click();
        for (int r = 0; r < 2; ++r) EXPECT_EQ(staged(r, 0), "2024-07-13 10:00:00") << r;
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_P(TypedEntry, TheSinglePhotoPageWritesAFinishedEntryIntoTheRow) {
    addPhotos(3);
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.newStyle ? "new style" : "old style");
        w->filelisting->setSelectedRowIndex(-1);
        w->filelisting->setSelectedRowIndex(1);
        w->newoldpanel->setSelectedPanelIndex(l.newStyle ? 0 : 1);
        w->thepanel->setSelectedPanelIndex(5);
        w->propertytab->setSelectedPanelIndex(1);
        DateControl* date = w.get()->*l.pageDate;
        TimeControl* time = w.get()->*l.pageTime;
        ASSERT_TRUE(date->isVisible() && time->isVisible());
        const QString creation = staged(1, 0), exif = staged(1, 2);

        typeOver(date, shown(date, QDate(2024, 7, 13)));
        EXPECT_EQ(staged(1, 0), creation);  // nothing of a half-typed date reaches the row
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_EQ(staged(1, 0), "2024-07-13" + creation.mid(10));

        typeOver(time, shown(time, QTime(10, 0, 0)));
        EXPECT_EQ(staged(1, 2), exif);
        QTest::keyClick(time, Qt::Key_Tab);
        EXPECT_EQ(staged(1, 2), exif.left(11) + "10:00:00");

        typeOver(date, shown(date, QDate(1965, 7, 13)));
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(staged(1, 0), "1970-07-13" + creation.mid(10));
        w->dorevertalldates();
    }
}

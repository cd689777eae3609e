/*
 * Checks the main window as it stands before any photo is loaded: where its controls lie, what
 * they say, how they stack and in which order the focus visits them. Expected values come from the
 * layout table and, independently of it, from numbers written out here. Each Window test works on
 * a new mainmodule, so it may switch pages or resize the list without affecting the next one.
 * Positions are mapped to content(), which lets controls on nested pages be compared in one
 * coordinate system. The ColumnWidths and Layout tests call the parsing functions directly and
 * need no window.
 */
#include "support/layoutcheck.h"
#include "mainwindow/mainmodule.h"

#include <QApplication>
#include <QHeaderView>
#include <QSet>
#include <gtest/gtest.h>

namespace {
struct Window : ::testing::Test {
    mainmodule w;
    // The events posted by show() are worked off here, so the tests read geometry that has
    // settled.
    void SetUp() override {
        w.show();
        QApplication::processEvents();
    }
    QWidget* byName(const QString& name) const { return w.control(name); }
};
}  // namespace

TEST_F(Window, EveryControlOfTheTableAtItsPlaceWithItsDesignValue) {
    // The size comes first because the anchors move and stretch controls at any other size, and
    // many rows of the table would then seem wrong.
    EXPECT_EQ(w.content()->size(), QSize(930, 650));
    EXPECT_EQ(w.windowTitle(), "Tarvolen");
    expectLayoutMatches(mainLayout(), w.content(), [this](const QString& n) { return byName(n); });
}

TEST_F(Window, TypedMembersAreTheTableControlsByName) {
    // A set would swallow a repeated name and lower the count compared at the end, so duplicates
    // are reported as they are met.
    QSet<QString> names;
    for (const ControlRow& s : mainLayout()) {
        EXPECT_FALSE(names.contains(s.name)) << s.name;
        names.insert(s.name);
    }
    int members = 0;
// Expanded once per typed member: #name turns the member's identifier into the text its objectName
// and control() must agree with. The null check is an ASSERT because the next line dereferences
// the pointer. Since members counts the expansions, a table row without a typed member leaves the
// two totals unequal.
#define CHECK_MEMBER(Type, name)                                                                   \
    ++members;                                                                                     \
    ASSERT_NE(w.name, nullptr);                                                                    \
    EXPECT_EQ(w.name->objectName(), #name);                                                        \
    EXPECT_EQ(static_cast<QWidget*>(w.name), w.control(#name));
    MAINMODULE_CONTROLS(CHECK_MEMBER)
#undef CHECK_MEMBER
    EXPECT_EQ(members, names.size());
}

TEST_F(Window, ControlsOutsideTheirGroupStillShowOnlyWithTheirPage) {
    // Label11 and inctype lie on their pages, not in the group boxes beside them.
    EXPECT_EQ(w.Label11->parentWidget(), w.thepanel->page(1));
    EXPECT_EQ(w.inctype->parentWidget(), w.thepanel->page(3));
    EXPECT_FALSE(w.Label11->isVisible());
    // isVisible() needs every ancestor to be showing, so the outer panel is switched as well as
    // the inner one. With page 1 of thepanel in front, inctype on page 3 has to stay hidden.
    w.newoldpanel->setSelectedPanelIndex(0);
    w.thepanel->setSelectedPanelIndex(1);
    EXPECT_TRUE(w.Label11->isVisible());
    EXPECT_FALSE(w.inctype->isVisible());
}

TEST_F(Window, ContainersLieUnderTheControlsTheyOverlap) {
    // The fixed-change boxes and dates of the old style lie on TabPanel2 over groupbox1.
    w.newoldpanel->setSelectedPanelIndex(1);
    QApplication::processEvents();
    for (QWidget* c : std::initializer_list<QWidget*>{w.changecreationdate1, w.dCreationDateall1, w.dexiftimeall1}) {
        // childAt() returns the topmost child at a point, so a container raised above the control
        // would be found in its place. The centre is mapped to the page first because childAt()
        // expects the page's own coordinates.
        const QPoint centre = c->mapTo(w.TabPanel2->page(0), c->rect().center());
        QWidget* top = w.TabPanel2->page(0)->childAt(centre);
        // A composite control may answer with one of its inner widgets, which counts as the
        // control itself.
        EXPECT_TRUE(top == c || c->isAncestorOf(top)) << c->objectName().toStdString();
    }
    // The help label sits inside its canvas in both layouts.
    EXPECT_TRUE(w.canvas2->rect().contains(w.Label39->geometry()));
    // geometry() is given in the parent's coordinates and rect() starts at 0,0, so the two compare
    // directly only when the canvas is the label's parent.
    EXPECT_TRUE(w.RoundRectangle6->rect().contains(w.Label38->geometry()));
}

TEST_F(Window, ActionsPopupStartsWithElevenRowsThreeOfThemSeparators) {
    ASSERT_EQ(w.actionmenu->RowCount(), 11);
    EXPECT_EQ(w.actionmenu->SelectedRowValue(), "Show Instructions");
    EXPECT_EQ(w.actionmenu->RowTextAt(10), "Backup Properties");
    // Comparing the two conditions checks both directions: row 5 must be "-", and row 4 must not
    // be.
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(w.actionmenu->RowTextAt(row) == "-", row == 1 || row == 5 || row == 9) << row;
    EXPECT_EQ(w.allday->RowCount(), 32);
    // allyear1 counts from 0, so row and text agree, while incvalue1 counts from 1 and its text is
    // one ahead: row 99 reads "100".
    EXPECT_EQ(w.allyear1->RowTextAt(25), "25");
    EXPECT_EQ(w.incvalue1->RowTextAt(0), "1");
    EXPECT_EQ(w.incvalue1->RowTextAt(99), "100");
}

TEST_F(Window, DesignTextsKeepTheirBlanksAndLineEnds) {
    // The double blank is part of the expected text, as are the leading blanks and trailing line
    // ends below; tidying the design strings breaks these checks.
    EXPECT_TRUE(w.notice->text().startsWith("1) To Import JPEG and HEIC,  you can Drag"));
    EXPECT_TRUE(w.notice->text().endsWith("incremental interval. \n"));
    // QString::count() also counts overlapping matches, so three line ends in a row would add two
    // to this number.
    EXPECT_EQ(w.notice->text().count("\n\n"), 6);
    EXPECT_TRUE(w.notice1->text().contains("\"This Photo Properties\" . Make"));
    EXPECT_TRUE(w.notice1->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(w.notice->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(w.enablebackup->text(), "   Backup Original Files");
    EXPECT_EQ(w.Label45->text(), "Click \"Change Now\" to proceed with the actual Date Change\n");
    EXPECT_EQ(w.Label38->text(), w.Label39->text());
    EXPECT_TRUE(w.Label38->text().contains("list.\n\nAfter setting the date here,  click"));
    EXPECT_TRUE(w.Label44->text().endsWith("click \"Change Now\""));
    // A lone \r and the pair \r\n each become a single \n; treating the pair as two characters
    // would leave an empty line between b and c.
    EXPECT_EQ(withLineBreaks("a\rb\r\nc"), "a\nb\nc");
}

TEST_F(Window, PhotoListHasSixteenColumnsWithOnlyThreeShown) {
    ListBox* list = w.filelisting;
    EXPECT_EQ(list->ColumnCount(), 16);
    EXPECT_EQ(list->RowHeight(), 62);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list->headerItem()->text(14), " Filename ");
    EXPECT_EQ(list->headerItem()->text(15), "Dates");
    EXPECT_EQ(list->headerItem()->text(3), " ");
    // Two widths show that column 13 stays fixed while the other two follow the list.
    for (int width : {913, 1400}) {
        list->resize(width, 264);
        QApplication::processEvents();
        // The viewport is measured, not the list, because a frame or scroll bar takes part of the
        // width. The 45% is cut to whole pixels and column 14 gets the rest: with 911 inside, the
        // widths are 80, 409 and 422.
        const int inner = list->viewport()->width();
        for (int c = 0; c <= 12; ++c) EXPECT_TRUE(list->isColumnHidden(c)) << c;
        EXPECT_EQ(list->columnWidth(13), 80);
        EXPECT_EQ(list->columnWidth(15), int(inner * 0.45));
        EXPECT_EQ(list->columnWidth(14), inner - 80 - int(inner * 0.45));
    }
}

TEST_F(Window, TabOrderOfTheDirectMembers) {
    const std::vector<QWidget*> order = {w.filelisting, w.counter,     w.ProgressWheel1,   w.processinfo,
                                         w.newoldstyle, w.newoldpanel, w.loadpreviewcheck, w.domultithread};
    // The focus chain also runs through child widgets, which the loop skips. It is circular, so
    // the search ends at the latest back at the member it started from, and a wrong order fails
    // the comparison instead of hanging.
    for (std::size_t i = 1; i < order.size(); ++i) {
        // Walk forward from the previous member until a direct member turns up.
        QWidget* next = order[i - 1]->nextInFocusChain();
        while (std::find(order.begin(), order.end(), next) == order.end()) next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i]) << i;
    }
}

// Fixed widths and percentages are taken first and "*" gets the remainder: 1000 - 80 - 450 = 470.
// At a width of 100 the remainder would be -25 and is held at 0. When two stars share 101, the odd
// pixel goes to the first.
TEST(ColumnWidths, FromAWidthList) {
    struct Case {
        const char* entry;
        int columns, width;
        std::vector<int> expected;
    } cases[] = {
        {"0,0,80,*,45%", 5, 1000, {0, 0, 80, 470, 450}},
        {"0,0,80,*,45%", 5, 100, {0, 0, 80, 0, 45}},  // nothing remains for "*"
        {"*,*", 2, 101, {51, 50}},
        {"50", 3, 250, {50, 100, 100}},  // missing entries share what remains
    };
    for (const Case& c : cases) EXPECT_EQ(listColumnWidths(c.entry, c.columns, c.width), c.expected) << c.entry;
}

// A leading # means a range with both ends included, so "#0-3" gives four rows; other text is
// split at the bars.
TEST(Layout, PopupRowsFromTheirDesignText) {
    EXPECT_EQ(popupRows("#0-3"), QStringList({"0", "1", "2", "3"}));
    EXPECT_EQ(popupRows("Seconds|Minutes"), QStringList({"Seconds", "Minutes"}));
    EXPECT_EQ(popupRows("#1-100").size(), 100);
}

// Rows copied by hand from the design, one or more per container and depth, so a slip in the
// layout table itself shows too.
TEST_F(Window, SampleRowsAtTheirDesignedPlaces) {
    // A null text leaves the wording unchecked, whereas "" demands that it be empty.
    struct Row {
        const char* name;
        int left, top, width, height;
        const char* text;
    } rows[] = {
        {"filelisting", 8, 7, 913, 264, nullptr},
        {"domultithread", 708, 278, 211, 22, nullptr},
        {"counter", 12, 625, 157, 22, "Files on List : 0"},
        {"newoldstyle", 695, 626, 220, 20, "Use New Style Actions Box UI"},
        {"actionmenu", 148, 312, 764, 20, nullptr},
        {"notice", 31, 356, 843, 253, nullptr},
        {"Label4", 48, 396, 100, 20, "Creation Date"},
        {"changemodificationtime", 678, 429, 23, 20, ""},
        {"Label11", 709, 428, 180, 20, "Change Modification Time"},
        {"Label48", 130, 543, 662, 34, nullptr},
        {"Label21", 399, 394, 69, 20, "Year"},
        {"allexiftime", 597, 438, 23, 20, ""},
        {"inctype", 698, 399, 185, 23, nullptr},
        {"incexifdate", 595, 435, 19, 20, ""},
        {"backupselector", 706, 484, 179, 20, "Select Folder"},
        {"imagepreview", 497, 358, 396, 222, nullptr},
        {"Label38", 57, 464, 92, 109, nullptr},
        {"settomodificationdate", 176, 504, 281, 20, "Set All to Modification Date"},
        {"propertytab", 15, 310, 900, 305, nullptr},
        {"TabPanel2", 15, 337, 900, 198, nullptr},
        {"Label27", 332, 400, 147, 20, "Change Creation Date"},
        {"dmodificationtimeall1", 517, 432, 125, 23, nullptr},
        {"allyear1", 374, 420, 70, 20, nullptr},
        {"Label71", 737, 399, 67, 20, "Seconds"},
        {"inctype1", 674, 407, 185, 23, nullptr},
        {"selectdatebtn1", 22, 409, 134, 20, "Start Date / Time"},
        {"settoexifdateall", 646, 547, 246, 20, "Set All to EXIF Date/Time"},
        {"Label44", 35, 573, 864, 39, nullptr},
        {"pFilename1", 473, 575, 428, 32, "filename"},
        {"dCreationDate1", 171, 357, 135, 22, nullptr},
        {"backupfolder1", 35, 432, 873, 24, ""},
        {"backupselector1", 742, 468, 166, 20, "Select Folder"},
        {"notice1", 48, 359, 840, 244, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QWidget* c = w.control(r.name);
        ASSERT_NE(c, nullptr);
        // No page is switched beforehand: the rectangles are read from controls on hidden pages
        // too.
        EXPECT_EQ(QRect(c->mapTo(w.content(), QPoint(0, 0)), c->size()), QRect(r.left, r.top, r.width, r.height));
        if (!r.text) continue;
        // QLabel, QAbstractButton and TextField each have their own way to read the text, so the
        // type picks the getter.
        if (auto* l = qobject_cast<QLabel*>(c)) {
            EXPECT_EQ(l->text(), r.text);
        } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            EXPECT_EQ(b->text(), r.text);
        } else if (auto* f = qobject_cast<TextField*>(c)) {
            EXPECT_EQ(f->Text(), r.text);
        }
    }
    // isVisibleTo() leaves aside whether the window itself is showing, so this tests the wheel's
    // own hidden state.
    EXPECT_FALSE(w.ProgressWheel1->isVisibleTo(&w));
    EXPECT_EQ(w.dCreationDate1->height(), 22);
    EXPECT_EQ(w.dCreationDate->height(), 23);
    // pixelSize() is -1 for a font sized in points, so these checks also require sizes set in
    // pixels.
    EXPECT_EQ(w.Label51->font().pixelSize(), 11);
    EXPECT_EQ(w.Label44->font().pixelSize(), 13);
    EXPECT_TRUE(w.Label44->alignment() & Qt::AlignHCenter);
}

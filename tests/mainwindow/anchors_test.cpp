#include "mainwindow/mainmodule.h"

#include <QApplication>
#include <gtest/gtest.h>

// The window 270 wider and 150 taller: the list takes the extra room, the switch row, the
// editing area and the status row move down, and the editing area stretches only sideways.
TEST(Anchors, WindowControlsAfterAResize) {
    mainmodule w;
    w.show();
    QApplication::processEvents();
    const QSize frame = w.size() - w.content()->size();
    w.resize(QSize(1200, 800) + frame);
    QApplication::processEvents();
    ASSERT_EQ(w.content()->size(), QSize(1200, 800));

    struct Row {
        const char* name;
        QRect expected;
        int page;  // the page of newoldpanel to show first
    } rows[] = {
        {"filelisting", {8, 7, 1183, 414}, 0},
        {"loadpreviewcheck", {20, 428, 216, 22}, 0},
        {"domultithread", {978, 428, 211, 22}, 0},
        {"newoldpanel", {8, 455, 1185, 319}, 0},
        {"counter", {12, 775, 157, 22}, 0},
        {"ProgressWheel1", {229, 775, 37, 18}, 0},
        {"processinfo", {322, 775, 248, 22}, 0},
        {"newoldstyle", {965, 776, 220, 20}, 0},
        {"Label47", {28, 460, 100, 20}, 0},
        {"actionmenu", {148, 462, 1034, 20}, 0},
        {"thepanel", {19, 494, 886, 265}, 0},
        {"notice", {31, 506, 843, 253}, 0},
        {"propertytab", {15, 460, 1170, 305}, 1},
        {"TabPanel2", {15, 487, 900, 198}, 1},
        {"groupbox1", {15, 542, 894, 136}, 1},
        {"butrec", {26, 688, 1149, 36}, 1},
        {"settoexifdateall", {916, 697, 246, 20}, 1},
        {"settocreationdateall", {38, 697, 246, 20}, 1},
        {"Label44", {35, 723, 1134, 39}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        w.newoldpanel->setSelectedPanelIndex(r.page);
        QApplication::processEvents();
        QWidget* c = w.control(r.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(QRect(c->mapTo(w.content(), QPoint(0, 0)), c->size()), r.expected);
    }

    // And back: every control of the table at its design place again.
    w.resize(QSize(930, 650) + frame);
    QApplication::processEvents();
    EXPECT_EQ(w.filelisting->geometry(), QRect(8, 7, 913, 264));
    EXPECT_EQ(w.settoexifdateall->mapTo(w.content(), QPoint(0, 0)), QPoint(646, 547));
}

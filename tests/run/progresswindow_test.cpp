#include "support/layoutcheck.h"
#include "run/progresswindow.h"

#include <QApplication>
#include <QRect>
#include <gtest/gtest.h>

TEST(ProgressWindow, LayoutAsDesigned) {
    progresswindow p;
    EXPECT_EQ(p.size(), QSize(672, 224));
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(p.minimumSize(), p.maximumSize());
    EXPECT_EQ(p.windowTitle(), "Date Changing in Progress");
    EXPECT_EQ(p.windowModality(), Qt::NonModal);
    EXPECT_FALSE(p.windowFlags() & Qt::WindowMaximizeButtonHint);
    expectLayoutMatches(progresswindow::designLayout(), &p, [&](const QString& n) { return p.control(n); });
    // The places as designed, copied by hand, so a slip in the table shows here.
    struct Place { const char* name; QRect rect; };
    const Place places[] = {
        {"processinfo", {9, 30, 654, 22}},   {"processinfo1", {9, 70, 654, 22}}, {"processinfo2", {9, 110, 654, 22}},
        {"processinfo3", {9, 150, 654, 22}}, {"theprogress", {9, 50, 654, 20}},  {"theprogress1", {9, 90, 654, 20}},
        {"theprogress2", {9, 130, 654, 20}}, {"theprogress3", {9, 170, 654, 20}}, {"closebtn", {296, 195, 80, 20}},
        {"statustext", {9, 7, 654, 20}},
    };
    for (const Place& place : places) {
        QWidget* c = p.control(place.name);
        ASSERT_NE(c, nullptr) << place.name;
        // Positions are mapped to the window, so a control nested in another widget still compares
        // in window coordinates. The close button is centred: 296 + 80 + 296 = 672.
        EXPECT_EQ(QRect(c->mapTo(&p, QPoint(0, 0)), c->size()), place.rect) << place.name;
    }
    EXPECT_EQ(p.theprogress->value(), 20);
    EXPECT_EQ(p.theprogress1->value(), 50);
    EXPECT_EQ(p.theprogress3->value(), 100);
    EXPECT_EQ(p.closebtn->text(), "Close");
    EXPECT_EQ(p.theprogress2->value(), 75);
    EXPECT_EQ(p.statustext->text(), "Untitled");
    // The window is not shown here, so isVisible() would be false for every control; isHidden()
    // tells that the button itself is hidden.
    EXPECT_TRUE(p.closebtn->isHidden());
    EXPECT_EQ(p.processinfo->objectName(), "processinfo");
}

// One instance, made hidden, shown by a run; hiding keeps it, closing ends it and the next
// reference makes a new one with the design values, which a run's reference shows.
TEST(ProgressWindow, SingleInstanceMadeAgainAfterItIsClosed) {
    // Whatever another test left: start from no instance.
    if (progresswindow::exists()) delete &progresswindow::instance();
    ASSERT_FALSE(progresswindow::exists());
    EXPECT_FALSE(progresswindow::instance().isVisible());
    delete &progresswindow::instance();
    progresswindow& first = progresswindow::forRun();
    EXPECT_TRUE(first.isVisible());
    first.statustext->setText("Updating Dates On Photos ...");
    first.Hide();
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(&progresswindow::instance(), &first);
    // A run's reference to a window the user hid with "Close" leaves it hidden.
    EXPECT_EQ(&progresswindow::forRun(), &first);
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(progresswindow::instance().statustext->text(), "Updating Dates On Photos ...");
    first.show();
    first.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(progresswindow::exists());
    progresswindow& second = progresswindow::forRun();
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(second.statustext->text(), "Untitled");
    delete &second;
    EXPECT_FALSE(progresswindow::exists());
}

/*
 * Compares a locally built progress window with its design, then follows the shared one behind
 * instance() through hiding, closing and remaking. That shared window is static state: the second
 * test needs none to exist at its start and deletes its last one, leaving none behind.
 */
#include "layoutcheck.h"
#include "run/progresswindow.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(ProgressWindow, LayoutAsDesigned) {
    progresswindow p;
    EXPECT_EQ(p.size(), QSize(672, 224));
    EXPECT_EQ(p.minimumSize(), p.maximumSize());
    EXPECT_EQ(p.windowTitle(), "Date Changing in Progress");
    EXPECT_EQ(p.windowModality(), Qt::NonModal);
    EXPECT_FALSE(p.windowFlags() & Qt::WindowMaximizeButtonHint);
    expectLayoutMatches(progresswindow::designLayout(), &p, [&](const QString& n) { return p.control(n); });
    EXPECT_EQ(p.theprogress2->value(), 75);
    EXPECT_EQ(p.statustext->text(), "Untitled");
    EXPECT_TRUE(p.closebtn->isHidden());
    EXPECT_EQ(p.processinfo->objectName(), "processinfo");
}

// One instance, shown when made; hiding keeps it, closing ends it and the next reference makes
// a new one with the design values.
TEST(ProgressWindow, SingleInstanceMadeAgainAfterItIsClosed) {
    ASSERT_FALSE(progresswindow::exists());
    progresswindow& first = progresswindow::instance();
    EXPECT_TRUE(first.isVisible());
    // This text marks the first window: it must survive hiding, and "Untitled" later proves a new
    // object.
    first.statustext->setText("Updating Dates On Photos ...");
    first.Hide();
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(&progresswindow::instance(), &first);
    EXPECT_EQ(progresswindow::instance().statustext->text(), "Updating Dates On Photos ...");
    first.show();
    first.close();
    // Deferred deletions otherwise wait for an event loop to run; after this call, first is a
    // dangling reference.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(progresswindow::exists());
    progresswindow& second = progresswindow::instance();
    EXPECT_EQ(second.statustext->text(), "Untitled");
    delete &second;
    EXPECT_FALSE(progresswindow::exists());
}

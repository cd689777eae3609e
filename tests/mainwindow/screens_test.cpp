/*
 * Walks one window through its panels by setting selected indexes and saves a PNG after each step.
 * The selections persist from step to step, so the outer panel is switched before the page or tab
 * inside it is grabbed. The last two pictures come after a resize to 1200 by 800.
 */
#include "mainwindow/mainmodule.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

// Pictures of both layouts, every page and tab, for looking at them; run on demand with
// --gtest_also_run_disabled_tests and TARVOLEN_SHOTS_DIR set.
TEST(Screens, DISABLED_GrabEveryPage) {
    const QString dir = qEnvironmentVariable("TARVOLEN_SHOTS_DIR", QDir::tempPath());
    mainmodule w;
    w.show();
    QApplication::processEvents();
    // ASSERT_TRUE returns from this lambda, not from the test, so a failed save marks the test
    // failed and the next picture is still tried.
    auto grab = [&](const QString& name) {
        QApplication::processEvents();
        ASSERT_TRUE(w.grab().save(dir + "/" + name + ".png"));
    };
    w.newoldpanel->setSelectedPanelIndex(0);
    for (int page = 0; page < 6; ++page) {
        w.thepanel->setSelectedPanelIndex(page);
        grab(QStringLiteral("new-page%1").arg(page));
    }
    w.newoldpanel->setSelectedPanelIndex(1);
    for (int tab = 0; tab < 4; ++tab) {
        w.propertytab->setSelectedPanelIndex(tab);
        grab(QStringLiteral("old-tab%1").arg(tab));
    }
    w.propertytab->setSelectedPanelIndex(0);
    for (int tab = 1; tab < 3; ++tab) {
        w.TabPanel2->setSelectedPanelIndex(tab);
        grab(QStringLiteral("old-tab0-%1").arg(tab));
    }
    w.resize(1200, 800);
    w.TabPanel2->setSelectedPanelIndex(0);
    grab(QStringLiteral("old-large"));
    w.newoldpanel->setSelectedPanelIndex(0);
    w.thepanel->setSelectedPanelIndex(1);
    grab(QStringLiteral("new-large"));
}

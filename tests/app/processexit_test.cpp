/*
 * Checks that exitProcess() ends with the given status after running the hook left by
 * setBeforeProcessExit(), and that the switch colour follows the accent only in the dark. The
 * exits happen in the child processes of death tests, so neither they nor the hooks touch the test
 * program itself.
 */
#include "app/appearance.h"
#include "app/processexit.h"

#include <QColor>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

TEST(ProcessExitDeathTest, EndsWithTheStatusAfterTheRunHasFinishedItsPhotos) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setBeforeProcessExit([] { std::fputs("workers finished\n", stderr); });
            exitProcess(0);
        },
        ::testing::ExitedWithCode(0), "workers finished");
    // The hook above was set in another child, so it does not carry over to this one.
    EXPECT_EXIT(exitProcess(3), ::testing::ExitedWithCode(3), "");
}

TEST(ProcessExitDeathTest, AClearedHookRunsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setBeforeProcessExit([] { std::fputs("should not run\n", stderr); });
            setBeforeProcessExit({});
            exitProcess(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("should not run")));
}

TEST(Appearance, SwitchColourIsTheAccentInTheDarkAndBlackInTheLight) {
    const QColor accent(10, 132, 255);
    EXPECT_EQ(switchButtonColor(true, accent), accent);
    EXPECT_EQ(switchButtonColor(false, accent), QColor(0, 0, 0));
}

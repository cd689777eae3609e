// What each toolbar and File menu command does, by the window's state.

#include "app/commands.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators points at a step
// added without a name here. A step that gets through prints as "?" and fails the comparison.
QString stepName(CommandStep s) {
    switch (s) {
        case CommandStep::loadfiles: return "loadfiles";
        case CommandStep::loadfolders: return "loadfolders";
        case CommandStep::clearlist: return "clearlist";
        case CommandStep::dropPendingWork: return "dropPendingWork";
        case CommandStep::dorevertalldates: return "dorevertalldates";
        case CommandStep::undoprecheck: return "undoprecheck";
        case CommandStep::confirmdoupdate: return "confirmdoupdate";
        case CommandStep::startRunning: return "startRunning";
        case CommandStep::nothingToProcess: return "nothingToProcess";
        case CommandStep::emptyRunLists: return "emptyRunLists";
        case CommandStep::whichfolderneeded: return "whichfolderneeded";
        case CommandStep::showProgress: return "showProgress";
        case CommandStep::precheck: return "precheck";
        case CommandStep::unselectAll: return "unselectAll";
    }
    return "?";
}

// Keeps the order of the plan, so a test fails when the right steps come in the wrong order.
// dropPendingWork followed by clearlist gives "dropPendingWork,clearlist", and a plan without
// steps gives the empty text that the tables use for "does nothing".
QString stepsOf(const CommandPlan& plan) {
    QStringList names;
    for (CommandStep s : plan.steps) names << stepName(s);
    return names.join(',');
}

constexpr auto T = CommandSource::Toolbar;
constexpr auto M = CommandSource::Menu;

// One line of the table: who asks for what, the state of the window, then the expected result. The
// lines are filled by position, so a field added or moved here has to be moved in each of them.
// `handled` is kept apart from `steps` because an empty plan can mean two things: Unselect All on
// an empty list is handled with nothing to do, while Load Files during a run is not handled.
struct Row {
    CommandSource source;
    Command command;
    bool running;
    int rows;
    bool gotprog;
    const char* steps;
    bool handled;
};

// The steps of Change Now with photos in the list, no question to ask and no folder grants needed.
// The lists of the last run are emptied before the progress window shows and the precheck begins.
const char* const runStart = "startRunning,emptyRunLists,showProgress,precheck";

}  // namespace

TEST(Commands, WhatEachCommandDoesByRunningEmptyListAndGotprog) {
    const Row table[] = {
        // Load Files and Load Folders: refused while a run works, from either place.
        {T, Command::LoadFiles, false, 0, false, "loadfiles", true},
        {T, Command::LoadFiles, true, 3, false, "", false},
        {M, Command::LoadFiles, false, 3, true, "loadfiles", true},
        {M, Command::LoadFiles, true, 3, true, "", false},
        {T, Command::LoadFolders, false, 3, true, "loadfolders", true},
        {T, Command::LoadFolders, true, 0, false, "", false},
        {M, Command::LoadFolders, false, 0, false, "loadfolders", true},
        {M, Command::LoadFolders, true, 3, false, "", false},
        // Clear List: the toolbar drops the pending edit and the fail list first; the menu's is
        // refused during a run too, since the run reads the list's snapshot.
        {T, Command::ClearList, false, 3, true, "dropPendingWork,clearlist", true},
        {T, Command::ClearList, false, 0, false, "dropPendingWork,clearlist", true},
        {T, Command::ClearList, true, 3, true, "", false},
        {M, Command::ClearList, false, 3, true, "clearlist", true},
        {M, Command::ClearList, true, 3, false, "", false},
        // Revert Changes: the toolbar's rewrites the photos once a run has been prepared.
        {T, Command::RevertChanges, false, 3, false, "dorevertalldates", true},
        {T, Command::RevertChanges, false, 3, true, "dorevertalldates,undoprecheck", true},
        {T, Command::RevertChanges, false, 0, true, "dorevertalldates,undoprecheck", true},
        {T, Command::RevertChanges, true, 3, true, "", false},
        {M, Command::RevertChanges, false, 3, true, "dorevertalldates", true},
        {M, Command::RevertChanges, true, 3, true, "dorevertalldates", true},
        // Change Now.
        {T, Command::ChangeNow, false, 3, false, runStart, true},
        {T, Command::ChangeNow, false, 3, true, runStart, true},
        {T, Command::ChangeNow, false, 0, true, "startRunning,nothingToProcess", true},
        {T, Command::ChangeNow, true, 3, false, "", false},
        {T, Command::ChangeNow, true, 0, false, "", false},
        // Unselect All works during a run, and does nothing on an empty list.
        {T, Command::UnselectAll, false, 3, false, "unselectAll", true},
        {T, Command::UnselectAll, true, 3, true, "unselectAll", true},
        {T, Command::UnselectAll, false, 0, false, "", true},
        {T, Command::UnselectAll, true, 0, true, "", true},
        // Neither is a menu command.
        {M, Command::ChangeNow, false, 3, false, "", false},
        {M, Command::UnselectAll, false, 3, false, "", false},
    };
    for (const Row& r : table) {
        // A new state for each line, so nothing carries over from the line before. Fields the
        // table does not name, such as isdirty and forappstore, keep their defaults.
        CommandState state;
        state.running = r.running;
        state.rows = r.rows;
        state.gotprog = r.gotprog;
        const CommandPlan plan = planCommand(r.source, r.command, state);
        // Spells out the inputs so that a failing line can be found in the table. The command
        // appears as its enumerator's number, not its name.
        const QString where = QStringLiteral("%1 command %2 running %3 rows %4 gotprog %5")
                                  .arg(r.source == T ? "toolbar" : "menu")
                                  .arg(int(r.command))
                                  .arg(r.running)
                                  .arg(r.rows)
                                  .arg(r.gotprog);
        EXPECT_EQ(stepsOf(plan), QString::fromLatin1(r.steps)) << where.toStdString();
        EXPECT_EQ(plan.handled, r.handled) << where.toStdString();
    }
}

// The question needs both a pending edit and a current row of 0 or more. Row 0 is the first photo
// and counts as shown, while -1 means that none is: with five rows and a pending edit, 3 asks and
// -1 goes straight to the run.
TEST(Commands, ChangeNowAsksAboutAPendingEditOnlyWhenAPhotoIsShown) {
    struct Case {
        bool isdirty;
        std::int64_t currentrow;
        int rows;
        bool running;
        // A QString and not a plain pointer, because some of the expected texts are joined from a
        // prefix and runStart.
        QString steps;
    };
    const Case cases[] = {
        {true, 3, 5, false, QString("confirmdoupdate,") + runStart},
        {true, 0, 1, false, QString("confirmdoupdate,") + runStart},
        {true, -1, 5, false, runStart},
        {false, 3, 5, false, runStart},
        // The question is asked before the list is found empty.
        {true, 0, 0, false, "confirmdoupdate,startRunning,nothingToProcess"},
        // Nothing at all while a run works, not even the question.
        {true, 3, 5, true, ""},
    };
    for (const Case& c : cases) {
        CommandState state;
        state.isdirty = c.isdirty;
        state.currentrow = c.currentrow;
        state.rows = c.rows;
        state.running = c.running;
        EXPECT_EQ(stepsOf(planCommand(T, Command::ChangeNow, state)), c.steps)
            << c.isdirty << " " << c.currentrow << " " << c.rows;
    }
}

// The grants are asked for after the old lists are emptied and before the progress window appears.
// One state is reused for the three checks, so each sets just the fields that differ from the
// check before.
TEST(Commands, ChangeNowAsksForFolderGrantsOnlyInTheSandboxedBuild) {
    CommandState state;
    state.rows = 4;
    state.forappstore = true;
    EXPECT_EQ(stepsOf(planCommand(T, Command::ChangeNow, state)),
              QString("startRunning,emptyRunLists,whichfolderneeded,showProgress,precheck"));
    // The empty list decides first: even with forappstore on, nobody is asked for folders when
    // there is nothing to process.
    state.rows = 0;
    EXPECT_EQ(stepsOf(planCommand(T, Command::ChangeNow, state)), QString("startRunning,nothingToProcess"));
    state.rows = 4;
    state.forappstore = false;
    EXPECT_EQ(stepsOf(planCommand(T, Command::ChangeNow, state)), QString(runStart));
}

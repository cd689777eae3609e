#include "app/commands.h"

#include "app/app.h"
#include "app/editcommands.h"
#include "app/shellservices.h"
#include "mainwindow/mainmodule.h"
#include "run/updaterun.h"

#include <QApplication>

using Step = CommandStep;

CommandPlan planCommand(CommandSource source, Command command, const CommandState& s) {
    const bool menu = source == CommandSource::Menu;
    // Decided ahead of the running test, so the toolbar can drop the selection during a run. An
    // empty list counts as handled with no steps.
    if (command == Command::UnselectAll) {
        if (menu) return {{}, false};
        if (s.rows < 1) return {};
        return {{Step::unselectAll}};
    }
    if (command == Command::RevertChanges && menu) return {{Step::dorevertalldates}};
    // Every other command would touch the list or the snapshot a run is reading.
    if (s.running) return {{}, false};

    switch (command) {
        case Command::LoadFiles: return {{Step::loadfiles}};
        case Command::LoadFolders: return {{Step::loadfolders}};
        case Command::ClearList:
            if (menu) return {{Step::clearlist}};
            // The toolbar resets isdirty and faillist first, so clearlist already finds them
            // empty; the menu's plan leaves both as they stand.
            return {{Step::dropPendingWork, Step::clearlist}};
        case Command::RevertChanges:
            if (s.gotprog) return {{Step::dorevertalldates, Step::undoprecheck}};
            return {{Step::dorevertalldates}};
        case Command::ChangeNow: {
            if (menu) return {{}, false};
            if (s.loading) return {};  // the snapshot would miss the rows still to come
            CommandPlan plan;
            // Must precede startRunning, which clears isdirty. With isdirty set, currentrow 2, 5
            // rows and forappstore off, the plan is confirmdoupdate, startRunning, emptyRunLists,
            // showProgress, precheck.
            if (s.isdirty && s.currentrow >= 0) plan.steps.push_back(Step::confirmdoupdate);
            plan.steps.push_back(Step::startRunning);
            if (s.rows < 1) {
                plan.steps.push_back(Step::nothingToProcess);
                return plan;
            }
            plan.steps.push_back(Step::emptyRunLists);
            if (s.forappstore) plan.steps.push_back(Step::whichfolderneeded);
            plan.steps.push_back(Step::showProgress);
            plan.steps.push_back(Step::precheck);
            return plan;
        }
        // Returned above already; listed so that the switch names each command.
        case Command::UnselectAll: break;
    }
    return {{}, false};
}

void performCommandStep(mainmodule& w, Step step) {
    switch (step) {
        case Step::loadfiles: w.loadfiles(); return;
        case Step::loadfolders: w.loadfolders(); return;
        case Step::clearlist: w.clearlist(); return;
        case Step::dropPendingWork:
            w.isdirty = false;
            w.faillist.set({});
            return;
        case Step::dorevertalldates: w.dorevertalldates(); return;
        case Step::undoprecheck: w.undoprecheck(); return;
        case Step::confirmdoupdate: w.confirmdoupdate(w.currentrow); return;
        case Step::startRunning: UpdateRun::of(w).markRunning(); return;
        case Step::nothingToProcess:
            shellNotice(QStringLiteral("Nothing to Process"));
            UpdateRun::of(w).abandon();
            return;
        case Step::emptyRunLists: UpdateRun::of(w).emptyRunLists(); return;
        case Step::whichfolderneeded: w.whichfolderneeded(); return;
        case Step::showProgress: UpdateRun::of(w).showStarting(); return;
        case Step::precheck: UpdateRun::of(w).start(); return;
        case Step::unselectAll:
            w.filelisting->setSelectedRowIndex(-1);
            w.thepanel->setSelectedPanelIndex(0);
            return;
    }
}

bool runCommand(mainmodule& w, CommandSource source, Command command) {
    // Toolbar buttons and menus take no focus: an entry still being typed would reach the list
    // only after the command had acted on it.
    finishEntry(QApplication::focusWidget());
    const CommandState state{w.runactive(), w.gotprog, w.filelisting->RowCount(), w.isdirty, w.currentrow,
                             App::current()->forappstore, w.loading()};
    const CommandPlan plan = planCommand(source, command, state);
    for (Step step : plan.steps) performCommandStep(w, step);
    return plan.handled;
}

#pragma once
// The commands of the toolbar and the File menu. What a command does is decided from the
// window's state alone (planCommand), then carried out on the window (runCommand).

#include <cstdint>
#include <vector>

class mainmodule;

enum class Command { LoadFiles, LoadFolders, ChangeNow, RevertChanges, ClearList, UnselectAll };
enum class CommandSource { Toolbar, Menu };

struct CommandState {
    bool running = false;  // mainmodule::runactive(): an update or revert run works
    bool gotprog = false;
    int rows = 0;
    bool isdirty = false;
    std::int64_t currentrow = -1;
    bool forappstore = false;  // the sandboxed build asks for the folders' grants before a run
    bool loading = false;      // mainmodule::loading(): rows are still coming into the list
};

enum class CommandStep {
    loadfiles,
    loadfolders,
    clearlist,
    dropPendingWork,  // isdirty False, faillist emptied
    dorevertalldates,
    undoprecheck,
    confirmdoupdate,  // with currentrow
    startRunning,     // isrunning True, isdirty False
    nothingToProcess, // the notice, then isrunning False
    emptyRunLists,    // faillist and listoffolder
    whichfolderneeded,
    showProgress,     // the wheel, the status "Starting Date Changing Engine ...", the progress window
    precheck,
    unselectAll,      // no row selected, the instructions page
};

struct CommandPlan {
    std::vector<CommandStep> steps;
    bool handled = true;  // what a menu handler returns
};

CommandPlan planCommand(CommandSource source, Command command, const CommandState& state);

// Carries one step out on the window.
void performCommandStep(mainmodule& window, CommandStep step);

// Plans the command on the window's state and carries it out; returns whether it was handled.
bool runCommand(mainmodule& window, CommandSource source, Command command);

// The sandboxed build's folder grants, asked for before a run.

#include "mainwindow/mainmodule.h"
#include "mainwindow/userdialogs.h"

#include <QFileInfo>

// Rebuilds listoffolder from the rows on each call, then asks for its folders one by one. Three
// files in /a and one in /b, with /b already in sandboxfolder, give a single request, for /a.
void mainmodule::whichfolderneeded() {
    listoffolder.clear();
    for (int r = 0; r < filelisting->RowCount(); ++r) {
        const QString folder = QFileInfo(filelisting->CellTextAt(r, int(iFullPath))).absolutePath();
        // absolutePath does not resolve links, so a folder reached through a link counts as a
        // different one.
        if (!sandboxfolder.contains(folder) && !listoffolder.contains(folder)) listoffolder << folder;
    }
    if (listoffolder.isEmpty()) return;
    UserDialogs& dialogs = userDialogs();
    dialogs.message(this, QStringLiteral("Due to the Sandbox Restriction, You will Need to Grant Write Permissions to "
                                         "the Selected Files Folder.") +
                              u'\n' + u'\n' +
                              QStringLiteral(" Folders which are denied write access would use a roundabout way of "
                                             "performing the date change"));
    // A folder not granted stays out of sandboxfolder, so a later call with its files listed asks
    // again.
    for (const QString& folder : listoffolder) {
        if (dialogs.grantFolder(this, folder, QStringLiteral("Granting Write Permissions to Change File Date"),
                                QStringLiteral("Due to the Sandbox Restriction, Please Select This Folder to Grant It "
                                               "Permission for the Date Change"),
                                QStringLiteral("Grant Write Permissions")))
            sandboxfolder << folder;
    }
}

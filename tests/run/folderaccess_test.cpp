#include "runwindow.h"

#include "app/commands.h"
#include "mainwindow/userdialogs.h"

namespace {

struct Panel {
    QString folder, title, message, prompt;
};

}  // namespace

class FolderAccess : public RunWindow {
protected:
    QList<Panel> panels;
    QStringList refuse;  // folders whose panel the user cancels

    void SetUp() override {
        RunWindow::SetUp();
        userDialogs().grantFolder = [this](QWidget*, const QString& folder, const QString& title, const QString& message,
                                          const QString& prompt) {
            panels << Panel{folder, title, message, prompt};
            return !refuse.contains(folder);
        };
    }
};

inline const QString kSandboxNotice =
    "Due to the Sandbox Restriction, You will Need to Grant Write Permissions to the Selected Files Folder.\n\n"
    " Folders which are denied write access would use a roundabout way of performing the date change";

// Folders are asked for in the order the list first names them, each once, and never again
// once confirmed; a folder granted earlier (a whole folder loaded) is not asked for.
TEST_F(FolderAccess, OnePanelPerFolderNotYetGranted) {
    const QString a1 = photo("a/1.jpg"), b1 = photo("b/1.jpg"), a2 = photo("a/2.jpg"), c1 = photo("c/1.jpg");
    for (const QString& p : {a1, b1, a2, c1}) list(p);
    w->sandboxfolder << path("b");
    refuse << path("c");
    w->whichfolderneeded();
    EXPECT_EQ(messages, QStringList{kSandboxNotice});
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0].folder, path("a"));
    EXPECT_EQ(panels[1].folder, path("c"));
    EXPECT_EQ(panels[0].title, "Granting Write Permissions to Change File Date");
    EXPECT_EQ(panels[0].message,
              "Due to the Sandbox Restriction, Please Select This Folder to Grant It Permission for the Date Change");
    EXPECT_EQ(panels[0].prompt, "Grant Write Permissions");
    EXPECT_EQ(w->listoffolder, (QStringList{path("a"), path("c")}));
    EXPECT_EQ(w->sandboxfolder, (QStringList{path("b"), path("a")}));

    // Again: only the cancelled folder is asked for.
    messages.clear();
    panels.clear();
    refuse.clear();
    w->whichfolderneeded();
    EXPECT_EQ(messages, QStringList{kSandboxNotice});
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels[0].folder, path("c"));

    // All granted: nothing is shown.
    messages.clear();
    panels.clear();
    w->whichfolderneeded();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(panels.isEmpty());
    EXPECT_TRUE(w->listoffolder.isEmpty());
}

// Change Now asks for the folders in the sandboxed build only, and runs whatever the answer.
TEST_F(FolderAccess, ChangeNowAsksOnlyInTheSandboxedBuild) {
    const QString p = photo("s/1.jpg");
    stage(list(p), stagedFor(2));
    app->forappstore = false;
    runCommand(*w, CommandSource::Toolbar, Command::ChangeNow);
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(panels.isEmpty());
    EXPECT_TRUE(w->sandboxfolder.isEmpty());

    app->forappstore = true;
    refuse << path("s");
    stage(0, stagedFor(3));
    runCommand(*w, CommandSource::Toolbar, Command::ChangeNow);
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(messages, QStringList{kSandboxNotice});
    EXPECT_EQ(modificationOf(p), stagedFor(3).modification);
}

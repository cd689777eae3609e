// The menu handlers of the application object and the update check they start.

#include "app/about.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/shellservices.h"
#include "app/updatecheck.h"
#include "mainwindow/mainmodule.h"
#include "platform/afterfirstpaint.h"
#include "platform/paths.h"

#include <QFileInfo>
#include <QPointer>

// Menu and toolbar send the same commands through runCommand and differ only in the source they
// pass. Taking the window through instance() builds and opens it first if there is none yet.
bool App::_ClearListItem_Action() {
    return runCommand(mainmodule::instance(), CommandSource::Menu, Command::ClearList);
}

bool App::_LoadFilesItem_Action() {
    return runCommand(mainmodule::instance(), CommandSource::Menu, Command::LoadFiles);
}

bool App::_LoadFoldersItem_Action() {
    return runCommand(mainmodule::instance(), CommandSource::Menu, Command::LoadFolders);
}

bool App::_RevertChangesItem_Action() {
    return runCommand(mainmodule::instance(), CommandSource::Menu, Command::RevertChanges);
}

bool App::_AboutItem_Action() {
    About::instance().Show();
    return true;
}

bool App::_HelpMenuItem_Action() {
    const QString manual = resourcesFolder() + QStringLiteral("/tarvolen.pdf");
    if (QFileInfo(manual).isFile()) openOrTell(QUrl::fromLocalFile(manual), manualNotOpenedNotice(manual));
    return true;
}

// The subject keeps a plain space before "Help"; the caller's QUrl, which parses tolerantly,
// encodes it. mailNotOpenedNotice spells out the same subject for writing by hand, so the two
// texts must change together.
QString contactLink(const QString& supportAddress, const QString& appName) {
    return QStringLiteral("mailto:") + supportAddress + QStringLiteral("?subject=") + appName + QStringLiteral(" Help");
}

QString manualNotOpenedNotice(const QString& manual) {
    return QStringLiteral("The Help Manual could not be opened: no program here opens PDF files. You can find it at ") +
           manual;
}

QString mailNotOpenedNotice(const QString& supportAddress, const QString& appName) {
    return QStringLiteral("No mail program could be opened. Please write to ") + supportAddress +
           QStringLiteral(" with the subject \"") + appName + QStringLiteral(" Help\".");
}

QString webSiteNotOpenedNotice(const QString& address) {
    return QStringLiteral("No web browser could be opened. Please visit ") + address + u'.';
}

void openMakerWebSite() {
    openOrTell(QUrl(makerWebAddress), webSiteNotOpenedNotice(makerWebAddress));
}

bool App::_ContactUsItem_Action() {
    const QString address = QStringLiteral(TARVOLEN_SUPPORT_ADDRESS);
    openOrTell(QUrl(contactLink(address, justappname)), mailNotOpenedNotice(address, justappname));
    return true;
}

bool App::_HelpCheckforUpdates_Action() {
    CheckforUpdates(true);
    return true;
}

// An unknown key gives "Not Found", which isVersionNumber rejects, so a check made with that text
// ends as UpToDate and offers no download.
QString getplistinfo(const QString& key) {
    // The values the build writes into the application's information.
    if (key.trimmed() == QLatin1String("CFBundleVersion")) return QStringLiteral(TARVOLEN_VERSION);
    return QStringLiteral("Not Found");
}

void App::CheckforUpdates(bool verbose) {
    // One check at a time: a request while one is out only makes that one report all it finds.
    checkVerbose = checkVerbose || verbose;
    if (checking) return;
    checking = true;
    const QString local = localVersionText(getplistinfo(pappversion));
    auto* check = new UpdateCheck(updatepath, this);
    connect(check, &UpdateCheck::finished, this, [this, check, local](const QString& reply) {
        // Deleted later, not at once, because this runs inside the check's own finished signal.
        check->deleteLater();
        // Read when the reply arrives, so a verbose request made during a silent check still
        // counts. The flags are cleared only after reportUpdate returns; until then a further
        // request starts no second check.
        const bool verbose = checkVerbose;
        reportUpdate(reply, local, verbose);
        checking = false;
        checkVerbose = false;
    });
    // The request waits for the window to be on screen: loading libcurl holds up a first paint.
    afterFirstPaint([check = QPointer<UpdateCheck>(check)] {
        // The check is a child of this object and may be destroyed before the first paint; the
        // QPointer is then null.
        if (check) check->start();
    });
}

void App::reportUpdate(const QString& reply, const QString& local, bool verbose) {
    const UpdateOutcome outcome = updateOutcome(reply, local);
    switch (outcome) {
        case UpdateOutcome::Unreachable:
            if (verbose)
                shellNotice(
                    QStringLiteral("Our Update Server cannot be reached at the moment. Please try again later"));
            break;
        case UpdateOutcome::UpToDate:
            if (verbose) shellNotice(QStringLiteral("You are currently up to date"));
            break;
        case UpdateOutcome::Newer:
            // The address opened is the build's, whatever the reply held.
            if (messagedlg(QStringLiteral("There is an Updated Version ") + reply +
                           QStringLiteral(" available. Do You Want to Download It Now ?")))
                openMakerWebSite();
            break;
    }
    emit updateCheckEnded(int(outcome));
}

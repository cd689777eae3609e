#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "app/menubar.h"

class mainmodule;

// The key under which the build's information list holds the installed version.
inline const QString pappversion = QStringLiteral("CFBundleVersion");

// A value of the build's information list, or "Not Found".
QString getplistinfo(const QString& key);

// The Contact Us link: a new mail to the support address about the application.
QString contactLink(const QString& supportAddress, const QString& appName);

// What Help Manual, Contact Us and the web site's link say where no program opens the manual,
// a mail link or a web page.
QString manualNotOpenedNotice(const QString& manual);
QString mailNotOpenedNotice(const QString& supportAddress, const QString& appName);
QString webSiteNotOpenedNotice(const QString& address);

// The maker's web site: the About window's link, and where a newer version is had (the
// downloads the update question offers elsewhere are disk images of another system).
inline const QString makerWebAddress = QStringLiteral(TARVOLEN_WEB_ADDRESS);
void openMakerWebSite();

// What the user is told of a photo changed by another program after a write of it was
// interrupted: the photo is left as it is, the copy from before the write kept beside it.
QString keptCopyNotice(const QString& photo, const QString& copy);

// The application object: one instance for the life of the process.
class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;

    static App* current();

    bool forappstore = TARVOLEN_FORAPPSTORE;  // the build option of the sandboxed variant
    bool isactive = false;
    QString currentpath;
    QString justappname = "Tarvolen";
    QString updatepath;

    // Version data the application is made with: the project's version in CMakeLists.txt.
    int MajorVersion = TARVOLEN_VERSION_MAJOR;
    int MinorVersion = TARVOLEN_VERSION_MINOR;
    int BugVersion = TARVOLEN_VERSION_PATCH;
    int NonReleaseVersion = 0;
    int StageCode = 3;
    QString ShortVersion = QStringLiteral(TARVOLEN_VERSION);
    QString Description = QStringLiteral(TARVOLEN_VERSION);
    // The four numbers' digits run together ("2640").
    QString Version = QString::number(MajorVersion) + QString::number(MinorVersion) + QString::number(BugVersion) +
                      QString::number(NonReleaseVersion);

    // The application's name and version, and the desktop entry it belongs to, before any
    // window is made: the windows' class (the application's name) is the entry's StartupWMClass.
    void setIdentity() const;

    MenuBar1* menuBar() const { return menus; }
    // Makes the menu bar the main window's; its quit item asks the window to close.
    void installMenuBar();

    // Raises Closing when the application quits and AppearanceChanged when the palette
    // changes; done once at start-up.
    void installEvents();

    void Event_Opening();
    void Event_Activated() {}
    [[noreturn]] void Event_Closing();
    void Event_AppearanceChanged();

    // Menu handlers, bound to their items by name; true when the item was handled.
    bool _ClearListItem_Action();
    bool _LoadFilesItem_Action();
    bool _LoadFoldersItem_Action();
    bool _RevertChangesItem_Action();
    bool _AboutItem_Action();
    bool _HelpMenuItem_Action();
    bool _ContactUsItem_Action();
    bool _HelpCheckforUpdates_Action();

    void loadsettings();
    // The same for a window that is opening (the main window's opening passes itself).
    void loadsettings(mainmodule& window);

    // Asks the update server off the main thread; the answer is shown when it comes. Without
    // verbose, only a newer version is shown (as the download question).
    void CheckforUpdates(bool verbose);

signals:
    // A check has ended and shown what it had to show.
    void updateCheckEnded(int outcome);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindMenuHandlers();
    void reportUpdate(const QString& replyVersion, const QString& localVersion, bool verbose);
    QPointer<MenuBar1> menus;
    bool checking = false;      // an update check is out, or its answer is being shown
    bool checkVerbose = false;  // the check out reports every outcome
};

#pragma once
// The main window: its controls, and all state the subsystems share. There is one instance,
// reached through mainmodule::instance(); its operations are declared here and implemented in
// the folder of the subsystem that owns them.

#include "dateengine/datewriting.h"
#include "mainwindow/controlmembers.h"
#include "mainwindow/photorow.h"
#include "mainwindow/texttable.h"
#include "platform/controls.h"
#include "platform/datetimecontrols.h"
#include "platform/datevalue.h"
#include "platform/guarded.h"
#include "platform/singleinstance.h"
#include "platform/widgets.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class NSToolbarMain;
class LoadWork;
class PhotoLoader;
class QAction;
class QMenu;
class QMimeData;
struct CellGraphics;

// A folder or file of the framework, held by its path; none when empty.
using FolderItem = std::optional<QString>;

// What the window's subsystems need from beside or above them. The application fills these in
// when it wires the window (src/app/windowwiring.cpp); each caller checks that one is set.
struct WindowHooks {
    // The application's currentpath: the folder (or dropped item) the last load used.
    std::function<QString&()> currentpath;
    // The sandboxed build: a chosen folder is remembered for the run's folder grants.
    std::function<bool()> forappstore;
    // The photo shown on the single-photo page: its dates go into the page's controls.
    std::function<void(std::int64_t row)> showPhotoDates;
    // An update or revert run works (mainmodule::runactive, which the run defines).
    std::function<bool()> runActive;
    // The list was cleared: the run's progress display starts again from nothing.
    std::function<void()> runDisplayCleared;
    // The counter was refreshed: the run's status lines say all is well.
    std::function<void()> runStatusReset;
};

class mainmodule : public QMainWindow {
    Q_OBJECT
public:
    // The single instance. The first call makes it in two steps: the window with its properties
    // and controls is made and registered, then its controls' opening handlers and its own
    // Opening event run; a reference made during those steps gets this same instance.
    // (instance, instanceWith and open are the application's wiring: src/app/windowwiring.cpp)
    static mainmodule& instance();
    static bool exists();
    // As instance(); a first call runs beforeOpening on the registered window after the
    // subsystems have bound their handlers and before its opening steps (tests bind theirs).
    static mainmodule& instanceWith(const std::function<void(mainmodule&)>& beforeOpening);

    // A window that is not the registered instance, for tests of the layout and the state.
    mainmodule();
    ~mainmodule() override;

    // The content area, in whose coordinates the layout is designed (930 x 650 at least).
    QWidget* content() const { return contentArea; }
    static constexpr int designWidth = 930;
    static constexpr int designHeight = 650;
    // Every control by its name (the typed members below hold the same objects).
    QWidget* control(const QString& name) const;

    // Binds the handlers of each subsystem to its controls, then runs the controls' Open and
    // Opening handlers in creation order and the window's Opening event, and shows the window.
    // Defined with the application's wiring (src/app/windowwiring.cpp).
    void open(const std::function<void(mainmodule&)>& afterBinding = {});
    // Filled in by open(), before any handler runs.
    WindowHooks hooks;
    // The registered instance, or nullptr before it is made: never makes it.
    static mainmodule* existing();

    // ---- Column numbers of the photo row (the table is photocolumn, mainwindow/photorow.h) ----
    const std::int64_t iFilename = photocolumn::name;
    const std::int64_t iCreationDate = photocolumn::creation;
    const std::int64_t iModificationDate = photocolumn::modification;
    const std::int64_t iExifDate = photocolumn::exif;
    const std::int64_t iFullPath = photocolumn::fullPath;
    const std::int64_t sCreationDate = photocolumn::storedCreation;
    const std::int64_t sModificationDate = photocolumn::storedModification;
    const std::int64_t sExifDate = photocolumn::storedExif;
    const std::int64_t oCreationDate = photocolumn::loadedCreation;
    const std::int64_t oModificationDate = photocolumn::loadedModification;
    const std::int64_t oExifDate = photocolumn::loadedExif;
    const std::int64_t oexifgood = photocolumn::exifGood;
    const std::int64_t fulldate = photocolumn::summary;

    // ---- Selection and single-photo page state (main thread) ----
    std::int64_t currentrow = -1;
    bool multiselect = false;
    bool isdirty = false;
    bool reacttochange = false;
    std::optional<::DateValue> bcreationdate, bmodificationdate, bexifdate;

    // ---- Run state (shared with the worker threads) ----
    bool gotprog = false;
    std::atomic<bool> isrunning{false};
    Guarded<TextTable> filelist;
    std::atomic<std::int64_t> llistcount{0};  // last row index of filelist, not a count
    Guarded<QList<FailedPhoto>> faillist;
    std::atomic<bool> ibackuporg{false};
    std::atomic<int> backupcopies{0};  // copies the last update run made
    Guarded<QString> ibackuppath;
    Guarded<FolderItem> orgfolder;
    std::atomic<bool> mt{false};
    const std::int64_t waittime = kDefaultWaitTime;  // ms after setting each file date
    std::atomic<std::int64_t> fstx{0}, fend{0};
    std::atomic<std::int64_t> sstx{0}, ssend{0};
    std::atomic<std::int64_t> tttx{0}, ttend{0};
    std::atomic<std::int64_t> fttx{0}, ftend{0};
    std::atomic<bool> boliao{false}, boliao1{false}, boliao2{true}, boliao3{true};
    std::atomic<std::int64_t> thecurrentno{0}, thecurrentno1{0}, thecurrentno2{0}, thecurrentno3{0};
    Guarded<QString> cfilename, cfilename1, cfilename2, cfilename3;
    QStringList sandboxfolder;
    QStringList listoffolder;

    // ---- Folders and window objects ----
    FolderItem tf;
    FolderItem thesavefolder;
    QByteArray scopedfolder;
    FolderItem fx;
    NSToolbarMain* MainToolbar = nullptr;

    // ---- Controls ----
#define TARVOLEN_DECLARE_CONTROL(Type, name) Type* name = nullptr;
    MAINMODULE_CONTROLS(TARVOLEN_DECLARE_CONTROL)
#undef TARVOLEN_DECLARE_CONTROL

    // Non-visual members.
    Timer* Timer1 = nullptr;
    Thread undothread{5};
    Thread processThread1{5};
    Thread processThread2{8};
    Thread processThread3{10};
    Thread processThread4{15};

    // ---- The window's own events (bound by the window events of the application shell) ----
    std::function<void()> Opening;
    std::function<void()> Activated;
    std::function<void()> Resizing;
    std::function<bool()> CancelClosing;  // True keeps the window open

    // ---- Photo list ----
    void loadfiles();
    void loadfolders();
    void clearlist();
    void updatecounter();
    void Dopreviewrow(std::int64_t row);
    // Runs on the loader's worker thread: walks the folder and hands each photo's row to the
    // GUI thread through the load's work; it touches no window state itself.
    void loadrecursive(LoadWork& work, const QString& folder, bool subFolders);
    // A load runs or waits: its last rows may not be in the list yet (GUI thread).
    bool loading() const;
    // Stops a running load (its end step runs now) and drops the waiting ones.
    void stopLoading();
    // isvaslidjpg, loadpicturefast and loadpicture need no window state: photolist/pictures.h.
    void filelisting_Opening();
    bool filelisting_DragEnter(const QMimeData* data);
    void filelisting_DropObject(const QStringList& items);  // a path per item, "" for one without a file
    bool filelisting_PaintCellText(CellGraphics& g, int row, int column);
    bool filelisting_PaintCellBackground(CellGraphics& g, int row, int column);
    bool filelisting_KeyDown(const QString& key);
    bool filelisting_MouseWheel(int x, int y, int deltaX, int deltaY);
    void filelisting_FocusReceived();
    bool filelisting_CellPressed(int row, int column, int x, int y);
    void filelisting_SelectionChanged();
    bool filelisting_ConstructContextualMenu(QMenu& base, int x, int y);
    bool filelisting_ContextualMenuItemSelected(QAction* item);
    void bindPhotoListHandlers();

    // ---- Editing panels ----
    void setupdates(std::int64_t row);
    void updatelistdate(std::int64_t row, bool newStyle);
    void revertdate(std::int64_t row, bool newStyle);
    void dorevertalldates();
    void setalltodate(const QString& kind);
    void updatefulldate(std::int64_t row);
    void confirmdoupdate(std::int64_t row);
    // The editing controls' handlers. Each is bound to a new-style control and to its old-style
    // twin (named with the suffix 1; updateall1_Pressed is updateall_Pressed(false)): newStyle
    // says which raised it, and the handler touches that layout's controls only. A kind is 0
    // creation, 1 modification, 2 EXIF.
    void bindEditingHandlers();
    void actionmenu_SelectionChanged();
    void settodateall_Pressed(int kind);  // settocreationdateall_Pressed, ...
    void updateall_Pressed(bool newStyle);
    void updateselected_Pressed(bool newStyle);
    void dateall_ValueChanged(bool newStyle, int kind, bool invokedByUser);  // dCreationDateall_ValueChanged, ...
    void timeall_ValueChanged(bool newStyle, int kind);                      // dCreationTimeall_ValueChanged, ...
    void updatealladdsubtract_Pressed(bool newStyle);
    void updateselectedaddsubtract_Pressed(bool newStyle);
    void allyear_Opening(bool newStyle);
    void updateallinc_Pressed(bool newStyle);
    void updateselectedinc_Pressed(bool newStyle);
    void selectdatebtn_Pressed(bool newStyle);
    // The single-photo page.
    void pagedate_ValueChanged(bool newStyle, int kind, bool invokedByUser);  // dCreationDate_ValueChanged, ...
    void pagetime_ValueChanged(bool newStyle, int kind);                      // dCreationTime_ValueChanged, ...
    bool pagedate_KeyDown(int kind);  // dCreationDate_KeyDown, ...; False: the control handles the key
    bool pagetime_KeyDown(int kind);  // dCreationTime_KeyDown, ...
    void settodate_Pressed(bool newStyle, int kind);  // settocreationdate_Pressed, ...
    void revert_Pressed(bool newStyle);

    // ---- Update run ----
    void makelist();
    void precheck();
    void undoprecheck();
    // false: no copy was made, so the photo is not written; *why then says what stopped it.
    bool makebackup(const QString& fullPath, QString* why = nullptr);
    void processall1(std::int64_t first, std::int64_t last);
    void processall2(std::int64_t first, std::int64_t last);
    void processall3(std::int64_t first, std::int64_t last);
    void processall4(std::int64_t first, std::int64_t last);
    void processrevertall();
    void whichfolderneeded();
    void Timer1_Action();
    void processThread1_Run();
    void processThread2_Run();
    void processThread3_Run();
    void processThread4_Run();
    void undothread_Run();
    void bindUpdateRunHandlers();
    // The revert run works (it does not set isrunning; the commands refuse during it too).
    std::atomic<bool> isreverting{false};
    // An update or revert run works, or one of their threads has not yet returned.
    bool runactive() const;

    // ---- Application shell ----
    // (declared here by the application shell)

    // ---- Window events and settings ----
    void updateabout();
    void toggletoolbar(const QString& identifier, bool enabled);
    void savesettings();
    void bindWindowEvents();
    void Event_Opening();
    void Event_Activated();
    bool Event_CancelClosing();  // True keeps the window open
    void Event_Resizing();
    void newoldstyle_ValueChanged();
    void loadpreviewcheck_Open();
    void domultithread_Open();
    void backupselector_Pressed();
    void backupselector1_Pressed();
    // Keeps the anchored controls in place while the window or a container changes size.
    void followResizing();
    // Takes "This Photo Properties" out of the actions popup.
    void removeThisPhotoRow();
    static inline const QString thisPhotoRow = QStringLiteral("This Photo Properties");
    // Attaches the toolbar, made the first time; the same one stays for the window's life, so
    // no action of it is ever deleted while it runs.
    void attachToolbar();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Unbuilt {};
    explicit mainmodule(Unbuilt);  // the state with its defaults, no controls yet
    void build();                  // the frame and the controls

    static SingleInstance<mainmodule> registered;
    // Each subsystem binds its handlers to the controls here (src/app/windowwiring.cpp).
    void bindSubsystemHandlers();
    void runOpenHandlers();
    void centreOnScreen();

    // Update run helpers (src/run).
    enum class RunKind { Update, Revert };
    void startWatching(RunKind kind);
    void endRun();
    void stopWorkers();
    friend class UpdateRun;  // the run's start and end steps (src/run)
    bool runWatched = false;  // main thread: a run is on and its end steps have not run
    RunKind runKind = RunKind::Update;

    // Photo list helpers (src/photolist).
    PhotoLoader& photoLoader();
    PhotoLoader* loader = nullptr;  // made at the first load, a child of the window
    void sortByName();
    void clearPreviews();
    // A preview still being decoded is never shown (it stood for the photo shown before).
    void dropPendingPreview();
    void showPreview(const QImage& preview);  // both viewers; a null picture clears them
    void showNoPhoto();

    QWidget* contentArea = nullptr;
    struct Built;
    Built* built = nullptr;
};

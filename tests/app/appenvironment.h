#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

class App;

// The one application object and main window of this test program, opened once on a fresh home
// with a recording stand-in for exiftool in the resources folder.
namespace appenv {

// What the window showed right after it opened (before any test ran).
struct Opened {
    bool loadpreviewcheck = false, enablebackup = false, newoldstyle = false, domultithread = false;
    QString backupfolder, backupfolder1, pFilename, title, counter;
    int thepanel = -1, newoldpanel = -1, propertytab = -1, rows = -1;
    bool changenowEnabled = false, toolbarVisible = false, timerOn = true;
    bool progressShown = true;
    int progressShows = -1;  // how often the progress window was shown while the program opened
    QRect geometry, screen;  // the window's place and the screen's available area
    QSize content;           // the content area under the menu bar and the toolbar
};
const Opened& opened();

// What the start-up's silent update check did: how many checks ended, what they showed.
struct StartupCheck {
    int ended = 0;
    QStringList shown;  // notices and questions
};
const StartupCheck& startupCheck();

QString home();
QString resources();
QString support();
App& app();

// The build's own resources (icons, manual, exiftool) for as long as it lives, in place of the
// stand-in folder of this program.
class BuildResources {
public:
    BuildResources();
    ~BuildResources();
    BuildResources(const BuildResources&) = delete;
    BuildResources& operator=(const BuildResources&) = delete;
};
}  // namespace appenv

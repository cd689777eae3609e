#pragma once

#include <QByteArray>
#include <QString>
#include <initializer_list>

class Preferences;
class mainmodule;

// The Boolean settings read at start, each with the value it takes when it is absent or stored
// as another type.
struct BooleanSetting {
    const char* key;
    bool absentValue;
};

inline constexpr BooleanSetting loadpreviewcheckSetting{"loadpreviewcheck", true};
inline constexpr BooleanSetting enablebackupSetting{"enablebackup", false};
inline constexpr BooleanSetting domultithreadSetting{"domultithread", true};
inline constexpr BooleanSetting newoldstyleSetting{"newoldstyle", false};
inline constexpr BooleanSetting enablebackup1Setting{"enablebackup1", false};

bool readBooleanSetting(const Preferences& prefs, const BooleanSetting& setting);
// "savein" (or "savein1"): its stored text, or "" (the field is emptied) when absent or of
// another type.
QString readSaveinSetting(const Preferences& prefs, const char* key = "savein");

// The settings the window's controls are filled from, each into the control of its name.
enum class WindowSetting { loadpreviewcheck, enablebackup, newoldstyle, domultithread, enablebackup1, savein, savein1 };

// Reads the stored settings and puts the named ones into the window's controls, in the order given.
void readSettings(mainmodule& w, std::initializer_list<WindowSetting> which);

// Everything the main window saves, as its controls hold it.
struct SavedSettings {
    bool loadpreviewcheck = true;
    bool enablebackup = false;
    QString savein;
    bool domultithread = true;
    bool newoldstyle = false;
    bool enablebackup1 = false;
    QString savein1;
};

// Sets the seven keys and writes them to disk; false when the file could not be written.
bool writeSettings(Preferences& prefs, const SavedSettings& settings);

// The backup folder's bookmark file in the application-support folder. On this system the
// bookmark of a folder is its path, as UTF-8.
inline constexpr const char* scopedFolderFileName = "scopedfolder.sf";
QByteArray folderBookmark(const QString& folderPath);
// Replaces the bookmark file whole; false when it could not be written (the old one stays).
bool writeScopedFolderFile(const QString& supportFolder, const QByteArray& bookmark);

struct ScopedFolderRestore {
    bool found = false;  // the file held a bookmark (not only white space)
    QByteArray bookmark;  // as read, untrimmed
    QString folder;       // the folder's path without a trailing "/", "" when it no longer resolves
};
ScopedFolderRestore restoreScopedFolder(const QString& supportFolder);

// The backup folder field's text for a chosen folder: its path with a trailing "/".
QString chosenBackupFolderText(const QString& folderPath);

// What the window says when the settings, or the backup folder's bookmark, could not be written
// to the file at the path.
QString settingsNotSavedNotice(const QString& file);
QString backupFolderNotKeptNotice(const QString& file);

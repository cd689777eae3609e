#include "mainwindow/settings.h"

#include "mainwindow/mainmodule.h"
#include "mainwindow/userdialogs.h"
#include "platform/paths.h"
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool readBooleanSetting(const Preferences& prefs, const BooleanSetting& setting) {
    return prefs.boolValue(setting.key).value_or(setting.absentValue);
}

QString readSaveinSetting(const Preferences& prefs, const char* key) {
    return prefs.textValue(key).value_or(QString());
}

void readSettings(mainmodule& w, std::initializer_list<WindowSetting> which) {
    const Preferences prefs;
    for (const WindowSetting s : which) {
        switch (s) {
            case WindowSetting::loadpreviewcheck:
                w.loadpreviewcheck->setValue(readBooleanSetting(prefs, loadpreviewcheckSetting));
                break;
            case WindowSetting::enablebackup: w.enablebackup->setValue(readBooleanSetting(prefs, enablebackupSetting)); break;
            case WindowSetting::newoldstyle: w.newoldstyle->setValue(readBooleanSetting(prefs, newoldstyleSetting)); break;
            case WindowSetting::domultithread:
                w.domultithread->setValue(readBooleanSetting(prefs, domultithreadSetting));
                break;
            case WindowSetting::enablebackup1:
                w.enablebackup1->setValue(readBooleanSetting(prefs, enablebackup1Setting));
                break;
            case WindowSetting::savein: w.backupfolder->setTextValue(readSaveinSetting(prefs)); break;
            case WindowSetting::savein1: w.backupfolder1->setTextValue(readSaveinSetting(prefs, "savein1")); break;
        }
    }
}

bool writeSettings(Preferences& prefs, const SavedSettings& s) {
    // These key names are spelled out a second time: they have to equal the keys in the
    // BooleanSetting constants and those given to readSaveinSetting, or a saved value would not be
    // found on the next read.
    prefs.setBool("loadpreviewcheck", s.loadpreviewcheck);
    prefs.setBool("enablebackup", s.enablebackup);
    prefs.setText("savein", s.savein);
    prefs.setBool("domultithread", s.domultithread);
    prefs.setBool("newoldstyle", s.newoldstyle);
    prefs.setBool("enablebackup1", s.enablebackup1);
    prefs.setText("savein1", s.savein1);
    return prefs.synchronize();
}

QByteArray folderBookmark(const QString& folderPath) {
    return QDir::cleanPath(folderPath).toUtf8();
}

bool writeScopedFolderFile(const QString& supportFolder, const QByteArray& bookmark) {
    if (!QDir().mkpath(supportFolder)) return false;
    // QSaveFile writes to a temporary file and puts it in place only in commit, so each failure
    // path before that leaves the earlier bookmark file as it was.
    QSaveFile file(supportFolder + "/" + scopedFolderFileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bookmark) != bookmark.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// There are three outcomes: a missing, unreadable or blank file gives found false; a bookmark
// whose folder is gone gives found true with an empty folder; a bookmark that resolves gives both.
ScopedFolderRestore restoreScopedFolder(const QString& supportFolder) {
    ScopedFolderRestore result;
    QDir().mkpath(supportFolder);
    QFile file(supportFolder + "/" + scopedFolderFileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return result;
    const QByteArray bytes = file.readAll();
    // Trimming serves this test alone; the bookmark and the path below use the bytes exactly as
    // read.
    if (bytes.trimmed().isEmpty()) return result;
    result.found = true;
    result.bookmark = bytes;
    const QFileInfo folder(QString::fromUtf8(bytes));
    // A relative path is turned down because it would resolve against whatever the current
    // directory happens to be.
    if (folder.isAbsolute() && folder.isDir()) {
        QString path = QDir::cleanPath(folder.absoluteFilePath());
        // The length test keeps the root "/" from being cut to an empty text, which would read as
        // a folder that no longer resolves.
        if (path.size() > 1 && path.endsWith('/')) path.chop(1);
        result.folder = path;
    }
    return result;
}

QString chosenBackupFolderText(const QString& folderPath) {
    const QString path = QDir::cleanPath(folderPath);
    // cleanPath drops a trailing slash except at the root, so the result ends in exactly one:
    // "/photos/old/" and "/photos/old" both give "/photos/old/", and "/" stays "/".
    return path.endsWith('/') ? path : path + "/";
}

QString settingsNotSavedNotice(const QString& file) {
    return QStringLiteral("The Settings Could Not Be Saved: ") + file + QStringLiteral(" cannot be written.");
}

QString backupFolderNotKeptNotice(const QString& file) {
    return QStringLiteral("The Backup Folder Could Not Be Kept for the Next Start: ") + file +
           QStringLiteral(" cannot be written.");
}

// ---- The main window's settings and its backup-folder chooser ----

void mainmodule::savesettings() {
    SavedSettings s;
    s.loadpreviewcheck = loadpreviewcheck->Value();
    s.enablebackup = enablebackup->Value();
    s.savein = backupfolder->Text();
    s.domultithread = domultithread->Value();
    s.newoldstyle = newoldstyle->Value();
    s.enablebackup1 = enablebackup1->Value();
    s.savein1 = backupfolder1->Text();
    Preferences prefs;
    if (!writeSettings(prefs, s)) userDialogs().message(this, settingsNotSavedNotice(prefs.filePath()));
}

void mainmodule::backupselector_Pressed() {
    const QString start = nearestExistingFolder(thesavefolder ? *thesavefolder : picturesFolder());
    const std::optional<QString> picked = userDialogs().pickBackupFolder(this, start);
    if (!picked || picked->isEmpty()) return;
    const QString& chosen = *picked;
    const QString text = chosenBackupFolderText(chosen);
    backupfolder->setTextValue(text);
    backupfolder1->setTextValue(text);
    const QString followed = QFileInfo(backupfolder->Text()).canonicalFilePath();
    thesavefolder = followed.isEmpty() ? backupfolder->Text() : followed;
    scopedfolder = folderBookmark(chosen);
    tf = applicationSupportFolder();
    if (!writeScopedFolderFile(*tf, scopedfolder))
        userDialogs().message(this, backupFolderNotKeptNotice(*tf + "/" + scopedFolderFileName));
}

void mainmodule::backupselector1_Pressed() {
    // One chooser serves both buttons, since it fills both backup fields with the same text.
    backupselector_Pressed();
}

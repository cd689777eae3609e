/*
 * Saves five environment variables, points them into a temporary folder and puts them back on
 * destruction. The environment belongs to the whole process, so nested objects must end in reverse
 * order.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>

// Points HOME and the XDG folders at a fresh temporary folder for as long as it lives.
class ScopedHome {
public:
    ScopedHome() {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME"}) {
            saved[name] = qgetenv(name);
            // qgetenv gives an empty value for unset and empty variables alike; this flag lets the
            // destructor tell them apart.
            wasSet[name] = qEnvironmentVariableIsSet(name);
        }
        qputenv("HOME", path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (path() + "/.config").toUtf8());
        qputenv("XDG_DATA_HOME", (path() + "/.local/share").toUtf8());
        qputenv("XDG_CACHE_HOME", (path() + "/.cache").toUtf8());
        qputenv("XDG_STATE_HOME", (path() + "/.local/state").toUtf8());
    }
    ~ScopedHome() {
        for (const auto& [name, value] : saved) {
            if (wasSet[name]) qputenv(name.c_str(), value);
            else qunsetenv(name.c_str());
        }
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    QString path() const { return dir.path(); }

private:
    // Members are destroyed after the destructor's body, so the variables are restored before the
    // folder is removed.
    QTemporaryDir dir;
    std::map<std::string, QByteArray> saved;
    std::map<std::string, bool> wasSet;
};

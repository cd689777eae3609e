#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The per-application preferences: one JSON object per bundle identifier. Values keep their
// type, so a Boolean comes back as a Boolean and text as text; a key holding a value of some
// other type counts as absent for the typed readers.
//
// An accessor reads the file when it is made; setValue changes only the accessor, and
// synchronize writes everything it holds in one atomic replace of the file.
class Preferences {
public:
    // The preferences of the running application (named by the build's bundle identifier).
    Preferences();
    // The preferences kept in one given file.
    explicit Preferences(QString filePath);

    // $XDG_CONFIG_HOME/<bundle identifier>.json
    static QString applicationFilePath();

    QString filePath() const { return path; }

    QJsonValue value(const QString& key) const;  // Undefined when absent
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<QString> textValue(const QString& key) const;

    void setValue(const QString& key, const QJsonValue& value);
    void setBool(const QString& key, bool value) { setValue(key, QJsonValue(value)); }
    void setText(const QString& key, const QString& value) { setValue(key, QJsonValue(value)); }

    // Writes the file; false when it could not be written, in which case the file on disk is
    // left as it was.
    bool synchronize();

private:
    QString path;
    QJsonObject values;
};

/*
 * Loads a JSON object into memory once, answers every lookup from that copy and writes the whole
 * copy back on request. Edits not followed by synchronize are lost with the object. The file is
 * not read again before saving, so of two accessors on one path the last to synchronize wins.
 */
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#ifndef TARVOLEN_BUNDLE_ID
#define TARVOLEN_BUNDLE_ID "org.tarvolen.Tarvolen"
#endif

namespace {

QJsonObject readObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // A damaged or foreign file holds no preferences we can trust.
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    // Valid JSON with another top level, such as an array, also yields an empty object.
    return doc.isObject() ? doc.object() : QJsonObject();
}

}  // namespace

Preferences::Preferences() : Preferences(applicationFilePath()) {}

// path is declared before values, so it is already set when readObject uses it.
Preferences::Preferences(QString filePath) : path(std::move(filePath)), values(readObject(path)) {}

QString Preferences::applicationFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" +
           QStringLiteral(TARVOLEN_BUNDLE_ID) + ".json";
}

QJsonValue Preferences::value(const QString& key) const {
    return values.value(key);
}

std::optional<bool> Preferences::boolValue(const QString& key) const {
    const QJsonValue v = values.value(key);
    // Nothing is converted: the number 1 or the text "true" gives nullopt.
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

std::optional<QString> Preferences::textValue(const QString& key) const {
    const QJsonValue v = values.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

void Preferences::setValue(const QString& key, const QJsonValue& value) {
    values.insert(key, value);
}

bool Preferences::synchronize() {
    if (path.isEmpty()) return false;
    // QSaveFile creates no folders, so a first save needs this; an existing folder counts as
    // success.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = QJsonDocument(values).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

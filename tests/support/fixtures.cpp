#include "support/fixtures.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <ctime>

namespace fixtures {

namespace {

bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000)) return false;
    if (output) *output = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString systemExiftool() {
    static const QString found = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    return found;
}

}  // namespace

bool makeJpeg(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, x * size.height() / size.width(), 0xff0000ff);
    return image.save(path, "JPEG", 90);
}

bool runExiftool(const QString& path, const QStringList& arguments) {
    return run(systemExiftool(), QStringList{QStringLiteral("-q"), QStringLiteral("-m"),
                                             QStringLiteral("-overwrite_original")} +
                                     arguments + QStringList{path});
}

bool makeJpegWithExif(const QString& path, const QString& dateTimeOriginal, const QString& dateTimeDigitized,
                      QSize size) {
    if (!makeJpeg(path, size)) return false;
    QStringList args;
    if (!dateTimeOriginal.isEmpty()) args << QStringLiteral("-EXIF:DateTimeOriginal#=") + dateTimeOriginal;
    if (!dateTimeDigitized.isEmpty()) args << QStringLiteral("-EXIF:CreateDate#=") + dateTimeDigitized;
    if (args.isEmpty()) args << QStringLiteral("-EXIF:Software=fixture");
    return runExiftool(path, args);
}

bool makeHeicFromJpeg(const QString& heicPath, const QString& jpegPath) {
    return run(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("50"), jpegPath,
                                            QStringLiteral("-o"), heicPath});
}

bool makeHeic(const QString& path, const QString& dateTimeDigitized, QSize size) {
    QTemporaryDir scratch;
    const QString jpeg = scratch.filePath(QStringLiteral("source.jpg"));
    const bool made = dateTimeDigitized.isEmpty() ? makeJpeg(jpeg, size)
                                                  : makeJpegWithExif(jpeg, {}, dateTimeDigitized, size);
    return made && makeHeicFromJpeg(path, jpeg);
}

bool makeTextFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

std::optional<QString> exiftoolTag(const QString& path, const QString& tag) {
    QByteArray out;
    if (!run(systemExiftool(), {QStringLiteral("-s3"), QStringLiteral("-") + tag, path}, &out)) return std::nullopt;
    const QString text = QString::fromUtf8(out).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

bool makeRecordingExiftool(const QString& resources, int exitStatus) {
    const QString folder = resources + QStringLiteral("/exiftool");
    if (!QDir().mkpath(folder)) return false;
    const QString script = folder + QStringLiteral("/exiftool");
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QString log = resources + QStringLiteral("/calls.txt");
    QString body = QStringLiteral("#!/bin/sh\nlog='%1'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$log\"; done\n"
                                  "echo >> \"$log\"\nexit %2\n")
                       .arg(log)
                       .arg(exitStatus);
    f.write(body.toUtf8());
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::ExeOther);
}

QList<QStringList> recordedCalls(const QString& resources) {
    QFile f(resources + QStringLiteral("/calls.txt"));
    QList<QStringList> calls;
    if (!f.open(QIODevice::ReadOnly)) return calls;
    QStringList current;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty()) {
            if (!current.isEmpty()) calls << current;
            current.clear();
        } else {
            current << QString::fromUtf8(line);
        }
    }
    return calls;
}

ScopedTimeZone::ScopedTimeZone(const char* tz) : previous_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", tz);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (had_)
        qputenv("TZ", previous_);
    else
        qunsetenv("TZ");
    tzset();
}

void useHome(const QString& home) {
    const QString config = home + QStringLiteral("/.config");
    const QString data = home + QStringLiteral("/.local/share");
    const QString cache = home + QStringLiteral("/.cache");
    for (const QString& d : {home, config, data, cache}) QDir().mkpath(d);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_CACHE_HOME", cache.toUtf8());
}

}  // namespace fixtures

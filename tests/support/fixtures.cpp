#include "support/fixtures.h"

#include <QColor>
#include <QColorSpace>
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

// Blocks until the program ends, for at most 60 seconds. A program that cannot be started and one
// that runs too long both give false and leave output untouched. A program that ends with a
// non-zero code also gives false, but its standard output has been handed over by then.
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000)) return false;
    if (output) *output = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The search is done once, so a PATH changed after the first call has no effect. When nothing is
// found the path is empty, and run() then fails to start it.
QString systemExiftool() {
    static const QString found = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    return found;
}

}  // namespace

bool makeJpeg(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    // A diagonal line makes the picture's orientation visible. The row stays inside the image
    // because x is below the width: at 320 x 240 the last column, 319, gives 319 * 240 / 320 =
    // 239.
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, x * size.height() / size.width(), 0xff0000ff);
    return image.save(path, "JPEG", 90);
}

// The path goes last, after the caller's arguments, so a list may open with an option such as
// -tagsfromfile. The file is changed in place with no "_original" copy left beside it, and minor
// errors do not stop the write.
bool runExiftool(const QString& path, const QStringList& arguments) {
    return run(systemExiftool(), QStringList{QStringLiteral("-q"), QStringLiteral("-m"),
                                             QStringLiteral("-overwrite_original")} +
                                     arguments + QStringList{path});
}

bool makeJpegWithExif(const QString& path, const QString& dateTimeOriginal, const QString& dateTimeDigitized,
                      QSize size) {
    if (!makeJpeg(path, size)) return false;
    QStringList args;
    // The "#" turns off exiftool's conversion of the value, so the text is passed on as given.
    // CreateDate is exiftool's name for DateTimeDigitized.
    if (!dateTimeOriginal.isEmpty()) args << QStringLiteral("-EXIF:DateTimeOriginal#=") + dateTimeOriginal;
    if (!dateTimeDigitized.isEmpty()) args << QStringLiteral("-EXIF:CreateDate#=") + dateTimeDigitized;
    // With both dates empty a harmless tag is written instead, so the picture still has an EXIF
    // block, only without dates.
    if (args.isEmpty()) args << QStringLiteral("-EXIF:Software=fixture");
    return runExiftool(path, args);
}

bool makeHeicFromJpeg(const QString& heicPath, const QString& jpegPath) {
    return run(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("55"), jpegPath,
                                            QStringLiteral("-o"), heicPath});
}

// An empty date skips exiftool, which leaves a source without EXIF. The scratch folder is removed
// on return, by which time run() has waited for the encoder.
bool makeHeic(const QString& path, const QString& dateTimeDigitized, QSize size) {
    QTemporaryDir scratch;
    const QString jpeg = scratch.filePath(QStringLiteral("source.jpg"));
    const bool made = dateTimeDigitized.isEmpty() ? makeJpeg(jpeg, size)
                                                  : makeJpegWithExif(jpeg, {}, dateTimeDigitized, size);
    return made && makeHeicFromJpeg(path, jpeg);
}

namespace {

// The metadata a camera and a photo library leave in a JPEG, beside the maker note: GPS with its
// time stamp, an EXIF thumbnail, IPTC, XMP of several schemas and the EXIF dates.
QStringList cameraTags(const QString& thumbnail) {
    const QString date = QStringLiteral("2019:07:04 18:22:10");
    // "<=" makes exiftool read the value from a file, so the thumbnail must exist until the run is
    // over.
    return {QStringLiteral("-ThumbnailImage<=") + thumbnail,
            QStringLiteral("-GPSLatitude=48.1"), QStringLiteral("-GPSLatitudeRef=N"),
            QStringLiteral("-GPSLongitude=11.5"), QStringLiteral("-GPSLongitudeRef=E"),
            QStringLiteral("-GPSDateStamp=2019:07:04"), QStringLiteral("-GPSTimeStamp=16:22:10"),
            QStringLiteral("-IPTC:Keywords=harbour"), QStringLiteral("-IPTC:ObjectName=Dusk"),
            QStringLiteral("-IPTC:DateCreated=2019:07:04"), QStringLiteral("-IPTC:TimeCreated=18:22:10"),
            QStringLiteral("-XMP-dc:Title=Dusk"), QStringLiteral("-XMP-xmp:Rating=3"),
            QStringLiteral("-XMP-dc:Subject=boats"),
            QStringLiteral("-XMP-photoshop:DateCreated=") + date,
            QStringLiteral("-XMP-xmp:CreateDate=") + date,
            QStringLiteral("-EXIF:DateTimeOriginal=") + date, QStringLiteral("-EXIF:CreateDate=") + date,
            QStringLiteral("-EXIF:ModifyDate=") + date};
}

// A picture with the detail of a photo: a gradient under fine grain, so that a JPEG of it at a
// camera's quality is about as large as a camera's.
QImage grainyPicture(QSize size, int grain) {
    // The seed is fixed, so a given size and grain produce the same pixels on each run. grain must
    // be at least 1, as it is used as a divisor.
    QImage image(size, QImage::Format_RGB32);
    quint32 x = 2463534242u;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int i = 0; i < size.width(); ++i) {
            x = x * 1664525u + 1013904223u;
            // Each channel takes its noise from a different byte of x. The lowest byte is left out
            // because the low bits of such a generator repeat after few steps. With grain 58 red
            // reaches at most 40 + 149 + 57 = 246; the qMin below matters for coarser grain.
            const int r = 40 + 150 * i / size.width() + int(x >> 24) % grain;
            const int g = 60 + 120 * y / size.height() + int(x >> 16 & 0xff) % grain;
            const int b = 160 - 100 * i / size.width() + int(x >> 8 & 0xff) % grain;
            line[i] = qRgb(qMin(r, 255), qMin(g, 255), qMin(b, 255));
        }
    }
    image.setColorSpace(QColorSpace::SRgb);  // Qt embeds the ICC profile
    return image;
}

}  // namespace

bool makeRichJpeg(const QString& path) {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    image.setColorSpace(QColorSpace::SRgb);  // Qt embeds the ICC profile
    QTemporaryDir scratch;
    const QString thumb = scratch.filePath(QStringLiteral("thumb.jpg")), note = scratch.filePath(QStringLiteral("note.bin"));
    // The picture, its thumbnail and the maker note must all be on disk before exiftool starts,
    // since it reads the last two by path.
    if (!image.save(path, "JPEG", 90) || !image.scaled(160, 120).save(thumb, "JPEG", 80) ||
        !makeTextFile(note, "MAKERNOTE0123456789abcdefABCDEF"))
        return false;
    return runExiftool(path, QStringList{QStringLiteral("-Make=Tarvo"), QStringLiteral("-Model=T1"),
                                         QStringLiteral("-MakerNotes<=") + note, QStringLiteral("-Orientation#=6")} +
                                 cameraTags(thumb));
}

QString cameraPhotoPath() {
    return QStringLiteral(TARVOLEN_CAMERA_FIXTURES "/canon-powershot-sx60hs.jpg");
}

QString realPhotoPath(const QString& name) { return QStringLiteral(TARVOLEN_REAL_FIXTURES "/") + name; }

QStringList realPhotoNames() {
    // Name filters ignore case here, so "A.JPG" is listed too. The order is by name, and a missing
    // folder gives an empty list.
    return QDir(QStringLiteral(TARVOLEN_REAL_FIXTURES))
        .entryList({QStringLiteral("*.jpg"), QStringLiteral("*.heic")}, QDir::Files, QDir::Name);
}

bool makeCameraJpeg(const QString& path) {
    const QImage image = grainyPicture(QSize(4000, 3000), 58);
    QTemporaryDir scratch;
    const QString thumb = scratch.filePath(QStringLiteral("thumb.jpg"));
    if (!image.save(path, "JPEG", 95) || !image.scaled(160, 120).save(thumb, "JPEG", 80)) return false;
    // Tags named without "=" (make, model, maker notes) are copied from the real camera photo;
    // those with "=" are set to the values given here.
    return runExiftool(path, QStringList{QStringLiteral("-tagsfromfile"), cameraPhotoPath(), QStringLiteral("-Make"),
                                         QStringLiteral("-Model"), QStringLiteral("-makernotes"),
                                         QStringLiteral("-Orientation#=1")} +
                                 cameraTags(thumb));
}

bool makeCameraHeic(const QString& path) {
    QTemporaryDir scratch;
    const QString jpeg = scratch.filePath(QStringLiteral("source.jpg"));
    // The EXIF is written into the JPEG before encoding, so the HEIC gets it through heif-enc. The
    // order of the chain matters: each step needs the file of the one before.
    return grainyPicture(QSize(4000, 3000), 24).save(jpeg, "JPEG", 95) &&
           runExiftool(jpeg, {QStringLiteral("-EXIF:DateTimeOriginal=2019:07:04 18:22:10"),
                              QStringLiteral("-EXIF:CreateDate=2019:07:04 18:22:10"), QStringLiteral("-EXIF:Make=Tarvo")}) &&
           run(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("55"), jpeg, QStringLiteral("-o"), path});
}

bool makeDamagedBoxFile(const QString& path) {
    // Each 8-byte header claims 4294967295 bytes, while the whole file is 8 + 9 * 8 = 80 bytes
    // long. The literal is split before "ftyp" because its "f" would otherwise be read as another
    // digit of the \xff escape.
    QByteArray bytes("\xff\xff\xff\xff" "ftyp", 8);
    for (int i = 0; i < 9; ++i) bytes.append(QByteArray("\xff\xff\xff\xff" "udta", 8));
    return makeTextFile(path, bytes);
}

bool makeJpegWithUnreadableXmp(const QString& path) {
    // The prefix "cam" is never declared, which breaks the packet for a namespace-aware XML parser
    // although the title, subjects and rating around it are well formed.
    const QByteArray packet =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
        "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4\">\n"
        "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour at dusk</rdf:li></rdf:Alt></dc:title>\n"
        "   <dc:subject><rdf:Bag><rdf:li>harbour</rdf:li><rdf:li>boats</rdf:li></rdf:Bag></dc:subject>\n"
        "   <cam:Lens>50mm</cam:Lens>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>";
    // The packet goes in after exiftool has finished, so its bytes stay exactly as written above.
    return makeJpegWithExif(path, QStringLiteral("2001:01:01 00:00:00"), QStringLiteral("2001:01:01 00:00:00")) &&
           insertXmpPacket(path, packet);
}

bool insertXmpPacket(const QString& jpegPath, const QByteArray& packet) {
    QFile f(jpegPath);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QByteArray jpeg = f.readAll();
    f.close();
    // The explicit 29 keeps the closing zero byte, which is part of the signature that marks an
    // APP1 segment as XMP.
    const QByteArray header("http://ns.adobe.com/xap/1.0/\0", 29);
    // The segment length counts its own two bytes but not the marker. A packet of 1000 bytes gives
    // 29 + 1000 + 2 = 1031, stored high byte first as 04 07. The field ends at 65535, so the
    // longest packet is 65504 bytes.
    const int length = int(header.size() + packet.size() + 2);
    if (jpeg.size() < 2 || length > 0xffff) return false;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(header).append(packet);
    // Offset 2 is just behind the start-of-image marker, so the new segment comes before the
    // existing ones.
    jpeg.insert(2, segment);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(jpeg) == jpeg.size();
}

// Maps "[Group] Tag" to its printed value. A failed run gives an empty map, just like a file
// without tags.
QMap<QString, QString> metadataDump(const QString& path) {
    QByteArray out;
    QMap<QString, QString> tags;
    if (!run(systemExiftool(), {QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-s"), path}, &out)) return tags;
    for (const QString& line : QString::fromUtf8(out).split(u'\n')) {
        // Only the first " : " separates name from value, so later ones stay in the value.
        // simplified() then reduces the column padding, so "[IFD0]   Make   " becomes "[IFD0]
        // Make".
        const int colon = line.indexOf(QStringLiteral(" : "));
        if (colon < 0) continue;
        const QString key = line.left(colon).simplified();
        // These groups describe the file or exiftool itself, or are computed from other tags, so
        // they could differ between two files with the same stored metadata.
        if (key.startsWith(QStringLiteral("[File]")) || key.startsWith(QStringLiteral("[System]")) ||
            key.startsWith(QStringLiteral("[ExifTool]")) || key.startsWith(QStringLiteral("[Composite]")))
            continue;
        // When a group repeats a tag, the later line replaces the earlier.
        tags.insert(key, line.mid(colon + 3));
    }
    return tags;
}

QStringList changedTags(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
    QStringList changed;
    // value() gives an empty string for a missing key, so contains() is needed to notice the
    // removal of a tag whose value was empty. Changed and removed tags come first, added ones
    // after them.
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key()) != it.value() || !after.contains(it.key())) changed << it.key();
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key())) changed << it.key();
    return changed;
}

bool makeTextFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// A failed run, an absent tag and a blank value all give nullopt.
std::optional<QString> exiftoolTag(const QString& path, const QString& tag) {
    QByteArray out;
    if (!run(systemExiftool(), {QStringLiteral("-s3"), QStringLiteral("-") + tag, path}, &out)) return std::nullopt;
    const QString text = QString::fromUtf8(out).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Writes the script to resources/exiftool/exiftool. eachPhoto is shell code run once per command,
// after the call is logged and before the result is reported; it can use $photo, the command's
// first argument. In stay-open mode a non-zero exitStatus becomes error text and the process lives
// on, otherwise it is the script's exit code.
bool makeRecordingExiftool(const QString& resources, int exitStatus, const QString& eachPhoto) {
    const QString folder = resources + QStringLiteral("/exiftool");
    if (!QDir().mkpath(folder)) return false;
    const QString script = folder + QStringLiteral("/exiftool");
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QString log = resources + QStringLiteral("/calls.txt");
    // Started with "-stay_open True -@ -" it reads each command's arguments from its input and
    // answers "-executeN" as exiftool does, with "{readyN}"; otherwise it records its arguments.
    QString body = QStringLiteral(
                       "#!/bin/sh\n"
                       "log='%1'\n"
                       "if [ \"$1\" = -stay_open ]; then\n"
                       "  args=''; photo=''; ending=''\n"
                       "  while IFS= read -r line; do\n"
                       "    if [ -n \"$ending\" ]; then exit 0; fi\n"
                       "    case \"$line\" in\n"
                       "      -stay_open) ending=1 ;;\n"
                       "      -execute*)\n"
                       "        printf '%s' \"$args\" >> \"$log\"; echo >> \"$log\"\n"
                       "        %3\n"
                       "        if [ %2 -eq 0 ]; then echo '    1 image files updated'\n"
                       "        else echo \"Error: stand-in failure - $photo\"; echo '    0 image files updated';"
                       " echo \"    1 files weren't updated due to errors\"; fi\n"
                       "        echo \"{ready${line#-execute}}\"; args=''; photo='' ;;\n"
                       "      *) [ -z \"$args\" ] && photo=\"$line\"; args=\"$args$line\n\" ;;\n"
                       "    esac\n"
                       "  done\n"
                       "  exit 0\n"
                       "fi\n"
                       "photo=\"$1\"\n"
                       "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$log\"; done\n"
                       "echo >> \"$log\"\n"
                       "%3\n"
                       "exit %2\n")
                       .arg(log)
                       .arg(exitStatus)
                       .arg(eachPhoto.isEmpty() ? QStringLiteral(":") : eachPhoto);
    f.write(body.toUtf8());
    // Closing writes out the buffered text and releases the file, which could not be executed
    // while open for writing.
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::ExeOther);
}

// Reads the log the script appends to: one argument per line, a blank line after each call.
// "-q\na.jpg\n\n" gives the single call (-q, a.jpg). Arguments not yet followed by a blank line
// are left out, and a missing log means no calls.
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

// The old value is read before TZ is overwritten. tzset() makes the C library take up the change,
// which applies to the whole process, so nested scopes must end in reverse order.
ScopedTimeZone::ScopedTimeZone(const char* tz) : previous_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", tz);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    // qgetenv() gives an empty result for both an unset and an empty TZ, and the two mean
    // different zones, so had_ decides whether to restore or remove it.
    if (had_)
        qputenv("TZ", previous_);
    else
        qunsetenv("TZ");
    tzset();
}

// Points HOME and the XDG folders at a home of the test's own, for this process and the children
// it starts later. The XDG variables are set as well because values already in the environment
// would win over HOME. Nothing here restores the old values.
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

// Unlike makeTextFile(), this creates the parent folders first. An existing file is replaced.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both give an empty array.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace fixtures

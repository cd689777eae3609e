#pragma once
// Photo fixtures made at test time with the real tools: Qt's JPEG writer, exiftool, heif-enc.

#include <QByteArray>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace fixtures {

// Memory and time figures mean little under the sanitizers: their allocator and shadow memory
// weigh on every decode.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif


// A plain JPEG without metadata, written by Qt.
bool makeJpeg(const QString& path, QSize size = QSize(64, 48));

// Runs Debian's exiftool on the file with the given arguments (e.g. "-EXIF:Orientation#=6";
// "#=" writes the value as it stands); the file is changed in place.
bool runExiftool(const QString& path, const QStringList& arguments);

// A JPEG with the EXIF DateTimeOriginal and DateTimeDigitized (CreateDate) of the given tool
// date text; either may be left out by passing an empty text.
bool makeJpegWithExif(const QString& path, const QString& dateTimeOriginal, const QString& dateTimeDigitized,
                      QSize size = QSize(64, 48));

// A HEIC encoded by heif-enc from a JPEG (whose EXIF it keeps). Without EXIF when the JPEG has none.
bool makeHeicFromJpeg(const QString& heicPath, const QString& jpegPath);
bool makeHeic(const QString& path, const QString& dateTimeDigitized = {}, QSize size = QSize(64, 48));

// A file holding plain text.
bool makeTextFile(const QString& path, const QByteArray& text = "not a picture\n");

// One EXIF tag as exiftool prints it (-s3), e.g. tag "EXIF:CreateDate"; nothing when absent.
std::optional<QString> exiftoolTag(const QString& path, const QString& tag);

// A camera-like JPEG: an ICC profile, maker notes, GPS with its time stamp, an EXIF thumbnail,
// IPTC, XMP of several schemas, orientation 6 and EXIF dates of 2019:07:04 18:22:10.
bool makeRichJpeg(const QString& path);

// The real camera photo kept beside the sources (read only: copy it before writing).
QString cameraPhotoPath();

// A real camera or phone photo of the shared collection, by its file name (read only: copy it
// before writing), and the names of every photo it holds.
QString realPhotoPath(const QString& name);
QStringList realPhotoNames();

// A 12-megapixel camera JPEG of about 8 MB: that camera's maker note (with its make and model),
// an ICC profile, GPS, an EXIF thumbnail, IPTC, XMP and EXIF dates of 2019:07:04 18:22:10.
bool makeCameraJpeg(const QString& path);

// A 12-megapixel HEIC of about 3 MB as a phone writes it, EXIF dates of 2019:07:04 18:22:10,
// no stored thumbnail.
bool makeCameraHeic(const QString& path);

// 80 bytes whose first box is an 'ftyp' of a damaged size and brand, followed by more damaged
// boxes: Exiv2's video parser loops on it for minutes.
bool makeDamagedBoxFile(const QString& path);

// A JPEG whose XMP packet uses a prefix it never declares (which the toolkit cannot parse),
// beside a title, a rating and keywords.
bool makeJpegWithUnreadableXmp(const QString& path);

// Puts an XMP packet, byte for byte, into a JPEG as its first segment.
bool insertXmpPacket(const QString& jpegPath, const QByteArray& packet);

// Every tag exiftool reads ("-a -G1 -s"), keyed "[Group] Tag", without the file system's,
// exiftool's own and the composite ones.
QMap<QString, QString> metadataDump(const QString& path);

// The keys whose values differ between two dumps, also those only in one.
QStringList changedTags(const QMap<QString, QString>& before, const QMap<QString, QString>& after);

// Places a recording stand-in "exiftool" at <resources>/exiftool/exiftool: it appends each of
// its arguments as one line to <resources>/calls.txt, a blank line after each call, and ends
// with the given exit status. Started as a long-lived exiftool (-stay_open) it records each
// command alike and answers as exiftool does, a failure when the status is not 0. The shell
// text eachPhoto runs for every call, with $photo the first argument.
bool makeRecordingExiftool(const QString& resources, int exitStatus = 0, const QString& eachPhoto = {});

// The calls the stand-in recorded, each a list of arguments.
QList<QStringList> recordedCalls(const QString& resources);

// Sets TZ (and calls tzset) for its lifetime.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray previous_;
    bool had_;
};

// Points HOME and the XDG folders into the given folder (made as needed).
void useHome(const QString& home);

// Writes the bytes as the whole file, making its folder as needed.
bool writeFile(const QString& path, const QByteArray& bytes);
// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);

}  // namespace fixtures

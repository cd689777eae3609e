// The EXIF write over real camera and phone photos: each gets its new dates, and every other
// tag, warning and pixel stays as the camera left it.

#include "dateengine/datereading.h"
#include "dateengine/datetext.h"
#include "dateengine/datewriting.h"
#include "dateengine/exiftool.h"

#include "platform/imagepicture.h"
#include "platform/paths.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct RealPhoto {
    const char* name;
    WriteResult result;
    // Written by exiftool, whose "-time:all=" deletes the other time tags: a HEIC, or a JPEG
    // whose XMP packet the toolkit cannot read.
    bool throughExiftool = false;
};

const RealPhoto kRealPhotos[] = {
    {"apple-iphone-13-pro.heic", WriteResult::Written, true},
    {"apple-iphone-13-pro.jpg", WriteResult::Written},
    {"canon-eos-7d.jpg", WriteResult::Written},
    {"canon-eos-d60.jpg", WriteResult::Written},
    {"canon-powershot-g2.jpg", WriteResult::Written},
    {"canon-powershot-s40.jpg", WriteResult::Written},
    {"fujifilm-finepix-s2pro.jpg", WriteResult::Written},
    {"gopro-hero7.jpg", WriteResult::Written},
    {"kodak-dc260.jpg", WriteResult::Written},
    {"minolta-dimage-7hi.jpg", WriteResult::Written},
    {"minolta-dimage-s404.jpg", WriteResult::Written},
    {"nikon-d1x.jpg", WriteResult::Written},
    {"olympus-e-10.jpg", WriteResult::Written},
    {"olympus-mju-800.jpg", WriteResult::Written},
    {"panasonic-dmc-lc40.jpg", WriteResult::Written},
    {"sony-fd100-no-exif.jpg", WriteResult::Written},
    {"sony-ilce-6400.jpg", WriteResult::Written},
    {"sony-slt-a55v.jpg", WriteResult::Written},
    {"stray-bytes-1.jpg", WriteResult::Written, true},  // its packet ends two bytes past its segment
    {"stray-bytes-2.jpg", WriteResult::Written},
    {"xiaomi-poco-f3.heic", WriteResult::Written, true},
    {"xmp-empty-properties.jpg", WriteResult::Written},
    {"xmp-rating.jpg", WriteResult::Written},
};

const DateValue kFixedDate{2021, 6, 1, 12, 0, 0};

QString tagName(const QString& key) { return key.section(u':', -1).section(u'#', 0, 0); }
QString groupName(const QString& key) { return key.section(u':', 0, 0); }

// Every tag of each file as exiftool reads it, numbers as numbers, keyed "Group:Tag" and
// "Group:Tag#2" on for a tag held twice in one group. One run for all files.
QMap<QString, QJsonObject> exiftoolRead(const QStringList& files, const QStringList& options) {
    QProcess p;
    p.start(QStringLiteral("exiftool"), QStringList{"-j", "-a", "-G1:4", "-n"} + options + files);
    if (!p.waitForFinished(300000)) return {};
    QMap<QString, QJsonObject> read;
    for (const QJsonValue& v : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        // exiftool numbers the copies of a tag name across all groups; a tag added in one group
        // must not renumber another's.
        QMap<QString, QMap<int, QJsonValue>> copies;
        const QJsonObject tags = v.toObject();
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            const QStringList parts = it.key().split(u':');
            const int copy = parts.size() == 3 ? parts[1].mid(4).toInt() : 0;
            copies[parts.size() == 1 ? parts[0] : parts.first() + u':' + parts.last()].insert(copy, it.value());
        }
        QJsonObject keyed;
        for (auto it = copies.begin(); it != copies.end(); ++it) {
            int n = 0;
            for (const QJsonValue& value : it.value())
                keyed.insert(++n == 1 ? it.key() : it.key() + u'#' + QString::number(n), value);
        }
        read.insert(tags.value("SourceFile").toString(), keyed);
    }
    return read;
}

QSet<QString> warnings(const QJsonObject& tags) {
    QSet<QString> found;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (groupName(it.key()) == "ExifTool" && tagName(it.key()) == "Warning") found << it.value().toString();
    return found;
}

// The tags each route writes, by exiftool's group and name.
const QStringList kExifDates{"ExifIFD:DateTimeOriginal", "ExifIFD:CreateDate", "IFD0:ModifyDate"};
const QStringList kXmpDates{"XMP-exif:DateTimeOriginal", "XMP-exif:DateTimeDigitized", "XMP-tiff:DateTime",
                            "XMP-iptcCore:DateCreated"};

QString withoutCopy(const QString& key) { return groupName(key) + u':' + tagName(key); }

// A HEIC's media data box holds the EXIF item itself.
bool isHeicMediaData(const QString& key) { return key == "QuickTime:MediaData" || key == "QuickTime:MediaDataSize"; }

bool isOwnedDate(const QString& key, bool byExiftool) {
    const QString k = withoutCopy(key);
    return kExifDates.contains(k) || (!byExiftool && kXmpDates.contains(k)) ||
           (groupName(key) == "IFD1" && tagName(key) == "ModifyDate");
}

// A pointer that moves with what it points at: the pointed-at data is compared on its own.
bool isPointer(const QString& key) {
    static const QRegularExpression pointer(QStringLiteral("(Offset|Offsets|Start|IFD)$"));
    return pointer.match(tagName(key)).hasMatch();
}

class RealPhotoWrite : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override {
        fixtures::useHome(dir.filePath("home"));
        setResourcesFolderOverride({});
    }
    void TearDown() override { endExiftoolOfThisThread(); }
};

}  // namespace

TEST_F(RealPhotoWrite, EveryRealPhotoGetsItsDatesAndKeepsEverythingElse) {
    if (fixtures::realPhotoNames().isEmpty()) GTEST_SKIP() << "no real photos at " << fixtures::realPhotoPath({}).toStdString();
    ASSERT_EQ(fixtures::realPhotoNames().size(), qsizetype(std::size(kRealPhotos)))
        << "every photo of the collection has its row";
    QDir().mkpath(dir.filePath("before"));
    QDir().mkpath(dir.filePath("after"));
    QStringList before, after, writtenByExiftool;
    for (const RealPhoto& row : kRealPhotos) {
        before << dir.filePath(QStringLiteral("before/") + row.name);
        after << dir.filePath(QStringLiteral("after/") + row.name);
        ASSERT_TRUE(QFile::copy(fixtures::realPhotoPath(row.name), before.last())) << row.name;
        ASSERT_TRUE(QFile::copy(fixtures::realPhotoPath(row.name), after.last())) << row.name;
        QFile::setPermissions(after.last(), QFile::ReadOwner | QFile::WriteOwner);
        if (row.throughExiftool) writtenByExiftool << before.last();
    }
    // Binary payloads by their content; the pointers as the file holds them, which exiftool
    // mends where it finds the data elsewhere when it reads the data out.
    const auto tagsBefore = exiftoolRead(before, {"-b", "-all:all", "-validate", "-warning"});
    const auto pointersBefore = exiftoolRead(before, {"-*Offset", "-*Offsets", "-*Start"});
    const auto timeTags = exiftoolRead(writtenByExiftool, {"-time:all"});

    std::vector<QString> newDates;
    std::vector<WriteResult> results;
    for (std::size_t i = 0; i < std::size(kRealPhotos); ++i) {
        const auto dates = readfiledates(after[qsizetype(i)]);
        ASSERT_TRUE(dates);
        const DateValue date = dates->exiftest == "good"
                                   ? DateValue::fromSerial(dates->exifdate->serial() + 26 * 3600)
                                   : kFixedDate;
        newDates.push_back(toolDateText(date));
        results.push_back(updateexiftooldatenonstore(after[qsizetype(i)], newDates.back(), 1));
    }
    const auto tagsAfter = exiftoolRead(after, {"-b", "-all:all", "-validate", "-warning"});
    const auto pointersAfter = exiftoolRead(after, {"-*Offset", "-*Offsets", "-*Start"});

    for (std::size_t i = 0; i < std::size(kRealPhotos); ++i) {
        const RealPhoto& row = kRealPhotos[i];
        const QString& was = before[qsizetype(i)];
        const QString& now = after[qsizetype(i)];
        const bool byExiftool = row.throughExiftool;
        QStringList problems;
        const auto problem = [&](const QString& text) { problems << text; };

        if (results[i] != row.result) problem("result: " + writeResultText(results[i]));
        const auto read = readfiledates(now);
        if (!read || read->exiftest != "good" || toolDateText(*read->exifdate) != newDates[i])
            problem("the program reads " + (read && read->exifdate ? toolDateText(*read->exifdate) : QString("nothing")));

        const QJsonObject a = tagsBefore.value(was), b = tagsAfter.value(now);
        if (b.isEmpty()) problem("exiftool reads nothing");
        QStringList owned = kExifDates;
        if (!byExiftool) owned += kXmpDates;
        for (const QString& key : owned)
            if (b.value(key).toString() != newDates[i]) problem(key + " reads " + b.value(key).toVariant().toString());
        const QJsonObject time = timeTags.value(was);
        for (auto it = a.begin(); it != a.end(); ++it) {
            const QString& key = it.key();
            if (groupName(key) == "ExifTool" || groupName(key) == "System" || key == "File:FileSize" ||
                groupName(key) == "Composite" || key == "SourceFile")
                continue;
            if (isOwnedDate(key, byExiftool)) {
                if (b.value(key).toString() != newDates[i]) problem(key + " still reads " + it.value().toString());
                continue;
            }
            // "-time:all=" deletes the time tags, and exiftool names itself in a packet it rewrites.
            if (byExiftool && (time.contains(key) || isHeicMediaData(key) || key == "XMP-x:XMPToolkit")) continue;
            if (!b.contains(key))
                problem(key + " is gone");
            else if (b.value(key) != it.value() && !isPointer(key))
                problem(key + ": " + it.value().toVariant().toString().left(80) + " -> " +
                        b.value(key).toVariant().toString().left(80));
        }
        // A photo without EXIF gets a whole new block, which must tell the truth about it.
        const bool newBlock = !a.contains("File:ExifByteOrder");
        if (newBlock && !byExiftool)
            for (const char* side : {"Width", "Height"})
                if (b.value(QStringLiteral("ExifIFD:ExifImage") + side) != a.value(QStringLiteral("File:Image") + side))
                    problem(QStringLiteral("the new block's image %1 is not the photo's").arg(side));
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key()) && groupName(it.key()) != "ExifTool" && groupName(it.key()) != "Composite" &&
                !isOwnedDate(it.key(), byExiftool) && !(byExiftool && time.contains(it.key())) &&
                !(newBlock && (it.key() == "File:ExifByteOrder" || groupName(it.key()) == "IFD0" ||
                               groupName(it.key()) == "ExifIFD")))
                problem(it.key() + " is new: " + it.value().toVariant().toString().left(80));
        for (const QString& w : warnings(b) - warnings(a)) problem("new warning: " + w);
        // The bytes each pointer points at are those it pointed at before.
        const QByteArray bytesBefore = fixtures::readFile(was), bytesAfter = fixtures::readFile(now);
        const QJsonObject pointers = pointersBefore.value(was), pointersNow = pointersAfter.value(now);
        for (auto it = pointers.begin(); it != pointers.end(); ++it) {
            const auto offset = [](const QJsonValue& v) {
                return v.isDouble() ? qint64(v.toDouble()) : v.toString().section(u' ', 0, 0).toLongLong();
            };
            const qint64 from = offset(it.value()), to = offset(pointersNow.value(it.key()));
            if (isPointer(it.key()) && from > 0 && pointersNow.contains(it.key()) &&
                bytesAfter.mid(to, 16) != bytesBefore.mid(from, 16))
                problem(it.key() + " no longer points at its data");
        }

        // The pictures as the program decodes them.
        const auto decoded = [](const QString& path) { return readFirstImage(path, 1); };
        const QImage pictureBefore = decoded(was), pictureAfter = decoded(now);
        if (pictureBefore.isNull() || pictureAfter != pictureBefore) problem("the picture decodes differently");

        const QString report = QStringLiteral("%1 (%2):\n  ").arg(row.name, newDates[i]) + problems.join("\n  ");
        EXPECT_TRUE(problems.isEmpty()) << report.toStdString();
    }
}

#include "platform/filetimes.h"

#include "support/fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

std::string attribute(const QString& path) {
    char buffer[64] = {};
    const ssize_t n = getxattr(path.toUtf8().constData(), kCreationDateAttribute, buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

}  // namespace

TEST(FileTimes, CreationDateIsKeptInUtcAndReadBackAsLocal) {
    QTemporaryDir dir;
    const QString p = dir.filePath("a file.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(p));
    fixtures::ScopedTimeZone tz("Europe/Berlin");
    ASSERT_TRUE(setFileCreationDate(p, {2015, 7, 1, 8, 0, 0}));  // summer time, UTC+2
    EXPECT_EQ(attribute(p), "2015-07-01T06:00:00Z");
    EXPECT_EQ(fileCreationDate(p), (DateValue{2015, 7, 1, 8, 0, 0}));
    {
        fixtures::ScopedTimeZone utc("UTC");
        EXPECT_EQ(fileCreationDate(p), (DateValue{2015, 7, 1, 6, 0, 0}));
    }
}

TEST(FileTimes, WithoutTheAttributeTheBirthTimeCounts) {
    QTemporaryDir dir;
    const QString p = dir.filePath("new.jpg");
    const DateValue before = timeToLocal(std::time(nullptr) - 1);
    ASSERT_TRUE(fixtures::makeTextFile(p));
    ASSERT_TRUE(setFileModificationDate(p, {2001, 1, 1, 0, 0, 0}));
    const auto created = fileCreationDate(p);
    ASSERT_TRUE(created.has_value());
    EXPECT_GE(*created, before);  // now, not the modification date
    EXPECT_TRUE(attribute(p).empty());

    // Keeping it writes the birth time into the attribute; a kept date is left as it is.
    ASSERT_TRUE(keepCreationDate(p));
    EXPECT_EQ(fileCreationDate(p), created);
    EXPECT_FALSE(attribute(p).empty());
    ASSERT_TRUE(setFileCreationDate(p, {1999, 1, 1, 0, 0, 0}));
    ASSERT_TRUE(keepCreationDate(p));
    EXPECT_EQ(fileCreationDate(p), (DateValue{1999, 1, 1, 0, 0, 0}));
}

TEST(FileTimes, AMalformedAttributeIsIgnored) {
    QTemporaryDir dir;
    const QString p = dir.filePath("odd.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(p));
    const auto birth = fileCreationDate(p);
    ASSERT_EQ(setxattr(p.toUtf8().constData(), kCreationDateAttribute, "yesterday", 9, 0), 0);
    EXPECT_EQ(fileCreationDate(p), birth);
}

TEST(FileTimes, ModificationDateIsLocalWallClockAcrossDaylightSaving) {
    QTemporaryDir dir;
    const QString p = dir.filePath("m.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(p));
    fixtures::ScopedTimeZone tz("America/New_York");
    for (const DateValue d : {DateValue{2015, 1, 2, 9, 30, 0}, DateValue{2015, 7, 2, 9, 30, 0}, DateValue{1970, 1, 1, 0, 0, 0}}) {
        ASSERT_TRUE(setFileModificationDate(p, d));
        EXPECT_EQ(fileModificationDate(p), d);
    }
}

TEST(FileTimes, ReadOnlyMeansNoWriteBitEvenForTheSuperuser) {
    QTemporaryDir dir;
    const QString p = dir.filePath("ro.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(p));
    EXPECT_TRUE(fileWritable(p));
    ASSERT_EQ(chmod(p.toUtf8().constData(), 0444), 0);
    EXPECT_FALSE(fileWritable(p));
    EXPECT_FALSE(fileWritable(dir.filePath("missing.jpg")));
    EXPECT_FALSE(fileExists(dir.filePath("missing.jpg")));
    EXPECT_FALSE(fileCreationDate(dir.filePath("missing.jpg")).has_value());
    EXPECT_TRUE(fileExists(p));
}

TEST(FileTimes, LinksAreFollowed) {
    QTemporaryDir dir;
    const QString target = dir.filePath("target.jpg"), link = dir.filePath("link.jpg");
    ASSERT_TRUE(fixtures::makeTextFile(target));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(setFileModificationDate(link, {2010, 5, 5, 5, 5, 5}));
    ASSERT_TRUE(setFileCreationDate(link, {2009, 5, 5, 5, 5, 5}));
    EXPECT_EQ(fileModificationDate(target), (DateValue{2010, 5, 5, 5, 5, 5}));
    EXPECT_EQ(fileCreationDate(target), (DateValue{2009, 5, 5, 5, 5, 5}));
}

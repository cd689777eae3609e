/*
 * Pins the joined list of type names and the fields of the JPEG and HEIC entries, so that a change
 * to one of these strings shows up here.
 */
#include "app/filetypes.h"

#include <gtest/gtest.h>

TEST(FileTypes1, AllNamesBothTypes) {
    FileTypes1::build();
    EXPECT_EQ(FileTypes1::All(), "image/jpeg;image/heic");
}

TEST(FileTypes1, TypesHoldTheirFields) {
    const FileType& jpeg = FileTypes1::Jpeg();
    EXPECT_EQ(jpeg.Name, "image/jpeg");
    EXPECT_EQ(jpeg.Extensions, ".jfif;.jpe;.jpeg;.jpg");
    EXPECT_EQ(jpeg.MacType, "JPEG");
    EXPECT_EQ(jpeg.MacCreator, "prvw");
    EXPECT_EQ(jpeg.MIMEType, "");
    EXPECT_TRUE(jpeg.Imported);
    EXPECT_EQ(jpeg.ConformsTo, "public.image");
    EXPECT_EQ(jpeg.UTI, "public.jpeg");

    const FileType& heic = FileTypes1::ImageHEIC();
    EXPECT_EQ(heic.Name, "image/heic");
    EXPECT_EQ(heic.Extensions, ".heic");
    EXPECT_EQ(heic.MacType, "");
    EXPECT_EQ(heic.MacCreator, "");
    EXPECT_EQ(heic.ConformsTo, "");
    EXPECT_EQ(heic.UTI, "public.heic");
    // Compares addresses, not contents: both calls must return the same object, not two equal
    // ones.
    EXPECT_EQ(&FileTypes1::Jpeg(), &FileTypes1::Jpeg());
}

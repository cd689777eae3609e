/*
 * Describes the two photo file types, JPEG and HEIC, in one shared list that the accessors read by
 * position or join by name.
 */
#include "app/filetypes.h"

namespace {

QList<FileType> makeTypes() {
    FileType jpeg;
    jpeg.Name = "image/jpeg";
    jpeg.Extensions = ".jfif;.jpe;.jpeg;.jpg";
    jpeg.MacType = "JPEG";
    jpeg.MacCreator = "prvw";
    jpeg.MIMEType = "";
    jpeg.Imported = true;
    jpeg.ConformsTo = "public.image";
    jpeg.UTI = "public.jpeg";

    FileType heic;
    heic.Name = "image/heic";
    heic.Extensions = ".heic";
    heic.MacType = "";
    heic.MacCreator = "";
    heic.MIMEType = "";
    heic.Imported = true;
    heic.ConformsTo = "";
    heic.UTI = "public.heic";

    return {jpeg, heic};
}

}  // namespace

const QList<FileType>& FileTypes1::types() {
    // Made on the first call and kept until the program ends, so returned references stay valid.
    static const QList<FileType> list = makeTypes();
    return list;
}

void FileTypes1::build() {
    types();
}

const FileType& FileTypes1::Jpeg() {
    // Relies on makeTypes listing jpeg first and heic second.
    return types().at(0);
}

const FileType& FileTypes1::ImageHEIC() {
    return types().at(1);
}

QString FileTypes1::All() {
    QStringList names;
    for (const FileType& t : types()) names << t.Name;
    // Gives "image/jpeg;image/heic".
    return names.join(';');
}

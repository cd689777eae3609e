#pragma once

#include <QList>
#include <QString>

// One photo file type the program declares.
struct FileType {
    QString Name;
    QString Extensions;  // each with its dot, separated by ";"
    QString MacType;
    QString MacCreator;
    QString MIMEType;
    bool Imported = false;
    QString ConformsTo;
    QString UTI;
};

// The photo file types, built once at start-up.
class FileTypes1 {
public:
    static void build();
    static const FileType& Jpeg();
    static const FileType& ImageHEIC();
    // The types' names joined by ";": what the photo list accepts as drops.
    static QString All();
    static const QList<FileType>& types();
};

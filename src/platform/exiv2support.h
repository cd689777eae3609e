#pragma once
// Exiv2 set-up shared by the image adapter and the XMP steps.

#include <exiv2/exiv2.hpp>

#include <QByteArray>
#include <QString>
#include <memory>

// Once per process, before any Exiv2 use: makes its XMP parser safe across threads and keeps
// its warnings off the console.
void initialiseExiv2();

// The still-image formats Exiv2 is trusted with, told by their first bytes. Exiv2's own factory
// also picks its video parsers, which loop on a damaged box header, so it is never asked.
enum class StillFormat { None, Jpeg, Png };
StillFormat stillFormatOf(const char* head, std::size_t size);

// Opens the file, or bytes that must outlive the image, as a JPEG or PNG; nothing for any other
// content. Metadata is not read yet. Throws Exiv2's errors.
std::unique_ptr<Exiv2::Image> openStillImage(const QString& path);
std::unique_ptr<Exiv2::Image> openStillImage(const QByteArray& bytes);

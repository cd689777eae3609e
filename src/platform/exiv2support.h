#pragma once
// Exiv2 set-up shared by the image adapter and the XMP steps.

#include <exiv2/exiv2.hpp>

// Once per process, before any Exiv2 use: makes its XMP parser safe across threads and keeps
// its warnings off the console.
void initialiseExiv2();

#include "dateengine/exiftool.h"

#include "platform/filetimes.h"
#include "platform/paths.h"
#include "platform/process.h"

QString exiftoolLocation() { return resourcesFolder() + QStringLiteral("/exiftool/exiftool"); }

bool exiftoolPresent() { return fileExists(exiftoolLocation()); }

bool startengine() {
    applicationSupportFolder();
    if (!exiftoolPresent()) return false;
    return launchAndReap(exiftoolLocation(), {QStringLiteral("-ver")});
}

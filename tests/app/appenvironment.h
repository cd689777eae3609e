#pragma once

#include <QString>

class App;

// The one application object and main window of this test program, opened once on a fresh home
// with a recording stand-in for exiftool in the resources folder.
namespace appenv {
QString home();
QString resources();
QString support();
App& app();
}  // namespace appenv

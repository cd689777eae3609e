#pragma once
// Where the program looks for exiftool, and its one start at opening.

#include <QString>

// The file "exiftool" in the folder "exiftool" of the resources folder.
QString exiftoolLocation();

// Whether a file is at that place (links followed).
bool exiftoolPresent();

// Creates the application-support folder when missing, then starts exiftool with "-ver"
// without waiting for it. Gives whether a process was started.
bool startengine();

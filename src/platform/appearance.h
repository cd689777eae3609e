#pragma once

#include <QColor>

// Whether the application shows the dark appearance (light text on a dark window).
bool isDarkAppearance();

// The colour of the two switches: the system's accent colour in the dark appearance, black
// otherwise.
QColor switchButtonColor(bool dark, const QColor& accent);
QColor currentSwitchButtonColor();

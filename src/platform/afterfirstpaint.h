#pragma once
// Work that can wait until the program's window is on screen. Started during the start-up it
// would hold up the first paint: loading a library takes the dynamic loader's lock, which the
// start-up's own first calls need.

#include <chrono>
#include <functional>

class QWidget;

// From now on, afterFirstPaint() queues its work until the window's first paint has been
// drawn, or until `longest` has passed should it never be painted (a window out of sight).
void holdUntilFirstPaint(QWidget& window, std::chrono::milliseconds longest = std::chrono::seconds(1));

// Runs the work on this (the main) thread: at once when nothing is held or the first paint is
// done, otherwise in the order queued right after it.
void afterFirstPaint(std::function<void()> work);

#pragma once
// Every fixed pause the program takes, in one table, and the one sleep they all go through.
// A pause is a plain sleep of the calling thread (never an event loop): loading sleeps on its
// worker thread while the window goes on painting, a run on its workers and its progress tick.
// Tests and benchmarks scale every pause through one factor; a stop cuts them short.

#include "dateengine/datewriting.h"

#include <chrono>
#include <functional>
#include <stop_token>

namespace pauses {

using namespace std::chrono_literals;

// Loading
inline constexpr auto loaderStep = 100ms;     // around the open panel and the folder dialog
inline constexpr auto filesCounter = 100ms;   // after the open panel's counter refresh
inline constexpr auto folderCounter = 60ms;   // after a folder walk's counter refresh
inline constexpr auto dropStart = 40ms;       // before a drop is loaded
inline constexpr auto dropCounter = 100ms;    // after a drop's counter refresh

// An update or revert run
inline constexpr auto afterSnapshot = 100ms;      // run start, after the snapshot
inline constexpr auto afterTimerOn = 100ms;       // run start, several workers
inline constexpr auto betweenTwoWorkers = 100ms;  // before the second of two workers
inline constexpr auto afterFirstOfFour = 40ms;    // before the other three of four workers
inline constexpr auto beforeExifWrite = 5ms;
inline constexpr auto afterExifWorker1 = 100ms;
inline constexpr auto afterExifOtherWorkers = 250ms;
inline constexpr auto afterFileDate = std::chrono::milliseconds(kDefaultWaitTime);  // waittime: after each date set on a photo or copy
inline constexpr auto progressTick = 100ms;       // every tick that does not end the run

// Sleeps the calling thread for the length times the scale; a request on the token, or
// stopping, ends the sleep early.
void pause(std::chrono::milliseconds length, std::stop_token stop = {});
// The same pause counted from `since`: what the thread did since then is part of it.
void pause(std::chrono::steady_clock::time_point since, std::chrono::milliseconds length);

// waittime as the date engine takes it, scaled (none once stopping).
int scaledWaitTime();

// 1 as designed, 0 for none (benchmarks of the program's own cost; the observer still hears
// each loading pause).
void setScale(double factor);
double scale();

// Cuts every pause short from now on (and the ones under way), or lets them run again.
void setStopping(bool stopping);
bool stopping();

// All the time spent in pause() so far (benchmarks subtract it).
std::chrono::nanoseconds totalPaused();

// Tells the observer of a pause the loader takes. The loader calls it on the GUI thread, in
// order with the rows it adds, so the observer sees the list as it stood at that pause.
void announce(std::chrono::milliseconds length);

// Called with the length of every announced pause (tests record the pacing). GUI thread only.
void setPauseObserver(std::function<void(std::chrono::milliseconds)> observer);

}  // namespace pauses

#pragma once
// The fixed pauses that pace a run, in one place. Each is a plain sleep of the calling thread
// (never an event loop). A stop cuts the pauses short so that the workers finish the photo they
// are on at once; tests and benchmarks scale every pause through one factor.

#include "dateengine/datewriting.h"

#include <chrono>

namespace runpauses {

using namespace std::chrono_literals;

inline constexpr auto afterSnapshot = 100ms;      // run start, after the snapshot
inline constexpr auto afterTimerOn = 100ms;       // run start, several workers
inline constexpr auto betweenTwoWorkers = 100ms;  // before the second of two workers
inline constexpr auto afterFirstOfFour = 40ms;    // before the other three of four workers
inline constexpr auto beforeExifWrite = 5ms;
inline constexpr auto afterExifWorker1 = 100ms;
inline constexpr auto afterExifOtherWorkers = 250ms;
inline constexpr auto afterFileDate = std::chrono::milliseconds(kDefaultWaitTime);  // waittime: after each date set on a photo or copy
inline constexpr auto progressTick = 100ms;       // every tick that does not end the run

void pause(std::chrono::milliseconds length);

// waittime as the date engine takes it, scaled.
int scaledWaitTime();

// 1 as designed, 0 for none.
void setScale(double factor);
double scale();

// Cuts every pause short from now on (and the ones under way), or lets them run again.
void setStopping(bool stopping);
bool stopping();

}  // namespace runpauses

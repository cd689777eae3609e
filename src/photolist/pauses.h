#pragma once
// The fixed pauses that pace loading. They are sleeps of the loader's worker thread; the window
// goes on painting and answering meanwhile.

#include <chrono>
#include <functional>
#include <stop_token>

namespace pauses {

using namespace std::chrono_literals;

inline constexpr auto loaderStep = 100ms;     // around the open panel and the folder dialog
inline constexpr auto filesCounter = 100ms;   // after the open panel's counter refresh
inline constexpr auto folderCounter = 60ms;   // after a folder walk's counter refresh
inline constexpr auto dropStart = 40ms;       // before a drop is loaded
inline constexpr auto dropCounter = 100ms;    // after a drop's counter refresh

// Sleeps the calling thread for the length; a stop request ends the sleep early.
void pause(std::chrono::milliseconds length, std::stop_token stop = {});

// Tells the observer of a pause the loader takes. The loader calls it on the GUI thread, in
// order with the rows it adds, so the observer sees the list as it stood at that pause.
void announce(std::chrono::milliseconds length);

// Called with the length of every announced pause (tests record the pacing). GUI thread only.
void setPauseObserver(std::function<void(std::chrono::milliseconds)> observer);

// Benchmarks of the loader's own cost switch the sleeping off (the observer still hears each pause).
void setSleeping(bool on);

// All the time spent in pause() so far (benchmarks subtract it).
std::chrono::nanoseconds totalPaused();

}  // namespace pauses

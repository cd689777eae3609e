#pragma once
// The fixed pauses that pace loading. They are plain sleeps of the calling thread: no events
// are handled while one lasts.

#include <chrono>
#include <functional>

namespace pauses {

using namespace std::chrono_literals;

inline constexpr auto loaderStep = 100ms;     // around the open panel and the folder dialog
inline constexpr auto filesCounter = 100ms;   // after the open panel's counter refresh
inline constexpr auto folderCounter = 60ms;   // after a folder walk's counter refresh
inline constexpr auto dropStart = 40ms;       // before a drop is loaded
inline constexpr auto dropCounter = 100ms;    // after a drop's counter refresh

void pause(std::chrono::milliseconds length);

// Called with the length of every pause before it is slept (tests record the pacing).
void setPauseObserver(std::function<void(std::chrono::milliseconds)> observer);

// Benchmarks of the loader's own cost switch the sleeping off (the observer still hears each pause).
void setSleeping(bool on);

// All the time spent in pause() so far (benchmarks subtract it).
std::chrono::nanoseconds totalPaused();

}  // namespace pauses

#pragma once
// Time and random numbers as the game expects them: a wrapping 32-bit millisecond tick count,
// a multimedia-style millisecond timer, a wall-clock process clock, and a 15-bit rand().
#include <cstdint>
#include <functional>

namespace platform::clock {

// Milliseconds since an arbitrary start; wraps at 2^32 like the system tick count.
uint32_t getTickCount();

// Milliseconds since the program started (the multimedia timer); also wraps at 2^32.
uint32_t timeGetTime();

// Wall-clock milliseconds since the program started, as the process clock the game reads.
long processClock();

// Tests replace the tick count to drive the main loop, and the process clock to drive what
// reads it; an empty function restores the real one.
void setTickSource(std::function<uint32_t()> source);
void setProcessClockSource(std::function<long()> source);
// Tests replace the multimedia timer the same way, to drive what measures real time with it.
void setTimerSource(std::function<uint32_t()> source);

// The runtime's pseudo-random generator with the range 0..randMax.
constexpr int randMax = 32767;
int rand();
void srand(unsigned seed);

}  // namespace platform::clock

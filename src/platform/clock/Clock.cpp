/*
 * Counts milliseconds on a steady clock from one shared start, and steps a seeded random
 * generator. Each of the three clocks asks its replacement source first and falls back on the real
 * count when that source is empty.
 */
#include "platform/clock/Clock.h"

#include <chrono>

namespace platform::clock {
namespace {

using Steady = std::chrono::steady_clock;

// The start is fixed by the first real reading, so the clocks agree with each other and begin near
// zero.
const Steady::time_point& startTime() {
    static const Steady::time_point start = Steady::now();
    return start;
}

uint64_t millisecondsSinceStart() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - startTime()).count());
}

std::function<uint32_t()>& tickSource() {
    static std::function<uint32_t()> source;
    return source;
}

std::function<uint32_t()>& timerSource() {
    static std::function<uint32_t()> source;
    return source;
}

std::function<long()>& processClockSource() {
    static std::function<long()> source;
    return source;
}

// The classic linear congruential generator whose upper bits give a 15-bit result.
unsigned long randState = 1;

}  // namespace

uint32_t getTickCount() {
    if (tickSource()) return tickSource()();
    return static_cast<uint32_t>(millisecondsSinceStart());
}

uint32_t timeGetTime() {
    if (timerSource()) return timerSource()();
    return static_cast<uint32_t>(millisecondsSinceStart());
}

long processClock() {
    if (processClockSource()) return processClockSource()();
    return static_cast<long>(millisecondsSinceStart());
}

void setTickSource(std::function<uint32_t()> source) { tickSource() = std::move(source); }

void setTimerSource(std::function<uint32_t()> source) { timerSource() = std::move(source); }
void setProcessClockSource(std::function<long()> source) { processClockSource() = std::move(source); }

int rand() {
    // Only bits 16 to 30 are returned, so the width of unsigned long does not matter. From the
    // initial state 1 the next state is 2745024, and shifting it by 16 gives 41.
    randState = randState * 214013UL + 2531011UL;
    return static_cast<int>((randState >> 16) & 0x7FFF);
}

void srand(unsigned seed) { randState = seed; }

}  // namespace platform::clock

/*
 * Holds the one set of debug switches, made on first use; each toggle returns the new state, and
 * the two time marks give the overlay its update time.
 */
#include "core/debug/DebugFlags.h"

#include "platform/clock/Clock.h"

DebugFlags& DebugFlags::getInstance() {
    static DebugFlags flags;
    return flags;
}

// Starting at the current clock makes the first overlay measure its elapsed time from this
// construction.
DebugFlags::DebugFlags() : lastOverlayTime(static_cast<double>(platform::clock::processClock())) {}

bool DebugFlags::setDebugMode(bool on) {
    debugMode = on;
    return debugMode;
}

bool DebugFlags::toggleAIPaused() { return aiPaused = !aiPaused; }
bool DebugFlags::toggleAnimationPaused() { return animationPaused = !animationPaused; }
bool DebugFlags::toggleAIDebugDraw() { return aiDebugDraw = !aiDebugDraw; }
bool DebugFlags::toggleAutomatDebugDraw() { return automatDebugDraw = !automatDebugDraw; }
bool DebugFlags::toggleGraphDebugDraw() { return graphDebugDraw = !graphDebugDraw; }
bool DebugFlags::toggleTriggers() { return triggersOn = !triggersOn; }

// Both marks start equal, so lapStart - frameStart is 0 until markLapStart; called 5 ms later, it
// gives 5.
void DebugFlags::markFrameStart() {
    frameStart = lapStart = static_cast<double>(platform::clock::timeGetTime());
}

void DebugFlags::markLapStart() { lapStart = static_cast<double>(platform::clock::timeGetTime()); }

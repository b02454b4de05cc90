/*
 * Installs a clock callback that reads now_, and clears it again on destruction.
 */
#include "support/SteppedMixClock.h"

#include "platform/sound/SilentOutputTap.h"

SteppedMixClock::SteppedMixClock() {
    platform::sound::setSilentOutputClock([this] { return now_; });
}

SteppedMixClock::~SteppedMixClock() { platform::sound::setSilentOutputClock({}); }

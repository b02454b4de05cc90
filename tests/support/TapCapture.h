#pragma once
// Captures what the sound system's silent output mixes. That output mixes on each update the
// time since the one before, so now() after an update is exactly where the next mix begins:
// the level between two updates' marks is what the state set between them sounds like.
// Selects the silent output for this test process (each test is its own process).
#include "support/MixedSound.h"

class TapCapture : public MixedSound {
public:
    TapCapture();
    ~TapCapture();
    TapCapture(const TapCapture&) = delete;
    TapCapture& operator=(const TapCapture&) = delete;

    // Seconds mixed so far.
    double now() const;
};

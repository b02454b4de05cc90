/*
 * Registers a tap that splits interleaved stereo frames into two sample lists, whose length then
 * serves as the clock.
 */
#include "support/TapCapture.h"

#include <cstdlib>

#include "platform/sound/SilentOutputTap.h"

TapCapture::TapCapture() {
    setenv("ALSOFT_DRIVERS", "null", 1);  // no sound device: the system mixes silently
    platform::sound::setSilentOutputTap([this](const float* frames, int count, int rate) {
        sampleRate = rate;
        for (int i = 0; i < count; ++i) {
            left.push_back(frames[2 * i]);
            right.push_back(frames[2 * i + 1]);
        }
    });
}

TapCapture::~TapCapture() { platform::sound::setSilentOutputTap({}); }

// 22050 frames at 44100 Hz read as 0.5 seconds; the guard avoids dividing by zero.
double TapCapture::now() const { return sampleRate > 0 ? static_cast<double>(left.size()) / sampleRate : 0.0; }

#pragma once
// What the silent output mixes is normally dropped; tests can listen to it instead. The mix is
// made on the system's update from the time since the last one, so a listener knows exactly
// which samples came before and after each update. That time is the steady clock's, unless a
// test drives the silent output's clock itself.
#include <functional>

namespace platform::sound {

// Stereo float frames, interleaved, `frameCount` of them at `sampleRate`. An empty function
// drops the mix again.
using MixListener = std::function<void(const float* frames, int frameCount, int sampleRate)>;
void setSilentOutputTap(MixListener listener);

// Seconds from any fixed start, read at every update of the silent output; an output already
// open goes on from the new clock's present. An empty function gives the steady clock back.
using MixClock = std::function<double()>;
void setSilentOutputClock(MixClock clock);

}  // namespace platform::sound

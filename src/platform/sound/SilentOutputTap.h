#pragma once
// What the silent output mixes is normally dropped; tests can listen to it instead. The mix is
// made on the system's update from the time since the last one, so a listener knows exactly
// which samples came before and after each update.
#include <functional>

namespace platform::sound {

// Stereo float frames, interleaved, `frameCount` of them at `sampleRate`. An empty function
// drops the mix again.
using MixListener = std::function<void(const float* frames, int frameCount, int sampleRate)>;
void setSilentOutputTap(MixListener listener);

}  // namespace platform::sound

/*
 * Fills sample buffers by calling a function once per frame in rising order, so a caller's
 * function may carry a phase or a filter from one call to the next.
 */
#include "sound_assets/SoundShapes.h"

#include <cmath>

namespace sound_assets {

std::size_t framesOf(float seconds) { return static_cast<std::size_t>(seconds * rate); }

std::vector<float> loop(float seconds, const std::function<float(std::size_t)>& sample) {
    std::size_t frames = framesOf(seconds), fade = framesOf(0.25f);
    std::vector<float> made(frames + fade);
    for (std::size_t i = 0; i < made.size(); ++i) made[i] = sample(i);
    // At i = 0 the weight is 0, so the first frame is the one that would have followed the last:
    // for two seconds, frame 44100 after frame 44099.
    for (std::size_t i = 0; i < fade; ++i) {
        float in = static_cast<float>(i) / fade;
        made[i] = made[i] * in + made[frames + i] * (1 - in);
    }
    made.resize(frames);
    return made;
}

std::vector<float> shot(float seconds, const std::function<float(float)>& sample) {
    std::vector<float> out(framesOf(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = sample(static_cast<float>(i) / rate);
    return out;
}

float strike(float t, float start, float attack, float decay) {
    if (t < start) return 0;
    float s = t - start;
    return std::fmin(1.0f, s / attack) * std::exp(-s / decay);
}

std::vector<float> normalised(std::vector<float> samples) {
    float peak = 0;
    for (float s : samples) peak = std::fmax(peak, std::fabs(s));
    // Silence has a peak of 0 and is left as it is, which avoids dividing by zero.
    if (peak > 0)
        for (float& s : samples) s *= 0.8f / peak;
    return samples;
}

}  // namespace sound_assets

/*
 * Levels are root mean squares over whole samples, and the level of both channels is built from
 * the two single ones.
 */
#include "support/MixedSound.h"

#include <algorithm>
#include <cmath>

double MixedSound::seconds() const {
    return sampleRate > 0 ? static_cast<double>(left.size()) / sampleRate : 0.0;
}

float MixedSound::level(int channel, double from, double to) const {
    const std::vector<float>& samples = channel == 0 ? left : right;
    // Rounded, so a time taken from a sample count names that very sample.
    size_t first = static_cast<size_t>(std::llround(std::max(0.0, from) * sampleRate));
    // At 44100 samples a second, 0.5 to 1.0 s takes samples 22050 to 44099, so stretches that meet
    // share none.
    size_t last = std::min(samples.size(), static_cast<size_t>(std::llround(std::max(0.0, to) * sampleRate)));
    if (last <= first) return 0.0f;
    double sum = 0.0;
    for (size_t i = first; i < last; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(last - first)));
}

float MixedSound::heard(double from, double to) const {
    float l = level(0, from, to), r = level(1, from, to);
    // Averages power, not level: 0.6 and 0.8 give sqrt(0.5 * 1.0), about 0.71.
    return std::sqrt(0.5f * (l * l + r * r));
}

#pragma once
// Stereo sound as the mixer made it, with the level measures the sound tests compare.
#include <vector>

struct MixedSound {
    int sampleRate = 0;
    std::vector<float> left;
    std::vector<float> right;

    double seconds() const;
    // Root-mean-square level of one channel (0 left, 1 right) between two times in seconds;
    // the end is clamped to what there is.
    float level(int channel, double from, double to) const;
    // Both channels together: the level a listener hears.
    float heard(double from, double to) const;
};

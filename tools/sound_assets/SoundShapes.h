#pragma once
// The building blocks of the generated sounds: a fixed noise, a one-pole filter, seamless
// loops, envelopes and the final scaling.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sound/SoundFileWriter.h"

namespace sound_assets {

constexpr int rate = 22050;
constexpr float pi = 3.14159265358979f;

// A fixed pseudo-random sequence (xorshift), uniform in -1..1.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t state_;
};

// A one-pole low-pass filter; `amount` 0..1 is how far it follows the input each sample.
struct LowPass {
    float value = 0;
    float operator()(float input, float amount) { return value += (input - value) * amount; }
};

std::size_t framesOf(float seconds);
// `seconds` of sound from a sample function of the frame number, made into a seamless loop by
// cross-fading the quarter second after its end into its start.
std::vector<float> loop(float seconds, const std::function<float(std::size_t)>& sample);
// `seconds` of sound from a sample function of the time.
std::vector<float> shot(float seconds, const std::function<float(float)>& sample);
// 0 before `start`, rising within `attack`, dying away with the time constant `decay`.
float strike(float t, float start, float attack, float decay);
// Scaled so that the loudest sample lies at 0.8: no sample reaches full scale, where a file
// format would clip it.
std::vector<float> normalised(std::vector<float> samples);

struct Asset {
    std::string path;
    platform::sound::SoundFileFormat format;
    std::function<std::vector<float>()> make;
};

}  // namespace sound_assets

#include "sound_assets/GuardSounds.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace sound_assets {

namespace {

// A voice line: a few vowel-like syllables at the speaker's pitch, rising or falling as a
// call or an answer does.
std::vector<float> voice(float pitch, int syllables, float glide, uint32_t seed) {
    Noise noise(seed);
    const float syllable = 0.22f, gap = 0.06f;
    std::size_t frames = framesOf((syllable + gap) * syllables + 0.1f);
    std::vector<float> out(frames);
    float phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / rate;
        int index = static_cast<int>(t / (syllable + gap));
        float within = t - index * (syllable + gap);
        if (index >= syllables || within >= syllable) continue;
        float f = pitch * (1 + glide * t) * (1 + 0.04f * std::sin(2 * pi * 5 * t));
        phase += 2 * pi * f / rate;
        float envelope = std::sin(pi * within / syllable);
        // Two formants of the vowel over the voiced tone, and a breath of noise.
        float formant = 700.0f + 500.0f * std::sin(static_cast<float>(index) * 1.7f + seed % 7);
        out[i] = envelope * (std::sin(phase) + 0.4f * std::sin(phase * 2) +
                             0.25f * std::sin(2 * pi * formant * t) * std::sin(phase) + 0.05f * noise.next());
    }
    return out;
}

// Steel along steel: a bright scrape that rings on (drawing) or ends in a click (putting away).
std::vector<float> blade(bool drawing) {
    Noise noise(drawing ? 0x51D : 0x5EA7);
    LowPass low;
    std::size_t frames = framesOf(0.8f);
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / rate;
        float white = noise.next();
        float scrape = (white - low(white, 0.3f)) * std::exp(-3.0f * t) * std::fmin(1.0f, t * 60.0f);
        float ring = drawing ? 0.3f * std::sin(2 * pi * 2200.0f * t) * std::exp(-2.5f * t) * (t > 0.35f) : 0.0f;
        float click = !drawing && t > 0.6f && t < 0.62f ? white : 0.0f;
        out[i] = scrape + ring + click;
    }
    return out;
}

// A guard's panic: a wavering wail of eight seconds, most of the panic's ten.
std::vector<float> panic() {
    std::size_t frames = framesOf(8.0f);
    std::vector<float> out(frames);
    float phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / rate;
        float f = 330.0f + 120.0f * std::sin(2 * pi * 0.7f * t) + 15.0f * std::sin(2 * pi * 6.0f * t);
        phase += 2 * pi * f / rate;
        out[i] = (0.6f + 0.4f * std::sin(2 * pi * 0.25f * t)) * std::sin(phase) * std::fmin(1.0f, t * 4);
    }
    return out;
}


}  // namespace

std::vector<Asset> guardSounds() {
    using platform::sound::SoundFileFormat;
    // Their voice lines in two voices (the lantern guard and most others speak the first).
    std::vector<Asset> assets;
    const char* const lines[] = {"what_", "heard_", "got_", "body_", "there_", "get_", "nothing_", "wind_"};
    for (int line = 0; line < 8; ++line)
        for (int speaker = 1; speaker <= 2; ++speaker) {
            const float pitch = speaker == 1 ? 130.0f : 175.0f;
            const float glide = line % 2 ? -0.3f : 0.4f;
            assets.push_back({std::string("data/sfx/voices/") + lines[line] + std::to_string(speaker) + ".mp3",
                              SoundFileFormat::Mp3,
                              [=] { return voice(pitch, 2 + line % 3, glide, uint32_t(0x701CE + line * 2 + speaker)); }});
        }
    assets.push_back({"data/sfx/unsheathe.wav", SoundFileFormat::Wav16, [] { return blade(true); }});
    assets.push_back({"data/sfx/sheathe.wav", SoundFileFormat::Wav16, [] { return blade(false); }});
    assets.push_back({"data/sfx/panico.wav", SoundFileFormat::Wav16, panic});
    return assets;
}

}  // namespace sound_assets

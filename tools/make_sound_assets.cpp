// Writes the sounds and music the game plays, as placeholders made from noise and tones: the
// level's ambient loops, the wind, the level music, the title music, the player's sounds
// (sound_assets/PlayerSounds.cpp) and the guards' (sound_assets/GuardSounds.cpp), each in the
// format its file name gives. Deterministic; run in the game's run folder (or given it as the
// argument).
//
// Loops end where they begin: noise is cross-faded over its seam, tones and swells repeat a
// whole number of times, notes die away before the loop comes round.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/sound/SoundFileWriter.h"
#include "sound_assets/GuardSounds.h"
#include "sound_assets/PlayerSounds.h"
#include "sound_assets/SoundShapes.h"

namespace fs = std::filesystem;
using platform::sound::SoundFileFormat;

namespace {

using namespace sound_assets;

// A torch: a low roar with sharp crackles.
std::vector<float> fire() {
    Noise noise(0xF1AE);
    LowPass roar, body;
    float crackle = 0;
    return loop(2.0f, [&](std::size_t) {
        float white = noise.next();
        if (noise.next() > 0.9985f) crackle = 0.4f + 0.5f * std::fabs(noise.next());
        crackle *= 0.994f;
        return 0.9f * roar(body(white, 0.08f), 0.05f) + crackle * white;
    });
}

// Running water: a hiss that swells and murmurs.
std::vector<float> water() {
    Noise noise(0xA9A);
    LowPass low, band;
    return loop(3.0f, [&](std::size_t i) {
        float t = static_cast<float>(i) / rate;
        float white = noise.next();
        float hiss = band(white, 0.35f) - low(white, 0.04f);
        return hiss * (0.35f + 0.15f * std::sin(2 * pi * t / 3.0f * 4) + 0.05f * std::sin(2 * pi * t * 7.3f));
    });
}

// Crickets: two of them chirping at their own pace.
std::vector<float> crickets() {
    std::size_t frames = framesOf(2.0f);
    std::vector<float> out(frames);
    struct Cricket {
        float pitch, period, offset;
    } two[] = {{4400.0f, 0.5f, 0.0f}, {4950.0f, 0.4f, 0.13f}};
    for (std::size_t i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / rate, sum = 0;
        for (const Cricket& c : two) {
            // Three pulses of 15 ms at the start of every period.
            float phase = std::fmod(t + c.period - c.offset, c.period);
            int pulse = static_cast<int>(phase / 0.03f);
            float within = phase - pulse * 0.03f;
            if (pulse < 3 && within < 0.015f) sum += 0.25f * std::sin(2 * pi * c.pitch * t) * std::sin(pi * within / 0.015f);
        }
        out[i] = sum;
    }
    return out;
}

// Wind: low noise whose loudness and brightness rise and fall twice a loop.
std::vector<float> wind() {
    Noise noise(0x3170);
    LowPass gust, rumble;
    const float seconds = 4.0f;
    return loop(seconds, [&](std::size_t i) {
        float t = static_cast<float>(i) / rate;
        float swell = 0.5f + 0.5f * std::sin(2 * pi * t * 2 / seconds);
        float white = noise.next();
        return (0.6f + 0.8f * swell) * rumble(gust(white, 0.02f + 0.05f * swell), 0.1f) * 2.5f;
    });
}

// A plucked note: a few harmonics dying away within the note's length.
float note(float frequency, float t, float length) {
    if (t < 0 || t >= length) return 0;
    float envelope = std::exp(-4.0f * t / length) * std::fmin(1.0f, t * 200.0f) * (1 - t / length);
    return envelope * (std::sin(2 * pi * frequency * t) + 0.4f * std::sin(4 * pi * frequency * t) +
                       0.15f * std::sin(6 * pi * frequency * t));
}

// A tune over a drone: `melody` holds semitones above `root` (or -99 for a rest), one per beat.
// The drone repeats a whole number of times in the loop.
std::vector<float> tune(float root, const std::vector<int>& melody, float beat, float level) {
    std::size_t frames = framesOf(beat * melody.size());
    float seconds = static_cast<float>(frames) / rate;
    float drone = std::round(root / 2 * seconds) / seconds;
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / rate, sum = 0;
        std::size_t index = static_cast<std::size_t>(t / beat);
        if (index < melody.size() && melody[index] > -99)
            sum += 0.5f * note(root * std::pow(2.0f, melody[index] / 12.0f), t - index * beat, beat);
        sum += 0.2f * std::sin(2 * pi * drone * t) * (0.8f + 0.2f * std::sin(2 * pi * t / seconds));
        out[i] = level * sum;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path run = argc > 1 ? fs::path(argv[1]) : fs::current_path();
    const Asset assets[] = {
        // The level's positioned loops.
        {"data/sfx/antorcha.wav", SoundFileFormat::Wav16, fire},
        {"data/sfx/water.ogg", SoundFileFormat::OggVorbis, water},
        {"data/sfx/grillos.wav", SoundFileFormat::Wav16, crickets},
        // The wind every level plays.
        {"data/sfx/wind.wav", SoundFileFormat::Wav16, wind},
        // The village's and the courtyard's music.
        {"data/music/aldea.mp3", SoundFileFormat::Mp3,
         [] { return tune(220.0f, {0, 3, 7, 3, 5, 2, -2, -99, 0, 3, 7, 10, 8, 7, 3, -99}, 0.5f, 0.6f); }},
        {"data/music/patio.wav", SoundFileFormat::Wav16,
         [] { return tune(196.0f, {0, -99, 1, 0, 5, -99, 3, 1, 0, -99, -4, -5}, 0.6f, 0.6f); }},
        // The story's music, played once through: the intro from the player's birth to the
        // goddess's gifts (40 s), and the end music over the last doors and the credits (60 s).
        {"data/music/intro.mp3", SoundFileFormat::Mp3,
         [] {
             return tune(146.8f, {0,  -99, 3, 5, 7, -99, 5, 3, 2, -99, 0, -2, 0, -99, -99, -99,
                                  -5, -99, 0, 3, 2, -99, 0, -2, -4, -99, -5, -4, 0, -99, -99, -99},
                         1.25f, 0.6f);
         }},
        {"data/music/credits.mp3", SoundFileFormat::Mp3,
         [] {
             return tune(174.6f, {0, 4, 7, -99, 9, 7, 4, 2, 0, -99, 2, 4, 5, 4, 2, -99,
                                  -3, 0, 4, -99, 5, 4, 2, 0, -1, -99, 0, 2, 4, -99, -99, -99,
                                  0, 4, 7, -99, 12, 11, 9, 7, 5, -99, 4, 2, 0, -99, -99, -99},
                         1.25f, 0.6f);
         }},
        // The title music.
        {"data/music/dark_fallout.ogg", SoundFileFormat::OggVorbis,
         [] { return tune(110.0f, {0, 7, 3, 2, 0, -2, 0, -99}, 1.0f, 0.7f); }},
    };
    std::vector<Asset> all(std::begin(assets), std::end(assets));
    for (const Asset& asset : playerSounds()) all.push_back(asset);
    for (const Asset& asset : guardSounds()) all.push_back(asset);
    bool ok = true;
    for (const Asset& asset : all) {
        fs::path path = run / asset.path;
        fs::create_directories(path.parent_path());
        if (!platform::sound::writeSoundFile(path.string(), asset.format, rate, 1, normalised(asset.make()))) {
            std::fprintf(stderr, "could not write %s\n", path.string().c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

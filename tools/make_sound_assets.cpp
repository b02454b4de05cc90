// Writes the sounds and music the game plays, as placeholders made from noise and tones: the
// level's ambient loops, the wind, the level music and the title music, the guards' voices and
// sounds and the kills' sounds, each in the format its file name gives. Deterministic; run in the game's run folder (or given it as the argument).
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

namespace fs = std::filesystem;
using platform::sound::SoundFileFormat;

namespace {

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

std::size_t framesOf(float seconds) { return static_cast<std::size_t>(seconds * rate); }

// `seconds` of sound from a sample function of the frame number, made into a seamless loop by
// cross-fading the quarter second after its end into its start.
std::vector<float> loop(float seconds, const std::function<float(std::size_t)>& sample) {
    std::size_t frames = framesOf(seconds), fade = framesOf(0.25f);
    std::vector<float> made(frames + fade);
    for (std::size_t i = 0; i < made.size(); ++i) made[i] = sample(i);
    for (std::size_t i = 0; i < fade; ++i) {
        float in = static_cast<float>(i) / fade;
        made[i] = made[i] * in + made[frames + i] * (1 - in);
    }
    made.resize(frames);
    return made;
}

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

// Scaled so that the loudest sample lies at 0.8: no sample reaches full scale, where a file
// format would clip it.
std::vector<float> normalised(std::vector<float> samples) {
    float peak = 0;
    for (float s : samples) peak = std::fmax(peak, std::fabs(s));
    if (peak > 0)
        for (float& s : samples) s *= 0.8f / peak;
    return samples;
}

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

// A kill: a swish, a blow and a low thud; `variant` moves the timing and the pitch.
std::vector<float> kill(int variant) {
    Noise noise(0xC0DE + variant);
    LowPass swish, body;
    std::size_t frames = framesOf(1.2f + 0.1f * variant);
    std::vector<float> out(frames);
    const float blow = 0.35f + 0.05f * variant;
    for (std::size_t i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / rate;
        float white = noise.next();
        float air = swish(white, 0.2f) * std::exp(-std::pow((t - blow * 0.6f) / 0.08f, 2.0f));
        float hit = t > blow ? body(white, 0.05f) * 4.0f * std::exp(-8.0f * (t - blow)) : 0.0f;
        float thud = t > blow ? std::sin(2 * pi * (70.0f + 8.0f * variant) * (t - blow)) * std::exp(-5.0f * (t - blow)) : 0.0f;
        out[i] = air + hit + thud;
    }
    return out;
}

// A body drawn into the shadows: a falling, swirling hush.
std::vector<float> absorb() {
    Noise noise(0xAB50);
    LowPass low;
    std::size_t frames = framesOf(5.0f);
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / rate;
        float hush = low(noise.next(), 0.03f + 0.02f * std::sin(2 * pi * 1.5f * t));
        float tone = std::sin(2 * pi * (180.0f - 20.0f * t) * t);
        out[i] = (hush * 3.0f + 0.3f * tone) * std::fmin(1.0f, t * 2) * std::fmin(1.0f, (5.0f - t) * 2);
    }
    return out;
}

struct Asset {
    std::string path;
    SoundFileFormat format;
    std::function<std::vector<float>()> make;
};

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
        // The title music.
        {"data/music/dark_fallout.ogg", SoundFileFormat::OggVorbis,
         [] { return tune(110.0f, {0, 7, 3, 2, 0, -2, 0, -99}, 1.0f, 0.7f); }},
    };
    // The guards: their voice lines in two voices (the lantern guard and most others speak the
    // first), the sword and the panic; the kills; a body sinking into the shadows.
    std::vector<Asset> guardAssets;
    const char* const lines[] = {"what_", "heard_", "got_", "body_", "there_", "get_", "nothing_", "wind_"};
    for (int line = 0; line < 8; ++line)
        for (int speaker = 1; speaker <= 2; ++speaker) {
            const float pitch = speaker == 1 ? 130.0f : 175.0f;
            const float glide = line % 2 ? -0.3f : 0.4f;
            guardAssets.push_back({std::string("data/sfx/voices/") + lines[line] + std::to_string(speaker) + ".mp3",
                                   SoundFileFormat::Mp3,
                                   [=] { return voice(pitch, 2 + line % 3, glide, uint32_t(0x701CE + line * 2 + speaker)); }});
        }
    guardAssets.push_back({"data/sfx/unsheathe.wav", SoundFileFormat::Wav16, [] { return blade(true); }});
    guardAssets.push_back({"data/sfx/sheathe.wav", SoundFileFormat::Wav16, [] { return blade(false); }});
    guardAssets.push_back({"data/sfx/panico.wav", SoundFileFormat::Wav16, panic});
    const char* const kills[] = {"kill", "kill2", "kill3", "kill_shadow", "kill_shadow2", "kill_air", "kill_blend", "kill_panic"};
    for (int i = 0; i < 8; ++i)
        guardAssets.push_back({std::string("data/sfx/") + kills[i] + ".ogg", SoundFileFormat::OggVorbis, [i] { return kill(i); }});
    guardAssets.push_back({"data/sfx/absorb.ogg", SoundFileFormat::OggVorbis, absorb});

    bool ok = true;
    std::vector<const Asset*> all;
    for (const Asset& asset : assets) all.push_back(&asset);
    for (const Asset& asset : guardAssets) all.push_back(&asset);
    for (const Asset* asset : all) {
        fs::path path = run / asset->path;
        fs::create_directories(path.parent_path());
        if (!platform::sound::writeSoundFile(path.string(), asset->format, rate, 1, normalised(asset->make()))) {
            std::fprintf(stderr, "could not write %s\n", path.string().c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

// Writes the story's sounds: the goddess's voice lines, each about as long as its subtitle stays
// on screen, and the sounds around her and the player's crow: her bird flying to its place, the
// torches she puts out, the cemetery's and the village's doors, the summoned crow's whoosh and
// wing beats, and the sinking of a dead body. Placeholders: the voice is a run of sung vowels in
// words and phrases, the effects are shaped noise and tones. Deterministic; run in the game's
// run folder (or given it as the argument).
#include <algorithm>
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

std::size_t framesOf(float seconds) { return static_cast<std::size_t>(seconds * rate); }

// A fixed pseudo-random sequence (xorshift), uniform in -1..1, or 0..1 through `unit`.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }
    float unit() { return 0.5f * (next() + 1.0f); }

private:
    uint32_t state_;
};

// A one-pole low-pass filter; `amount` 0..1 is how far it follows the input each sample.
struct LowPass {
    float value = 0;
    float operator()(float input, float amount) { return value += (input - value) * amount; }
};

// Adds `sample(t)` for t from 0 to `seconds` into `out` from `at` seconds on (cut at its end).
void addAt(std::vector<float>& out, float at, float seconds, const std::function<float(float)>& sample) {
    const std::size_t start = framesOf(at), frames = framesOf(seconds);
    for (std::size_t i = 0; i < frames && start + i < out.size(); ++i) out[start + i] += sample(float(i) / rate);
}

// Scaled so that the loudest sample lies at 0.8, short of where a file format would clip.
std::vector<float> normalised(std::vector<float> samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    if (peak > 0)
        for (float& s : samples) s *= 0.8f / peak;
    return samples;
}

// ---------------------------------------------------------------------------------------------
// The goddess's voice.

struct Vowel {
    float f1, f2, f3;  // formant frequencies, Hz
};
const Vowel vowels[] = {{800, 1200, 2800}, {500, 1900, 2700}, {320, 2400, 3000}, {520, 920, 2600}, {360, 800, 2600}};

// How loud a harmonic at `frequency` comes out of the vowel's three resonances.
float formantGain(const Vowel& vowel, float frequency) {
    auto peak = [frequency](float centre, float width) {
        const float d = (frequency - centre) / width;
        return 1.0f / (1.0f + d * d);
    };
    return peak(vowel.f1, 90) + 0.6f * peak(vowel.f2, 120) + 0.3f * peak(vowel.f3, 180) + 0.02f;
}

// One syllable: a vowel sung from `pitch` Hz, sinking a little, with a slight vibrato; it
// swells in and dies away, opened by a breath of noise when it starts with a consonant.
void syllable(std::vector<float>& out, float at, float seconds, float pitch, const Vowel& vowel, bool consonant,
              Noise& noise) {
    std::vector<float> gains;
    float power = 0;
    for (int k = 1; k * pitch < 4000; ++k) {
        gains.push_back(formantGain(vowel, k * pitch));
        power += gains.back() * gains.back();
    }
    for (float& gain : gains) gain /= std::sqrt(power);  // every vowel as loud as the others
    float phase = 0;
    LowPass body;
    addAt(out, at, seconds, [&](float t) {
        const float u = t / seconds;
        phase += 2 * pi * pitch * (1 - 0.05f * u) * (1 + 0.012f * std::sin(2 * pi * 5.5f * t)) / rate;
        float sum = 0;
        for (std::size_t k = 0; k < gains.size(); ++k) sum += gains[k] * std::sin((k + 1) * phase);
        const float envelope = std::min(1.0f, t / 0.03f) * std::min(1.0f, (seconds - t) / 0.06f) * (0.7f + 0.3f * std::sin(pi * u));
        float breath = 0;
        if (consonant && t < 0.05f) {
            const float white = noise.next();
            breath = 1.5f * (white - body(white, 0.3f)) * (1 - t / 0.05f);
        }
        return 0.5f * envelope * sum + breath;
    });
}

// A line of `seconds`: words of one to three syllables in phrases of three to five words, the
// pitch falling through each phrase, a short silence at either end. The seed makes each line
// its own.
std::vector<float> voice(float seconds, uint32_t seed) {
    std::vector<float> out(framesOf(seconds));
    Noise noise(seed * 2654435761u + 0x9E3779B9u);  // near seeds, far-apart sequences
    const float end = seconds - 0.15f;
    float t = 0.1f, pitch = 0;
    int wordsLeft = 0;
    for (;;) {
        if (wordsLeft == 0) {
            wordsLeft = 3 + int(noise.unit() * 2.99f);
            pitch = 205 + 25 * noise.unit();
        }
        const int syllables = 1 + int(noise.unit() * 2.99f);
        for (int s = 0; s < syllables; ++s) {
            // The last syllable takes what room is left, so a short line is spoken to its end.
            const float length = std::min(0.13f + 0.12f * noise.unit(), end - t);
            if (length < 0.1f) return out;
            const Vowel& vowel = vowels[int(noise.unit() * 4.99f)];
            syllable(out, t, length, pitch, vowel, noise.unit() > 0.4f, noise);
            t += length + 0.015f;
            pitch *= 0.985f;
        }
        t += 0.04f + 0.06f * noise.unit();
        if (--wordsLeft == 0) t += 0.2f;
    }
}

// ---------------------------------------------------------------------------------------------
// Birds.

// A crow's caw: a harsh, falling cry of many harmonics, roughened by noise.
void caw(std::vector<float>& out, float at, Noise& noise) {
    const Vowel throat{900, 1400, 2600};
    const float seconds = 0.32f;
    float phase = 0;
    LowPass rough;
    addAt(out, at, seconds, [&](float t) {
        const float u = t / seconds;
        const float pitch = 520 - 120 * u;
        phase += 2 * pi * pitch / rate;
        float sum = 0;
        for (int k = 1; k <= 10; ++k) sum += formantGain(throat, k * pitch) * std::sin(k * phase);
        const float grain = 0.7f + 0.6f * rough(noise.next(), 0.2f);
        return 0.3f * std::pow(std::sin(pi * u), 0.7f) * sum * grain;
    });
}

// A wing beat: a soft thump of low noise.
void wingBeat(std::vector<float>& out, float at, float strength, Noise& noise) {
    const float seconds = 0.14f;
    LowPass low;
    addAt(out, at, seconds, [&](float t) {
        const float u = t / seconds;
        const float shape = u < 0.3f ? u / 0.3f : (1 - u) / 0.7f;
        return strength * shape * shape * 3.0f * low(noise.next(), 0.08f);
    });
}

// The goddess's bird flying to its place (the length of its "reborn" flight, 5 s): wing beats
// every 0.4 s that die away as it lands, and two caws.
std::vector<float> goddessCrowFlight() {
    std::vector<float> out(framesOf(5.0f));
    Noise noise(0xD105A);
    for (float at = 0; at < 4.6f; at += 0.4f) wingBeat(out, at, at < 4.2f ? 1.0f : 0.4f, noise);
    caw(out, 0.4f, noise);
    caw(out, 2.9f, noise);
    return out;
}

// The summoned crow's flight, a seamless loop of three wing beats at the pace of its "fly"
// cycle (0.66 s) over a breath of air: the quarter second after its end is cross-faded into
// its start.
std::vector<float> crowLoop() {
    const float beat = 0.66f, seconds = 3 * beat, fade = 0.25f;
    std::vector<float> out(framesOf(seconds + fade));
    Noise noise(0xC20);
    LowPass air;
    for (float& s : out) s = 0.08f * air(noise.next(), 0.05f);
    for (int i = 0; i < 4; ++i) wingBeat(out, i * beat, 1.0f, noise);
    const std::size_t frames = framesOf(seconds), overlap = framesOf(fade);
    for (std::size_t i = 0; i < overlap; ++i) {
        const float in = float(i) / overlap;
        out[i] = out[i] * in + out[frames + i] * (1 - in);
    }
    out.resize(frames);
    return out;
}

// A whoosh: noise that brightens and darkens again as it swells and fades.
std::vector<float> whoosh() {
    const float seconds = 0.8f;
    std::vector<float> out(framesOf(seconds));
    Noise noise(0x3005);
    LowPass sweep;
    addAt(out, 0, seconds, [&](float t) {
        const float bell = std::sin(pi * t / seconds);
        return bell * bell * sweep(noise.next(), 0.02f + 0.4f * bell * bell);
    });
    return out;
}

// ---------------------------------------------------------------------------------------------
// Torches, doors and bodies.

// Torches put out (1.5 s): a low whump and a hiss that dies away.
std::vector<float> torchPutOut() {
    const float seconds = 1.5f;
    std::vector<float> out(framesOf(seconds));
    Noise noise(0xA9A6A);
    LowPass low, thump;
    addAt(out, 0, seconds, [&](float t) {
        const float white = noise.next();
        const float hiss = (white - low(white, 0.1f)) * std::min(1.0f, t / 0.02f) * std::exp(-3.0f * t);
        const float whump = t < 0.25f ? 4.0f * thump(white, 0.03f) * (1 - t / 0.25f) : 0;
        return 0.6f * hiss + whump;
    });
    return out;
}

// A heavy door opening (the 3 s of its "open" animation): the handle's click, the hinge's
// creak as stick-slip pulses ringing a wooden resonance, and the thud of the leaf at its stop.
std::vector<float> doorOpening() {
    const float seconds = 3.0f;
    std::vector<float> out(framesOf(seconds));
    Noise noise(0xD002);
    addAt(out, 0.1f, 0.02f, [](float t) { return 0.5f * std::sin(2 * pi * 2000 * t) * std::exp(-300 * t); });
    // The creak: a resonator at 650 Hz struck by a pulse train whose rate wavers.
    const float w = 2 * pi * 650 / rate, r = 0.995f;
    float y1 = 0, y2 = 0, next = 0;
    addAt(out, 0.3f, 2.4f, [&](float t) {
        float strike = 0;
        if (t >= next) {
            strike = 1;
            const float pulseRate = 55 + 35 * std::sin(2 * pi * 0.7f * t) + 10 * noise.next();
            next = t + 1 / pulseRate;
        }
        const float y = 0.05f * strike + 2 * r * std::cos(w) * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        return y * std::min(1.0f, t / 0.2f) * std::min(1.0f, (2.4f - t) / 0.3f);
    });
    LowPass low;
    addAt(out, 2.75f, 0.25f, [&](float t) {
        return std::exp(-18 * t) * (0.8f * std::sin(2 * pi * 70 * t) + 2.0f * low(noise.next(), 0.05f));
    });
    return out;
}

// A body sinking into a shadow (the 5 s of the sinking): a dark rumble with bubbles rising
// through it, ever fewer, fading at the end.
std::vector<float> bodySinking() {
    const float seconds = 5.0f;
    std::vector<float> out(framesOf(seconds));
    Noise noise(0xAB50);
    LowPass rumble, deep;
    addAt(out, 0, seconds, [&](float t) {
        const float envelope = std::min(1.0f, t / 0.3f) * std::min(1.0f, (seconds - t) / 1.0f);
        return envelope * 3.0f * deep(rumble(noise.next(), 0.03f), 0.1f);
    });
    for (float at = 0.1f; at < seconds - 0.3f; at += 0.08f + 0.5f * (at / seconds) * (0.5f + noise.unit())) {
        const float low = 180 + 80 * noise.unit();
        addAt(out, at, 0.05f, [low](float t) {
            const float chirp = low + (low * 2) * (t / 0.05f);
            return 0.25f * std::sin(2 * pi * chirp * t) * std::exp(-60 * t);
        });
    }
    return out;
}

struct Asset {
    std::string path;
    SoundFileFormat format;
    std::function<std::vector<float>()> make;
};

// The goddess's lines under data/sfx/voices/goddess/, with the seconds each subtitle shows;
// a line whose subtitle stays until it is cleared lasts as long as its step waits.
struct VoiceLine {
    const char* file;
    float seconds;
};
const VoiceLine voiceLines[] = {
    {"1_come_EDITED.ogg", 3},           {"2_rencarnated_EDITED.ogg", 9}, {"3_you can now control_EDITED.ogg", 6},
    {"4_your power will_EDITED.ogg", 10}, {"5_sometimes_EDITED.ogg", 7},  {"6_one guard_EDITED.ogg", 5},
    {"7_hide the_EDITED.ogg", 3},       {"10_i give_EDITED.ogg", 1},     {"10_2_this_village_EDITED.ogg", 9},
    {"13_the last_EDITED.ogg", 1},      {"14_this is just_EDITED.ogg", 7}, {"15_ill be waiting_EDITED.ogg", 3},
};

}  // namespace

int main(int argc, char** argv) {
    const fs::path run = argc > 1 ? fs::path(argv[1]) : fs::current_path();
    std::vector<Asset> assets = {
        {"data/sfx/ravendiosa.ogg", SoundFileFormat::OggVorbis, goddessCrowFlight},
        {"data/sfx/apagar_antorcha.ogg", SoundFileFormat::OggVorbis, torchPutOut},
        {"data/sfx/open_door.ogg", SoundFileFormat::OggVorbis, doorOpening},
        {"data/sfx/whoosh1.ogg", SoundFileFormat::OggVorbis, whoosh},
        {"data/sfx/ravenloop.wav", SoundFileFormat::Wav16, crowLoop},
        {"data/sfx/absorb.ogg", SoundFileFormat::OggVorbis, bodySinking},
    };
    uint32_t seed = 0x60DD;
    for (const VoiceLine& line : voiceLines) {
        const float seconds = line.seconds;
        const uint32_t own = seed++;
        assets.push_back({std::string("data/sfx/voices/goddess/") + line.file, SoundFileFormat::OggVorbis,
                          [seconds, own] { return voice(seconds, own); }});
    }
    bool ok = true;
    for (const Asset& asset : assets) {
        const fs::path path = run / asset.path;
        fs::create_directories(path.parent_path());
        if (!platform::sound::writeSoundFile(path.string(), asset.format, rate, 1, normalised(asset.make()))) {
            std::fprintf(stderr, "make_story_sounds: could not write %s\n", path.string().c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

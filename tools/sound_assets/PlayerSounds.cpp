#include "sound_assets/PlayerSounds.h"

#include <cmath>
#include <string>

namespace sound_assets {
namespace {

using platform::sound::SoundFileFormat;

// How a ground sounds under a foot: the noise's brightness and loudness, a knock of its own
// (0 Hz for none), grit that crackles, and how quickly a step dies away.
struct Ground {
    const char* name;
    float brightness, noise, knock, knockLevel, grit, decay;
};
const Ground grounds[] = {
    {"grass", 0.06f, 1.0f, 0.0f, 0.0f, 0.0f, 0.09f},     {"gravel", 0.6f, 0.8f, 0.0f, 0.0f, 0.9f, 0.07f},
    {"outside", 0.12f, 0.8f, 85.0f, 0.7f, 0.1f, 0.05f},  {"stone", 0.5f, 0.35f, 1600.0f, 0.6f, 0.0f, 0.025f},
    {"wood", 0.25f, 0.3f, 210.0f, 0.9f, 0.0f, 0.08f},    {"picon", 0.4f, 0.7f, 0.0f, 0.0f, 0.6f, 0.1f},
};

// Two steps a loop: a walk takes a second for them, a run two thirds of one. Each step dies
// away before the next, so the loop closes on silence.
std::vector<float> footsteps(const Ground& ground, bool running, uint32_t seed) {
    const float period = running ? 0.33f : 0.5f;
    Noise noise(seed);
    LowPass body;
    float crackle = 0;
    return shot(2 * period, [&](float t) {
        const float step = strike(t, 0.01f, 0.008f, ground.decay) + strike(t, 0.01f + period, 0.008f, ground.decay);
        const float white = noise.next();
        if (noise.next() > 1.0f - 0.02f * ground.grit) crackle = 0.6f * std::fabs(noise.next());
        crackle *= 0.97f;
        float sample = ground.noise * body(white, ground.brightness) + crackle * white * ground.grit;
        if (ground.knock > 0) sample += ground.knockLevel * std::sin(2 * pi * ground.knock * t);
        return sample * step * (running ? 1.2f : 1.0f);
    });
}

// A tone gliding from one pitch to another over the length, with a few harmonics.
float glide(float t, float length, float from, float to, float& phase) {
    const float frequency = from + (to - from) * std::fmin(1.0f, t / length);
    phase += 2 * pi * frequency / rate;
    return std::sin(phase) + 0.3f * std::sin(2 * phase) + 0.1f * std::sin(3 * phase);
}

// The recharge: a long swell of breath and a tone rising through it.
std::vector<float> recharge() {
    Noise noise(0x5EC4);
    LowPass air;
    float phase = 0;
    return shot(4.5f, [&](float t) {
        const float swell = std::sin(pi * t / 4.5f);
        return swell * (0.5f * air(noise.next(), 0.05f + 0.1f * t / 4.5f) + 0.4f * glide(t, 4.5f, 180, 540, phase));
    });
}

// The special vision: a trembling open chord.
std::vector<float> specialVision() {
    return shot(2.5f, [](float t) {
        const float tremble = 0.7f + 0.3f * std::sin(2 * pi * 6 * t);
        const float envelope = std::fmin(1.0f, t * 8) * std::fmin(1.0f, (2.5f - t) * 2);
        return envelope * tremble *
               (std::sin(2 * pi * 660 * t) + 0.7f * std::sin(2 * pi * 990 * t) + 0.4f * std::sin(2 * pi * 1320 * t));
    });
}

// The decoy: three rising whistles.
std::vector<float> decoy() {
    float phase = 0;
    return shot(1.0f, [&](float t) {
        const float within = std::fmod(t, 0.3f);
        const float envelope = t < 0.9f ? std::sin(pi * within / 0.3f) : 0.0f;
        phase += 2 * pi * (1800 + 2000 * within) / rate;
        return envelope * std::sin(phase);
    });
}

// The shadow being made: a dark hum that breathes, looping.
std::vector<float> shadowHum() {
    Noise noise(0xC2EA);
    LowPass breath;
    return loop(2.0f, [&](std::size_t i) {
        const float t = static_cast<float>(i) / rate;
        const float swell = 0.75f + 0.25f * std::sin(2 * pi * t / 2.0f);
        return swell * (0.6f * std::sin(2 * pi * 110 * t) + 0.3f * std::sin(2 * pi * 165 * t) +
                        0.4f * breath(noise.next(), 0.03f));
    });
}

// The shadow let go: a falling tone.
std::vector<float> shadowTail() {
    float phase = 0;
    return shot(0.8f, [&](float t) { return std::exp(-3 * t) * glide(t, 0.8f, 330, 110, phase); });
}

// A spell that cannot be cast: a short dull buzz.
std::vector<float> spellFail() {
    return shot(0.4f, [](float t) {
        const float square = std::sin(2 * pi * 140 * t) > 0 ? 1.0f : -1.0f;
        return std::exp(-6 * t) * (0.6f * square + 0.4f * std::sin(2 * pi * 70 * t));
    });
}

// The teleport: a swoosh whose band sweeps up.
std::vector<float> teleport() {
    Noise noise(0x7E1E);
    LowPass low, high;
    return shot(0.9f, [&](float t) {
        const float white = noise.next();
        const float sweep = 0.02f + 0.5f * t / 0.9f;
        return std::sin(pi * t / 0.9f) * (high(white, sweep) - low(white, sweep * 0.3f));
    });
}

// A guard's death cry: a groan whose pitch the variant sets, with a tremble and breath.
std::vector<float> deathCry(int variant) {
    Noise noise(0xDEAD + variant);
    LowPass breath;
    float phase = 0;
    const float pitch = 120.0f + 14.0f * variant;
    return shot(1.2f, [&](float t) {
        const float vibrato = 1.0f + 0.03f * std::sin(2 * pi * 5 * t);
        const float envelope = std::fmin(1.0f, t * 20) * std::exp(-2.2f * t);
        return envelope * (glide(t, 1.2f, pitch * vibrato, pitch * 0.7f * vibrato, phase) +
                           0.5f * breath(noise.next(), 0.2f));
    });
}

// A silent kill: the grab, the blow at the second second and the body going down.
std::vector<float> killSound(int variant) {
    Noise noise(0x4111 + variant);
    LowPass thud, slash;
    const float blow = 1.9f + 0.1f * (variant % 3);
    return shot(4.0f, [&](float t) {
        const float white = noise.next();
        const float grab = strike(t, 0.4f, 0.01f, 0.1f) * 0.3f * thud(white, 0.05f);
        const float cut = strike(t, blow, 0.03f, 0.08f + 0.02f * variant) * slash(white, 0.35f);
        const float fall = strike(t, 3.0f, 0.01f, 0.15f) * (thud(white, 0.03f) + 0.5f * std::sin(2 * pi * 60 * t));
        return grab + cut + fall;
    });
}

}  // namespace

std::vector<Asset> playerSounds() {
    std::vector<Asset> assets;
    // The footsteps: stone is an Ogg Vorbis file, the other grounds are wave files.
    uint32_t seed = 0x57E9;
    for (const Ground& ground : grounds)
        for (bool running : {false, true}) {
            const bool stone = std::string(ground.name) == "stone";
            const std::string path =
                std::string("data/sfx/") + ground.name + (running ? "_run" : "_walk") + (stone ? ".ogg" : ".wav");
            const Ground* g = &ground;
            const uint32_t s = seed++;
            assets.push_back({path, stone ? SoundFileFormat::OggVorbis : SoundFileFormat::Wav16,
                              [g, running, s] { return footsteps(*g, running, s); }});
        }
    // The powers.
    assets.push_back({"data/sfx/recargar_shadow.ogg", SoundFileFormat::OggVorbis, recharge});
    assets.push_back({"data/sfx/specialvision1.wav", SoundFileFormat::Wav16, specialVision});
    assets.push_back({"data/sfx/decoy.ogg", SoundFileFormat::OggVorbis, decoy});
    assets.push_back({"data/sfx/s1crea.ogg", SoundFileFormat::OggVorbis, shadowHum});
    assets.push_back({"data/sfx/s1cola.ogg", SoundFileFormat::OggVorbis, shadowTail});
    assets.push_back({"data/sfx/spell_fail.ogg", SoundFileFormat::OggVorbis, spellFail});
    assets.push_back({"data/sfx/teleport.wav", SoundFileFormat::Wav16, teleport});
    // The death cries, "9_death_1" to "9_death_9".
    for (int n = 1; n <= 9; ++n) {
        assets.push_back({"data/sfx/9_death_" + std::to_string(n) + ".mp3", SoundFileFormat::Mp3, [n] { return deathCry(n); }});
    }
    // The kills, one for each kill of the kill cameras.
    int variant = 0;
    for (const char* kill : {"kill", "kill2", "kill3", "kill_shadow", "kill_shadow2", "kill_air", "kill_blend", "kill_panic"}) {
        const int v = variant++;
        assets.push_back({std::string("data/sfx/") + kill + ".ogg", SoundFileFormat::OggVorbis, [v] { return killSound(v); }});
    }
    return assets;
}

}  // namespace sound_assets

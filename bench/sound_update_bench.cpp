// One SoundSystem::update with sixty channels playing (58 looping 3D effects, some of them
// fading, and two music streams), timed against the 1/60 s fixed step. Each update follows a
// real step of 1/60 s, so it has a step's worth of streaming (and, on the silent output, of
// mixing) to do. Without a sound device (ALSOFT_DRIVERS=null, the default here) the mixing
// runs inside the update; with a device OpenAL mixes on its own thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/sound/SoundSystem.h"
#include "platform/sound/SoundFileWriter.h"

namespace {

constexpr double stepSeconds = 1.0 / 60.0;

std::vector<float> tone(float seconds, float frequency, int channels) {
    std::vector<float> samples;
    int frames = static_cast<int>(seconds * 44100);
    for (int i = 0; i < frames; ++i) {
        float v = 0.3f * std::sin(6.2831853f * frequency * i / 44100.0f);
        for (int c = 0; c < channels; ++c) samples.push_back(v);
    }
    return samples;
}

void soundUpdateWithSixtyChannels(benchmark::State& state) {
    namespace snd = platform::sound;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "duskwend-sound-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    for (int i = 0; i < 8; ++i) {
        snd::writeSoundFile("effect" + std::to_string(i) + ".wav", snd::SoundFileFormat::Wav16,
                            44100, 1, tone(1.5f + 0.25f * i, 200.0f + 50.0f * i, 1));
    }
    snd::writeSoundFile("music.ogg", snd::SoundFileFormat::OggVorbis, 44100, 2, tone(20.0f, 220.0f, 2));
    snd::writeSoundFile("wind.mp3", snd::SoundFileFormat::Mp3, 44100, 2, tone(20.0f, 110.0f, 2));

    SoundSystem& sound = SoundSystem::getInstance();
    sound.setListener(btVector3(0, 1, 0), btVector3(0, 0, 0), btVector3(0, 0, -1), btVector3(0, 1, 0));
    btVector3 still(0, 0, 0);
    for (int i = 0; i < 58; ++i) {
        btVector3 where(static_cast<float>(i % 10) - 5.0f, 0.0f, -static_cast<float>(i / 10) - 1.0f);
        SoundInstance* record = sound.play3D("effect_" + std::to_string(i),
                                             "effect" + std::to_string(i % 8) + ".wav", "", &where,
                                             &still, true, 0.0f, 1.0f, i % 2 ? 1.0f : -1.0f, 60.0f);
        record->fadeSpeed = 0.05f;  // still fading in throughout the run
    }
    sound.playMusic("music", "music.ogg", "music", 0.0f, 1.0f, true);
    sound.playMusic("wind", "wind.mp3", "wind", 0.0f, 0.15f, true);

    double busy = 0.0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::duration<double>(stepSeconds));
        auto start = std::chrono::steady_clock::now();
        sound.update(static_cast<float>(stepSeconds));
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        busy += seconds;
    }
    state.counters["percent_of_step"] = 100.0 * busy / state.iterations() / stepSeconds;
    state.counters["library_cpu_percent"] = sound.getCpuUsage();
    sound.release();
}

}  // namespace

BENCHMARK(soundUpdateWithSixtyChannels)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 0);  // a device chosen outside is kept
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

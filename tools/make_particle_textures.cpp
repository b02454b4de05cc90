// Writes the particle textures under data/textures/hardcoded/particles/: soft round sprites in
// the colours of each effect, the shadow wisps as an atlas of 8 frames side by side and the
// blood drops as one of 4. Placeholder looks; the names and frame counts are what the effects
// rely on. Deterministic; run in the game's run folder (or pass it).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/gfx/DdsImage.h"

namespace fs = std::filesystem;
namespace gfx = platform::gfx;

namespace {

constexpr unsigned frameSize = 32;

uint32_t argb(float r, float g, float b, float a) {
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// One frame: a round spot whose alpha falls from the centre, shaped by the frame number (the
// wisps lean and thin out from frame to frame so an atlas does not repeat itself).
void paintFrame(std::vector<uint32_t>& pixels, unsigned width, unsigned frame, float r, float g, float b,
                float hardness, bool wisp) {
    for (unsigned y = 0; y < frameSize; ++y)
        for (unsigned x = 0; x < frameSize; ++x) {
            float u = (x + 0.5f) / frameSize * 2 - 1, v = (y + 0.5f) / frameSize * 2 - 1;
            if (wisp) {
                const float lean = 0.15f * std::sin(float(frame) * 0.8f);
                u += lean * v;
                v *= 1.0f + 0.08f * float(frame % 4);
            }
            const float d = std::sqrt(u * u + v * v);
            const float alpha = std::pow(std::clamp(1.0f - d, 0.0f, 1.0f), hardness);
            pixels[size_t(y) * width + frame * frameSize + x] = argb(r, g, b, alpha);
        }
}

bool writeSprite(const fs::path& folder, const char* name, unsigned frames, float r, float g, float b,
                 float hardness, bool wisp = false) {
    gfx::DdsImage image;
    image.width = frameSize * frames;
    image.height = frameSize;
    image.faces = 1;
    image.levels = 1;
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    for (unsigned frame = 0; frame < frames; ++frame) paintFrame(pixels, image.width, frame, r, g, b, hardness, wisp);
    image.pixels.push_back(std::move(pixels));
    const std::vector<unsigned char> bytes = gfx::encodeDds(image);
    fs::create_directories(folder);
    std::ofstream file(folder / (std::string(name) + ".dds"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path run = argc > 1 ? fs::path(argv[1]) : fs::current_path();
    const fs::path folder = run / "data" / "textures" / "hardcoded" / "particles";
    bool ok = true;
    ok = writeSprite(folder, "fire", 1, 1.0f, 0.9f, 0.6f, 1.5f) && ok;
    ok = writeSprite(folder, "firefly", 1, 1.0f, 1.0f, 0.8f, 3.0f) && ok;
    ok = writeSprite(folder, "fog", 1, 1.0f, 1.0f, 1.0f, 1.0f) && ok;
    ok = writeSprite(folder, "bell", 1, 1.0f, 1.0f, 1.0f, 0.5f) && ok;
    ok = writeSprite(folder, "magic_shadow", 8, 1.0f, 1.0f, 1.0f, 1.2f, true) && ok;
    ok = writeSprite(folder, "petalo", 1, 1.0f, 1.0f, 1.0f, 0.3f) && ok;
    ok = writeSprite(folder, "blood_2", 4, 1.0f, 1.0f, 1.0f, 0.6f, true) && ok;
    ok = writeSprite(folder, "smoke_fire", 1, 0.5f, 0.5f, 0.5f, 1.0f) && ok;
    ok = writeSprite(folder, "pointlight", 1, 1.0f, 1.0f, 1.0f, 2.0f) && ok;
    if (!ok) std::fprintf(stderr, "make_particle_textures: cannot write under %s\n", folder.string().c_str());
    return ok ? 0 : 1;
}

// Writes the graphics assets the game makes rather than ships: the sky cube map, the textured
// screen quad mesh and the small built-in textures. Deterministic; run in the game's run folder.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/MeshFormat.h"
#include "platform/gfx/DdsImage.h"

namespace fs = std::filesystem;
namespace gfx = platform::gfx;

namespace {

bool writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

uint32_t argb(float r, float g, float b, float a = 1.0f) {
    auto byte = [](float v) { return uint32_t(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f + 0.5f); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// A night sky: dark blue overhead, a lighter band at the horizon, darker ground; one face per
// direction of the cube, each with its mip chain.
gfx::DdsImage skybox(unsigned size) {
    gfx::DdsImage image;
    image.width = image.height = size;
    image.faces = 6;
    image.cube = true;
    image.levels = 1;
    for (unsigned s = size; s > 1; s >>= 1) ++image.levels;
    for (int face = 0; face < 6; ++face)
        for (unsigned level = 0; level < image.levels; ++level) {
            unsigned n = image.levelWidth(level);
            std::vector<uint32_t> pixels(size_t(n) * n);
            for (unsigned y = 0; y < n; ++y)
                for (unsigned x = 0; x < n; ++x) {
                    float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
                    // The direction's height: +Y is face 2, -Y face 3; the side faces run top to bottom.
                    float up = face == 2 ? 1.0f : face == 3 ? -1.0f : -v / std::sqrt(1 + u * u + v * v);
                    float glow = std::exp(-std::fabs(up) * 6.0f);
                    float r = 0.03f + 0.10f * glow, g = 0.05f + 0.14f * glow, b = 0.12f + 0.20f * glow;
                    if (up < 0) { r *= 0.5f; g *= 0.5f; b *= 0.5f; }
                    pixels[size_t(y) * n + x] = argb(r, g, b);
                }
            image.pixels.push_back(std::move(pixels));
        }
    return image;
}

gfx::DdsImage flat(unsigned w, unsigned h, uint32_t (*shade)(unsigned, unsigned, unsigned, unsigned)) {
    gfx::DdsImage image;
    image.width = w;
    image.height = h;
    image.faces = 1;
    image.levels = 1;
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) pixels[size_t(y) * w + x] = shade(x, y, w, h);
    image.pixels.push_back(std::move(pixels));
    return image;
}

// A unit quad centred on the origin in the xy plane, texture origin at its top-left corner.
void writeQuadMesh(CDataSaver& out) {
    const unsigned header[12] = {MeshMagic, 4, 2, 4, VertexPositionTex, 20, 2, 4, 6, 0, 1, MeshMagic};
    for (unsigned word : header) out.writeWord(word);
    out.writeWord(0);
    out.writeWord(6);
    out.writeWord(0);
    const float vertices[4][5] = {{-0.5f, 0.5f, 0, 0, 0}, {0.5f, 0.5f, 0, 1, 0}, {0.5f, -0.5f, 0, 1, 1}, {-0.5f, -0.5f, 0, 0, 1}};
    out.write(vertices, sizeof vertices);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    out.write(indices, sizeof indices);
    out.writeWord(MeshMagic);
}

// The story's two characters drawn with built-in textures: the summoned crow (its diffuse
// "raven_i", blue-black feathers with paler barbs, and its darker "raven_d") and the goddess
// ("god_ghost_d", a pale glowing blue with drifting streaks, her diffuse and emissive at once).
bool writeStoryCharacterTextures(const fs::path& run) {
    const fs::path folder = run / "data/textures/hardcoded";
    bool ok = writeBytes(folder / "raven_i.dds", gfx::encodeDds(flat(64, 64, [](unsigned x, unsigned y, unsigned w, unsigned h) {
                             float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
                             float barb = std::pow(std::fabs(std::sin((u * 6 + v * 2) * 3.14159f)), 8.0f);
                             float shade = 0.08f + 0.05f * std::sin(v * 12.0f) + 0.12f * barb;
                             return argb(shade * 0.8f, shade * 0.85f, shade * 1.3f);
                         })));
    ok = writeBytes(folder / "raven_d.dds", gfx::encodeDds(flat(64, 64, [](unsigned x, unsigned y, unsigned w, unsigned h) {
             float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
             float shade = 0.03f + 0.02f * std::sin((u + v) * 20.0f);
             return argb(shade, shade * 0.9f, shade * 1.6f);
         }))) && ok;
    ok = writeBytes(folder / "god_ghost_d.dds", gfx::encodeDds(flat(64, 64, [](unsigned x, unsigned y, unsigned w, unsigned h) {
             float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
             float streak = 0.5f + 0.5f * std::sin(u * 25.0f + std::sin(v * 9.0f) * 2.0f);
             float glow = 0.7f + 0.2f * streak;
             return argb(0.55f * glow, 0.68f * glow, 0.95f * glow);
         }))) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path run = argc > 1 ? fs::path(argv[1]) : fs::current_path();
    bool ok = writeBytes(run / "data/textures/hardcoded/skybox.dds", gfx::encodeDds(skybox(64)));
    // Noise: a fixed pseudo-random pattern.
    ok = writeBytes(run / "data/textures/hardcoded/noise.dds",
                    gfx::encodeDds(flat(64, 64, [](unsigned x, unsigned y, unsigned, unsigned) {
                        uint32_t h = x * 374761393u + y * 668265263u;
                        h = (h ^ (h >> 13)) * 1274126177u;
                        uint32_t v = (h >> 24) & 0xFF;
                        return 0xFF000000u | v << 16 | ((h >> 16) & 0xFF) << 8 | ((h >> 8) & 0xFF);
                    }))) && ok;
    // The soft dark spot of shadow decals and blob lights: opaque in the middle, clear at the rim.
    ok = writeBytes(run / "data/textures/hardcoded/shadow_creation.dds",
                    gfx::encodeDds(flat(64, 64, [](unsigned x, unsigned y, unsigned w, unsigned h) {
                        float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
                        float a = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
                        return argb(0, 0, 0, a);
                    }))) && ok;
    // The studio logo of the splash and the game's title logo: pale marks on black, centred.
    ok = writeBytes(run / "data/textures/hardcoded/logo_vantor.dds",
                    gfx::encodeDds(flat(256, 128, [](unsigned x, unsigned y, unsigned w, unsigned h) {
                        float dx = (x + 0.5f) / w * 2 - 1, dy = ((y + 0.5f) / h * 2 - 1) * 0.5f;
                        float ring = std::fabs(std::sqrt(dx * dx + dy * dy) - 0.3f);
                        return std::sqrt(dx * dx + dy * dy) < 0.18f || ring < 0.04f ? argb(1, 1, 1) : argb(0, 0, 0);
                    }))) && ok;
    ok = writeBytes(run / "data/textures/hardcoded/logo.dds",
                    gfx::encodeDds(flat(256, 128, [](unsigned x, unsigned y, unsigned w, unsigned h) {
                        float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
                        bool band = v > 0.4f && v < 0.6f && u > 0.15f && u < 0.85f;
                        return band ? argb(0.9f, 0.85f, 1) : argb(0.02f, 0.02f, 0.05f);
                    }))) && ok;
    ok = writeStoryCharacterTextures(run) && ok;
    fs::create_directories(run / "data/meshes");
    {
        CFileDataSaver out((run / "data/meshes/quadmesh.mesh").string());
        ok = out.isValid() && ok;
        writeQuadMesh(out);
    }
    if (!ok) {
        std::fprintf(stderr, "make_graphics_assets: cannot write into %s\n", run.string().c_str());
        return 1;
    }
    return 0;
}

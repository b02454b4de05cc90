// Writes the graphics assets the game makes rather than ships: the sky cube map, the textured
// screen quad mesh and the small built-in textures (noise, the shadow spot, the aim reticle, the
// companions' skin); the logos, which carry text, come with the overlay images. Deterministic;
// run in the game's run folder.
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

// Whether a texel of the reticle is drawn: a ring, four ticks toward the centre, and for a
// rejected target a cross through it.
bool reticle(unsigned x, unsigned y, unsigned w, unsigned h, bool crossed) {
    float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
    float r = std::sqrt(dx * dx + dy * dy);
    bool ring = std::fabs(r - 0.8f) < 0.08f;
    bool tick = (std::fabs(dx) < 0.06f || std::fabs(dy) < 0.06f) && r > 0.45f && r < 0.8f;
    bool cross = crossed && std::fabs(std::fabs(dx) - std::fabs(dy)) < 0.09f && r < 0.8f;
    return ring || tick || cross;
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
    // The aim reticle: a ring with four ticks, pale over an accepted target (mirilla1), red and
    // crossed over one that is not (mirilla3); clear around them.
    ok = writeBytes(run / "data/textures/hardcoded/mirilla1.dds",
                    gfx::encodeDds(flat(64, 64, [](unsigned x, unsigned y, unsigned w, unsigned h) {
                        return reticle(x, y, w, h, false) ? argb(0.8f, 0.75f, 1.0f) : argb(0, 0, 0, 0);
                    }))) && ok;
    ok = writeBytes(run / "data/textures/hardcoded/mirilla3.dds",
                    gfx::encodeDds(flat(64, 64, [](unsigned x, unsigned y, unsigned w, unsigned h) {
                        return reticle(x, y, w, h, true) ? argb(0.9f, 0.2f, 0.25f) : argb(0, 0, 0, 0);
                    }))) && ok;
    // The skin of the shadow's companions, the snake and the stele: near-black with violet veins.
    ok = writeBytes(run / "data/textures/hardcoded/shadow_snake.dds",
                    gfx::encodeDds(flat(64, 64, [](unsigned x, unsigned y, unsigned w, unsigned h) {
                        float vein = std::fabs(std::sin((x + 0.5f) / w * 12.0f + std::sin((y + 0.5f) / h * 9.0f) * 2.0f));
                        return vein < 0.15f ? argb(0.25f, 0.1f, 0.35f) : argb(0.03f, 0.02f, 0.05f);
                    }))) && ok;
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

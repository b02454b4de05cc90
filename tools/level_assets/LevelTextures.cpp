#include "level_assets/LevelTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "level_assets/ProceduralTextures.h"

namespace gfx = platform::gfx;

namespace {

constexpr float pi = 3.14159265f;
constexpr unsigned size = 256;

float fract(float x) { return x - std::floor(x); }
float smoothStep(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Dressed stone in courses: four courses per tile, three blocks per course, each course shifted.
struct StoneBlock {
    float edge;  // distance to the nearest joint, in tile units
    float tint;  // the block's own shade, 0..1
};
StoneBlock stoneBlock(float u, float v) {
    int course = int(std::floor(v * 4));
    float shift = hash01(course & 3, 0, 11);
    float x = u * 3 + shift;
    int block = int(std::floor(x));
    float fx = fract(x), fy = fract(v * 4);
    float edge = std::min(std::min(fx, 1 - fx) / 3, std::min(fy, 1 - fy) / 4);
    return {edge, hash01(((block % 3) + 3) % 3, course & 3, 12)};
}
float stoneHeight(float u, float v) {
    StoneBlock b = stoneBlock(u, v);
    return smoothStep(0.008f, 0.03f, b.edge) * (0.8f + 0.2f * fractalNoise(u, v, 8, 3, 13));
}
Colour stone(float u, float v) {
    StoneBlock b = stoneBlock(u, v);
    float grain = fractalNoise(u, v, 8, 4, 14);
    Colour block = mix(Colour{0.46f, 0.44f, 0.40f}, Colour{0.40f, 0.41f, 0.43f}, b.tint);
    block = scaled(block, (0.75f + 0.35f * b.tint) * (0.8f + 0.35f * grain));
    Colour mortar = scaled(Colour{0.30f, 0.29f, 0.26f}, 0.8f + 0.4f * hash01(int(u * size), int(v * size), 15));
    float joint = smoothStep(0.006f, 0.014f, b.edge);
    // The block darkens toward its joints, where dirt gathers.
    return mix(mortar, scaled(block, 0.8f + 0.2f * smoothStep(0.0f, 0.05f, b.edge)), joint);
}

// Cobbles: one stone per cell of a scattered grid, sand between them.
float cobbleHeight(float u, float v) {
    CellSample c = cellPattern(u, v, 8, 21);
    return std::sqrt(std::clamp((c.second - c.nearest) / 0.25f, 0.0f, 1.0f));
}
Colour cobble(float u, float v) {
    CellSample c = cellPattern(u, v, 8, 21);
    float edge = c.second - c.nearest;
    Colour sand = scaled(Colour{0.27f, 0.24f, 0.20f}, 0.85f + 0.3f * fractalNoise(u, v, 32, 2, 22));
    Colour rock = scaled(mix(Colour{0.43f, 0.41f, 0.38f}, Colour{0.36f, 0.37f, 0.40f}, c.cellValue),
                         (0.75f + 0.4f * c.cellValue) * (0.85f + 0.3f * fractalNoise(u, v, 16, 3, 23)));
    return mix(sand, scaled(rock, 0.85f + 0.15f * smoothStep(0.08f, 0.4f, edge)), smoothStep(0.05f, 0.1f, edge));
}

Colour darkStone(float u, float v) {
    float rough = fractalNoise(u, v, 8, 5, 31);
    Colour rock = scaled(Colour{0.26f, 0.26f, 0.28f}, 0.7f + 0.5f * rough);
    float lichen = smoothStep(0.62f, 0.75f, fractalNoise(u, v, 4, 4, 32));
    return mix(rock, Colour{0.22f, 0.29f, 0.16f}, lichen * 0.7f);
}

Colour marble(float u, float v) {
    float turbulence = fractalNoise(u, v, 4, 5, 41);
    float wave = std::fabs(std::sin((u * 3 + v * 2) * 2 * pi + turbulence * 7));
    float vein = std::pow(1 - wave, 10.0f);
    Colour base = scaled(Colour{0.80f, 0.79f, 0.76f}, 0.9f + 0.12f * fractalNoise(u, v, 8, 3, 42));
    return mix(base, Colour{0.48f, 0.48f, 0.52f}, vein);
}

Colour grass(float u, float v) {
    float patches = fractalNoise(u, v, 6, 5, 51);
    float blades = fractalNoise(u, v, 64, 2, 52);
    Colour dark{0.12f, 0.24f, 0.08f}, light{0.34f, 0.48f, 0.17f}, dry{0.40f, 0.39f, 0.21f};
    Colour blade = mix(dark, light, blades * blades);
    blade = mix(blade, dry, smoothStep(0.55f, 0.8f, patches) * 0.35f);
    return scaled(blade, 0.8f + 0.35f * fractalNoise(u, v, 16, 3, 53));
}

Colour earth(float u, float v) {
    Colour soil = scaled(Colour{0.33f, 0.25f, 0.17f}, 0.7f + 0.5f * fractalNoise(u, v, 8, 5, 61));
    CellSample pebble = cellPattern(u, v, 24, 62);
    float radius = 0.18f + 0.1f * pebble.cellValue;
    if (pebble.nearest < radius) {
        Colour stoneColour = scaled(Colour{0.46f, 0.41f, 0.34f}, 0.7f + 0.4f * pebble.cellValue);
        return mix(soil, scaled(stoneColour, 1.1f - pebble.nearest / radius * 0.4f), smoothStep(radius, radius * 0.7f, pebble.nearest));
    }
    return soil;
}

Colour iron(float u, float v) {
    Colour metal = scaled(Colour{0.10f, 0.10f, 0.11f}, 0.8f + 0.4f * fractalNoise(u, v, 16, 4, 71));
    float rust = fractalNoise(u, v, 8, 4, 72);
    return mix(metal, Colour{0.36f, 0.17f, 0.08f}, smoothStep(0.58f, 0.85f, rust));
}

// Vertical planks with their grain, joints and the odd butt joint across a plank.
Colour wood(float u, float v) {
    int plank = int(std::floor(u * 4)) & 3;
    float fx = fract(u * 4);
    float shade = 0.8f + 0.25f * hash01(plank, 0, 81);
    float grain = 0.5f + 0.5f * std::sin((u * 32 + fractalNoise(u, v, 4, 4, 82) * 4 + hash01(plank, 1, 81) * 10) * 2 * pi);
    Colour board = mix(Colour{0.44f, 0.28f, 0.15f}, Colour{0.27f, 0.16f, 0.08f}, grain * grain);
    board = scaled(board, shade * (0.9f + 0.15f * fractalNoise(u, v, 32, 2, 83)));
    float buttJoint = std::fabs(v - hash01(plank, 2, 81));
    if (fx < 0.025f || fx > 0.975f || buttJoint < 0.004f) return Colour{0.10f, 0.06f, 0.03f};
    return board;
}

Colour plaster(float u, float v) {
    float stains = fractalNoise(u, v, 4, 5, 91);
    Colour wall = scaled(Colour{0.86f, 0.82f, 0.72f}, 0.84f + 0.2f * stains);
    wall = mix(wall, Colour{0.66f, 0.61f, 0.52f}, smoothStep(0.68f, 0.8f, fractalNoise(u, v, 8, 4, 92)) * 0.7f);
    return scaled(wall, 0.97f + 0.06f * hash01(int(u * size), int(v * size), 93));
}

// Curved clay tiles in courses, each course shifted by half a tile and shadowed by the one above.
Colour roofTiles(float u, float v) {
    int course = int(std::floor(v * 8));
    float x = u * 8 + (course & 1) * 0.5f;
    int tile = int(std::floor(x)) & 7;
    float fx = fract(x), fy = fract(v * 8);
    Colour clay = scaled(Colour{0.56f, 0.22f, 0.12f}, 0.8f + 0.3f * hash01(tile, course & 7, 101));
    float curve = 0.65f + 0.35f * std::sin(fx * pi);
    float lip = 0.55f + 0.45f * fy;
    Colour colour = scaled(clay, curve * lip * (0.85f + 0.3f * fractalNoise(u, v, 32, 3, 102)));
    if (fx < 0.03f || fx > 0.97f) colour = scaled(colour, 0.4f);
    return colour;
}

Colour water(float u, float v) {
    float ripples = fractalNoise(u, v, 8, 3, 111);
    Colour colour = mix(Colour{0.06f, 0.17f, 0.23f}, Colour{0.30f, 0.48f, 0.55f}, std::pow(ripples, 3.0f) * 1.5f);
    colour.a = 0.8f;
    return colour;
}

Colour cloth(float u, float v) {
    bool red = (int(std::floor(u * 6)) & 1) == 0;
    Colour stripe = red ? Colour{0.58f, 0.12f, 0.10f} : Colour{0.84f, 0.77f, 0.60f};
    float weave = ((int(u * 128) + int(v * 128)) & 1) ? 0.93f : 1.0f;
    return scaled(stripe, weave * (0.8f + 0.3f * fractalNoise(u, v, 8, 4, 121)));
}

// Leaves scattered thick over a clear background, drawn with alpha.
Colour ivy(float u, float v) {
    for (uint32_t layer = 0; layer < 2; ++layer) {
        CellSample leaf = cellPattern(u, v, 10 + int(layer) * 4, 131 + layer * 10);
        float radius = 0.42f * (0.7f + 0.3f * leaf.cellValue);
        if (leaf.nearest < radius) {
            Colour green = mix(Colour{0.10f, 0.24f, 0.07f}, Colour{0.26f, 0.44f, 0.14f}, leaf.cellValue);
            return scaled(green, 1.1f - 0.5f * leaf.nearest / radius);
        }
    }
    return Colour{0.1f, 0.2f, 0.05f, 0.0f};
}

// A lantern's glass: its dark frame with a cross bar, and the pane between.
bool lanternFrame(float u, float v) {
    return u < 0.07f || u > 0.93f || v < 0.07f || v > 0.93f || std::fabs(u - 0.5f) < 0.025f;
}
const Colour lanternFrameColour{0.08f, 0.08f, 0.08f};

// Warm lit glass in a dark frame with a cross bar.
Colour lanternGlass(float u, float v) {
    float fromCentre = std::hypot(u - 0.5f, v - 0.5f);
    Colour glow = mix(Colour{1.0f, 0.86f, 0.52f}, Colour{0.85f, 0.55f, 0.20f}, std::min(1.0f, fromCentre * 1.6f));
    return lanternFrame(u, v) ? lanternFrameColour : glow;
}

// The glass of a lantern whose flame is out, in the same frame: dark sooty glass with the faint
// cool sheen of the night sky, darker toward the frame; it gives no light of its own.
Colour lanternGlassOut(float u, float v) {
    float fromCentre = std::hypot(u - 0.5f, v - 0.5f);
    Colour glass = mix(Colour{0.18f, 0.21f, 0.27f}, Colour{0.12f, 0.14f, 0.19f}, std::min(1.0f, fromCentre * 1.6f));
    return lanternFrame(u, v) ? lanternFrameColour : glass;
}

// Glowing embers: orange coals with dark cracks between them.
Colour embers(float u, float v) {
    CellSample coal = cellPattern(u, v, 6, 161);
    float heat = 0.6f + 0.4f * fractalNoise(u, v, 8, 3, 162);
    Colour glow = mix(Colour{0.55f, 0.12f, 0.02f}, Colour{1.0f, 0.62f, 0.18f}, heat * coal.cellValue);
    return mix(Colour{0.08f, 0.04f, 0.03f}, glow, smoothStep(0.03f, 0.1f, coal.second - coal.nearest));
}

// The player's dark body: near black with a faint bluish sheen.
Colour shadowBody(float u, float v) {
    float sheen = fractalNoise(u, v, 8, 4, 171);
    return mix(Colour{0.02f, 0.02f, 0.03f}, Colour{0.10f, 0.11f, 0.16f}, sheen * sheen);
}

// The guards' coat: dull red cloth with darker folds.
Colour guardCoat(float u, float v) {
    float folds = fractalNoise(u, v, 8, 4, 172);
    return mix(Colour{0.22f, 0.05f, 0.04f}, Colour{0.45f, 0.12f, 0.08f}, folds);
}

// The guard's coat in its two other dyes, and a flat normal map for the guard's skin.
Colour guardCoatGreen(float u, float v) {
    float folds = fractalNoise(u, v, 8, 4, 173);
    return mix(Colour{0.06f, 0.16f, 0.07f}, Colour{0.14f, 0.32f, 0.14f}, folds);
}
Colour guardCoatBlue(float u, float v) {
    float folds = fractalNoise(u, v, 8, 4, 174);
    return mix(Colour{0.05f, 0.07f, 0.20f}, Colour{0.12f, 0.16f, 0.42f}, folds);
}
Colour flatNormal(float, float) { return Colour{0.5f, 0.5f, 1.0f}; }

// The crow: near-black feathers, and its self-lit image dark but for the pale eye.
Colour ravenFeathers(float u, float v) {
    float barbs = fractalNoise(u * 0.25f, v, 16, 3, 181);
    return mix(Colour{0.02f, 0.02f, 0.03f}, Colour{0.09f, 0.09f, 0.13f}, barbs);
}
Colour ravenGlow(float u, float v) {
    float eye = smoothStep(0.1f, 0.04f, std::hypot(u - 0.8f, v - 0.2f));
    return mix(Colour{0, 0, 0}, Colour{0.9f, 0.85f, 0.6f}, eye);
}
// The goddess's ghostly body: pale blue-white, lighter in drifting streaks.
Colour goddessGhost(float u, float v) {
    float streaks = fractalNoise(u, v * 0.5f, 8, 4, 182);
    return mix(Colour{0.45f, 0.55f, 0.75f}, Colour{0.85f, 0.92f, 1.0f}, streaks);
}

// The glow of a lit lantern seen through the air round it: warm light, strongest beside the
// glass and fading out toward every edge of the face; its alpha follows its strength.
Colour lanternAir(float u, float v) {
    float across = std::sin(pi * u), upDown = std::sin(pi * v);
    float glow = across * across * upDown * upDown;
    Colour c = scaled(Colour{1.0f, 0.7f, 0.35f}, 0.6f * glow);
    c.a = glow;
    return c;
}

// Masks over a ground plan (white: the second texture): a cemetery's gravel walk from the gate
// to the mausoleum, and the village's two crossing streets.
Colour cemeteryPath(float u, float v) {
    float wobble = (fractalNoise(0.5f, v, 8, 3, 141) - 0.5f) * 0.02f;
    float width = 0.045f + 0.012f * fractalNoise(u, v, 16, 2, 142);
    float walk = smoothStep(width + 0.01f, width, std::fabs(u - 0.5f + wobble)) * smoothStep(0.81f, 0.79f, v);
    float worn = smoothStep(0.7f, 0.85f, fractalNoise(u, v, 8, 4, 143));
    float w = std::max(walk, worn * 0.6f);
    return Colour{w, w, w};
}
Colour villageStreets(float u, float v) {
    float alongZ = std::fabs(u - 0.5f + (fractalNoise(0.5f, v, 4, 3, 151) - 0.5f) * 0.05f);
    float alongX = std::fabs(v - 0.5f + (fractalNoise(u, 0.5f, 4, 3, 152) - 0.5f) * 0.05f);
    float width = 0.05f + 0.01f * fractalNoise(u, v, 16, 2, 153);
    float street = smoothStep(width + 0.012f, width, std::min(alongZ, alongX));
    float worn = smoothStep(0.68f, 0.85f, fractalNoise(u, v, 8, 4, 154));
    float w = std::max(street, worn * 0.7f);
    return Colour{w, w, w};
}

LevelTexture painted(std::string name, Colour (*paint)(float, float), unsigned side = size) {
    return {std::move(name), [paint, side] { return paintTexture(side, side, paint); }};
}

}  // namespace

const std::vector<LevelTexture>& levelTextures() {
    static const std::vector<LevelTexture> textures = [] {
        std::vector<LevelTexture> list = {
            painted("escenario\\piedra", stone),
            {"escenario\\piedra_n", [] { return paintNormalMap(size, stoneHeight, 4.0f); }},
            painted("escenario\\piedra_oscura", darkStone),
            painted("escenario\\marmol", marble),
            painted("escenario\\cesped", grass),
            painted("escenario\\tierra", earth),
            painted("escenario\\hierro", iron, 128),
            painted("escenario\\madera", wood),
            painted("escenario\\yeso", plaster),
            painted("escenario\\tejas", roofTiles),
            painted("escenario\\adoquin", cobble),
            {"escenario\\adoquin_n", [] { return paintNormalMap(size, cobbleHeight, 3.0f); }},
            painted("escenario\\agua", water, 128),
            painted("escenario\\tela", cloth, 128),
            painted("escenario\\hiedra", ivy),
            painted("farol_d", lanternGlass, 64),
            painted("farol_apagado_d", lanternGlassOut, 64),
            painted("cementerio\\camino", cemeteryPath, 128),
            painted("aldea\\camino", villageStreets, 128),
            painted("brasas", embers, 64),
            painted("personajes\\sombra", shadowBody, 64),
            painted("xu_d_2", guardCoat, 64),
            painted("xu_d_1", guardCoatGreen, 64),
            painted("xu_d_0", guardCoatBlue, 64),
            painted("enemic_n", flatNormal, 16),
            painted("hardcoded/raven_i", ravenFeathers, 64),
            painted("hardcoded/raven_d", ravenGlow, 64),
            painted("hardcoded/god_ghost_d", goddessGhost, 64),
            painted("luz_volumen", lanternAir, 64),
        };
        return list;
    }();
    return textures;
}

// Writes the screen-overlay images under data/textures/hardcoded/: the black pixel of bars and
// fades, the loading screen, the title logo with its pulsing press-enter line, the studio logo of
// the splash, the credits, the picture subtitles st1..st15 in English (ENG/) and Spanish (SPA/),
// all of one size, and the awareness compass's ring and arrow. Placeholder looks with legible
// text set in the Liberation fonts through FreeType. Deterministic; run in the game's run folder
// (or pass it).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "text_images/Canvas.h"
#include "text_images/TextSetter.h"
#include "text_images/TitleLogos.h"

namespace fs = std::filesystem;

namespace {

bool write(const fs::path& path, const Canvas& canvas) { return writeCanvas(path, canvas); }

// A night-blue ground darkening toward the bottom, with the title and a loading line.
Canvas loadingScreen(TextSetter& text) {
    Canvas canvas(512, 384, 0);
    for (unsigned y = 0; y < canvas.height; ++y)
        for (unsigned x = 0; x < canvas.width; ++x) {
            const float t = float(y) / float(canvas.height);
            const uint32_t r = uint32_t(30 - 20 * t), g = uint32_t(40 - 25 * t), b = uint32_t(80 - 45 * t);
            canvas.pixels[size_t(y) * canvas.width + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    text.draw(canvas, "DUSKWEND", 64, 190, 0xFFE6DCFFu);
    text.draw(canvas, "Loading...", 28, 300, 0xFFC8C8C8u);
    return canvas;
}

Canvas credits(TextSetter& text) {
    Canvas canvas(512, 1024, 0xFF000000u);
    struct Line {
        const char* words;
        int size;
    };
    const Line lines[] = {{"DUSKWEND", 56},         {"", 0},
                          {"Design", 26},           {"The Duskwend team", 22},
                          {"Programming", 26},      {"The Duskwend team", 22},
                          {"Graphics", 26},         {"The Duskwend team", 22},
                          {"Sound and music", 26},  {"The Duskwend team", 22},
                          {"Built on", 26},         {"SDL2, OpenGL, OpenAL Soft, libsndfile", 20},
                          {"Lua, Bullet, Cal3D, Expat, FreeType", 20}, {"", 0},
                          {"Thank you for playing", 30}};
    int baseline = 120;
    for (const Line& line : lines) {
        if (line.size) text.draw(canvas, line.words, line.size, baseline, 0xFFFFFFFFu);
        baseline += line.size ? line.size * 2 + 8 : 40;
    }
    return canvas;
}

// One subtitle: white words with a dark outline on a clear ground, set smaller when a long
// line would not fit across.
Canvas subtitle(TextSetter& text, const std::string& words) {
    Canvas canvas(1024, 96, 0x00000000u);
    int size = 36;
    while (size > 20 && text.measure(words, size) > int(canvas.width) - 48) --size;
    text.draw(canvas, words, size, 60, 0xFFFFFFFFu, 2, 0xFF101010u);
    return canvas;
}

// What the goddess says as each subtitle shows: st1 to st7 in the cemetery (come closer, reborn,
// the powers, the teleport's limits, making a shadow, the first guard, hiding the body), st9 at
// the cemetery's door, st10 in the village, st13 at the village's door, st14 at the courtyard's,
// st15 over the credits; st8, st11 and st12 are there for the scripts.
const char* const english[15] = {
    "Come closer, child of shadow.",
    "You were dead. I have reincarnated you as a shadow.",
    "You can now control the shadows. Use them.",
    "Your power will only carry you from shadow to shadow.",
    "Sometimes there is no shadow. Make your own.",
    "One guard stands in your way. Take him from behind.",
    "Hide the body in the shadows.",
    "Call the crow, and it will show you the way.",
    "I give you a second chance. Do not waste it.",
    "This village is full of guards. Find the door to the courtyard.",
    "Keep out of the lanterns' light.",
    "The guards are talking. Listen, and wait.",
    "The last war began in that courtyard.",
    "This is just the beginning.",
    "I'll be waiting for you.",
};

const char* const spanish[15] = {
    "Acércate, hijo de la sombra.",
    "Estabas muerto. Te he reencarnado en una sombra.",
    "Ya puedes controlar las sombras. Úsalas.",
    "Tu poder solo te llevará de una sombra a otra.",
    "A veces no hay sombra. Crea la tuya.",
    "Un guardia te cierra el paso. Atácalo por la espalda.",
    "Esconde el cuerpo en las sombras.",
    "Llama al cuervo y te mostrará el camino.",
    "Te doy una segunda oportunidad. No la desperdicies.",
    "Esta aldea está llena de guardias. Busca la puerta del patio.",
    "No te acerques a la luz de los faroles.",
    "Los guardias hablan. Escucha y espera.",
    "La última guerra empezó en ese patio.",
    "Esto es solo el principio.",
    "Te estaré esperando.",
};

// The awareness compass: a white ring that the game tints and fades, clear inside and out, its
// band at the image's rim so the arrows sit just outside it; and a white arrow pointing up
// (ahead), clear around it. Edges are smoothed over about a pixel.
float edge(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

uint32_t white(float alpha) { return uint32_t(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255)) << 24 | 0xFFFFFFu; }

Canvas compassRing() {
    Canvas canvas(256, 256, 0x00FFFFFFu);
    const float centre = 128, outer = 124, inner = 112;
    for (unsigned y = 0; y < canvas.height; ++y)
        for (unsigned x = 0; x < canvas.width; ++x) {
            const float r = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
            const float band = std::min(edge(r - outer), edge(inner - r));
            // A fainter inner line gives the ring some depth.
            const float line = 0.4f * edge(std::fabs(r - (inner - 6)) - 1.0f);
            canvas.pixels[size_t(y) * canvas.width + x] = white(std::max(band, line));
        }
    return canvas;
}

Canvas compassArrow() {
    Canvas canvas(32, 32, 0x00FFFFFFu);
    // A triangle from the tip at the top middle to the two corners at the bottom.
    const float tipX = 16, tipY = 3, baseY = 28, halfBase = 12;
    const float height = baseY - tipY, side = std::hypot(halfBase, height);
    for (unsigned y = 0; y < canvas.height; ++y)
        for (unsigned x = 0; x < canvas.width; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // How far the pixel lies inside each edge: the base, then the two slanted sides.
            const float toBase = baseY - py;
            const float toLeft = ((px - (tipX - halfBase)) * height + (py - baseY) * halfBase) / side;
            const float toRight = ((tipX + halfBase - px) * height + (py - baseY) * halfBase) / side;
            const float inside = std::min({toBase, toLeft, toRight});
            canvas.pixels[size_t(y) * canvas.width + x] = white(edge(-inside));
        }
    return canvas;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path run = argc > 1 ? fs::path(argv[1]) : fs::current_path();
    const fs::path folder = run / "data/textures/hardcoded";
    TextSetter text;
    bool ok = text.ok();
    ok = write(folder / "black_pixel.dds", Canvas(1, 1, 0xFF000000u)) && ok;
    ok = write(folder / "loading_screen.dds", loadingScreen(text)) && ok;
    ok = write(folder / "logo.dds", titleLogo()) && ok;
    ok = write(folder / "press_enter.dds", pressEnterLine()) && ok;
    ok = write(folder / "logo_vantor.dds", studioLogo()) && ok;
    ok = write(folder / "credits.dds", credits(text)) && ok;
    ok = write(folder / "brujula.dds", compassRing()) && ok;
    ok = write(folder / "arrow.dds", compassArrow()) && ok;
    for (int i = 0; i < 15; ++i) {
        const std::string name = "st" + std::to_string(i + 1) + ".dds";
        ok = write(folder / "ENG" / name, subtitle(text, english[i])) && ok;
        ok = write(folder / "SPA" / name, subtitle(text, spanish[i])) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "make_overlay_images: cannot write into %s\n", folder.string().c_str());
        return 1;
    }
    return 0;
}

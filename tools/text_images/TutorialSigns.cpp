#include "text_images/TutorialSigns.h"

#include <algorithm>
#include <cmath>

#include "text_images/TextSetter.h"

// What each lesson of the story teaches, as the goddess says it: walking up to her (1); aiming
// (2, shown while the aim is not held) and, while aiming, teleporting, which takes the player
// from a shadow into another (3); making a shadow where there is none, which costs life (4);
// the silent kill of the first guard from behind (5); hiding his body in a shadow (6) and
// calling the crow to show the way (7); in the village, a decoy to draw the gate's guards away
// (13).
const std::vector<TutorialSign>& tutorialSigns() {
    static const std::vector<TutorialSign> signs = {
        {"tutorial\\t001_k", {"W A S D"}, {"walk"}},
        {"tutorial\\t001_c", {"Left stick"}, {"walk"}},
        {"tutorial\\t002_k", {"Right mouse"}, {"hold to aim"}},
        {"tutorial\\t002_c", {"Left trigger"}, {"hold to aim"}},
        {"tutorial\\t003_k", {"Right mouse", "+ Space"}, {"teleport from shadow", "into shadow"}},
        {"tutorial\\t003_c", {"Left trigger", "+ Right shoulder"}, {"teleport from shadow", "into shadow"}},
        {"tutorial\\t004_k", {"Right mouse", "+ Left mouse"}, {"make a shadow", "costs life"}},
        {"tutorial\\t004_c", {"Left trigger", "+ Right trigger"}, {"make a shadow", "costs life"}},
        {"tutorial\\t005_k", {"Left mouse"}, {"kill from behind"}},
        {"tutorial\\t005_c", {"X button"}, {"kill from behind"}},
        {"tutorial\\t006_k", {"Right mouse", "+ Left mouse"}, {"hide the body"}},
        {"tutorial\\t006_c", {"Left trigger", "+ Right trigger"}, {"hide the body"}},
        {"tutorial\\t007_k", {"C key"}, {"call the crow"}},
        {"tutorial\\t007_c", {"B button"}, {"call the crow"}},
        {"tutorial\\t013_k", {"Q key"}, {"drop a decoy"}},
        {"tutorial\\t013_c", {"Y button"}, {"drop a decoy"}},
    };
    return signs;
}

namespace {

constexpr unsigned boardWidth = 512, boardHeight = 256;
constexpr int frame = 14, margin = 10;
constexpr uint32_t ink = 0xFF1C1713u, actionInk = 0xFF5A1E12u;

// The board's wood: pale, with faint grain along it and darker toward the frame.
uint32_t board(unsigned x, unsigned y) {
    const float u = (x + 0.5f) / boardWidth, v = (y + 0.5f) / boardHeight;
    const float grain = 0.5f + 0.5f * std::sin(v * 90.0f + std::sin(u * 7.0f) * 2.5f);
    const float edge = std::min(std::min(u, 1 - u) * 2.0f, std::min(v, 1 - v) * 4.0f);
    const float shade = (0.93f + 0.04f * grain) * (0.9f + 0.1f * std::min(1.0f, edge * 3.0f));
    auto channel = [shade](float c) { return uint32_t(std::lround(std::clamp(c * shade, 0.0f, 1.0f) * 255)); };
    return 0xFF000000u | channel(0.90f) << 16 | channel(0.85f) << 8 | channel(0.72f);
}

}  // namespace

Canvas paintTutorialSign(const TutorialSign& sign) {
    Canvas canvas(boardWidth, boardHeight, 0xFF000000u);
    for (unsigned y = 0; y < boardHeight; ++y)
        for (unsigned x = 0; x < boardWidth; ++x) {
            const bool inFrame = x < unsigned(frame) || y < unsigned(frame) || x >= boardWidth - frame ||
                                 y >= boardHeight - frame;
            canvas.pixels[size_t(y) * boardWidth + x] = inFrame ? 0xFF2A2018u : board(x, y);
        }

    // The lines share the board's height: the keys, then the action; each as large as its share
    // and the board's width allow, the key lines never smaller than the action's. A narrow bold
    // face with wide gaps between the words keeps the letters large and the words apart when
    // the sign is seen small.
    TextSetter keys(tutorialSignFont), words(tutorialSignFont);
    keys.setWordSpacing(tutorialSignWordSpacing);
    words.setWordSpacing(tutorialSignWordSpacing);
    const int width = int(boardWidth) - 2 * (frame + margin);
    const int top = frame + margin / 2, bottom = int(boardHeight) - frame - margin / 2;
    const int lines = int(sign.keys.size() + sign.action.size());
    const float pitch = float(bottom - top) / float(lines);
    const int largest = int(pitch / 1.2f);
    int keySize = largest, actionSize = largest;
    for (const std::string& line : sign.keys) keySize = std::min(keySize, keys.fittingSize(line, width, largest));
    for (const std::string& line : sign.action) actionSize = std::min(actionSize, words.fittingSize(line, width, largest));
    actionSize = std::min(actionSize, keySize);
    for (int i = 0; i < lines; ++i) {
        const bool action = i >= int(sign.keys.size());
        TextSetter& setter = action ? words : keys;
        const int size = action ? actionSize : keySize;
        const std::string& line = action ? sign.action[size_t(i) - sign.keys.size()] : sign.keys[size_t(i)];
        const int middle = top + int(std::lround(pitch * (float(i) + 0.5f)));
        setter.draw(canvas, line, size, middle + setter.capHeight(size) / 2, action ? actionInk : ink);
    }
    return canvas;
}

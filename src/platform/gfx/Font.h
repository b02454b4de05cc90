#pragma once
// The screen font: a face of the font folder rasterised once into a texture of Latin-1 glyphs,
// drawn as quads into a rectangle of the screen.
#include <string>

#include "platform/gfx/QuadBatch.h"

namespace platform::gfx {

class Sprite;

enum DrawTextFormat : unsigned {
    DtTop = 0x0,
    DtLeft = 0x0,
    DtCenter = 0x1,
    DtRight = 0x2,
    DtSingleLine = 0x20,
    DtNoClip = 0x100,
    DtCalcRect = 0x400,
};

class Font {
public:
    // Draws Latin-1 text (a length of -1 means up to the terminating zero) from the rectangle's
    // top-left corner, a line per '\n', cut off at the rectangle unless DtNoClip. Returns the
    // height of the text drawn. With DtCalcRect nothing is drawn: the rectangle's right and
    // bottom are set to the text's extent.
    int drawText(Sprite* sprite, const char* text, int length, Rect* rect, unsigned format, Color colour);
    Result onLostDevice();
    Result onResetDevice();
    unsigned long release();
    int lineHeight() const { return lineHeight_; }

private:
    friend Result createFont(Device*, int, unsigned, unsigned, unsigned, bool, unsigned, unsigned, unsigned, unsigned,
                             const char*, Font**);
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;  // in the atlas
        int left = 0, top = 0;                     // from the pen, top measured up from the baseline
        int advance = 0;
    };
    Font(Device* device) : batch_(device) {}
    ~Font();
    bool build(Device* device, const std::string& file, int height, unsigned width, unsigned weight);

    QuadBatch batch_;
    Texture* atlas_ = nullptr;
    Glyph glyphs_[256];
    int lineHeight_ = 0;
    int ascent_ = 0;
};

// A font of `height` pixels per line and about `width` pixels per average character; the face
// name is looked up in the font folder (Arial stands for Liberation Sans, its metric twin).
Result createFont(Device* device, int height, unsigned width, unsigned weight, unsigned mipLevels, bool italic,
                  unsigned charSet, unsigned outputPrecision, unsigned quality, unsigned pitchAndFamily,
                  const char* faceName, Font** font);

}  // namespace platform::gfx

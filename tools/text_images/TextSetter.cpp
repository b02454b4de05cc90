/*
 * Sets a line of text with FreeType: UTF-8 is decoded to code points, each glyph is rendered at a
 * moving pen, and its coverage goes to a callback that blends into a canvas or adds to a mask. The
 * width is measured beforehand so that the line can be centred. The methods share one face with
 * its current size and glyph slot, so the size is set again before glyphs are loaded. If the font
 * could not be opened, measuring gives 0 and drawing does nothing.
 */
#include "text_images/TextSetter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <vector>

#ifndef DUSKWEND_FONT_DIR
#define DUSKWEND_FONT_DIR "/usr/share/fonts/truetype/liberation"
#endif

namespace {

// The code points of UTF-8 text (sequences of up to three bytes; anything else is skipped).
std::vector<FT_ULong> codePoints(const std::string& text) {
    std::vector<FT_ULong> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length. Continuation bytes, four-byte leads and
        // sequences cut off by the end of the text are stepped over one byte at a time.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 0;
        if (length == 0 || i + length > text.size()) {
            ++i;
            continue;
        }
        FT_ULong code = length == 1 ? c : length == 2 ? (c & 0x1F) : (c & 0x0F);
        // Each following byte adds six bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        for (std::size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(code);
        i += length;
    }
    return out;
}

}  // namespace

TextSetter::TextSetter(const std::string& fontFile) {
    const std::string file = std::string(DUSKWEND_FONT_DIR) + "/" + fontFile;
    ok_ = FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, file.c_str(), 0, &face_) == 0;
    if (!ok_) std::fprintf(stderr, "cannot open the font %s\n", file.c_str());
}

TextSetter::~TextSetter() {
    // The face goes first, because closing the library also destroys the faces opened from it.
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
}

int TextSetter::measure(const std::string& text, int size, float tracking) {
    if (!ok_) return 0;
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size));
    const std::vector<FT_ULong> characters = codePoints(text);
    int width = 0;
    for (FT_ULong c : characters) {
        // Advances come in 64ths of a pixel, so the shift leaves whole pixels.
        if (FT_Load_Char(face_, c, FT_LOAD_DEFAULT) == 0) width += int(face_->glyph->advance.x >> 6);
        if (c == ' ') width += int(std::lround(wordSpacing_ * float(size)));
    }
    // Tracking lies only between characters: 0.1 at size 40 over five characters adds 4 × 4 = 16
    // pixels.
    if (characters.size() > 1) width += int(std::lround(tracking * float(size) * float(characters.size() - 1)));
    return width;
}

int TextSetter::capHeight(int size) {
    if (!ok_) return 0;
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size));
    // Without a loadable H, seven tenths of the size stands in, such as 28 for 40.
    if (FT_Load_Char(face_, 'H', FT_LOAD_DEFAULT) != 0) return size * 7 / 10;
    return int(face_->glyph->metrics.horiBearingY >> 6);
}

int TextSetter::fittingSize(const std::string& text, int width, int largest, float tracking) {
    // The search goes down one size at a time and stops at 4 even if the text is still too wide,
    // so the result may not fit.
    int size = largest;
    while (size > 4 && measure(text, size, tracking) > width) --size;
    return size;
}

template <class Glyph>
void TextSetter::lay(const std::string& text, int size, int baseline, float tracking, int centreX,
                     unsigned canvasWidth, Glyph glyph) {
    if (!ok_) return;
    // Measuring also sets the face's pixel size, which the glyph loads below rely on.
    const int width = measure(text, size, tracking);
    // A negative centre means the middle of the canvas: a width of 200 on 512 starts at 156.
    int pen = centreX < 0 ? (int(canvasWidth) - width) / 2 : centreX - width / 2;
    const int gap = int(std::lround(tracking * float(size)));
    for (FT_ULong c : codePoints(text)) {
        if (FT_Load_Char(face_, c, FT_LOAD_RENDER) != 0) {
            if (c == ' ') pen += int(std::lround(wordSpacing_ * float(size)));
            continue;
        }
        const FT_GlyphSlot g = face_->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const float coverage = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col] / 255.0f;
                // The bitmap's top is counted upwards from the baseline while rows run downwards,
                // hence the subtraction.
                if (coverage > 0) glyph(pen + g->bitmap_left + int(col), baseline - g->bitmap_top + int(row), coverage);
            }
        pen += int(g->advance.x >> 6) + gap;
        if (c == ' ') pen += int(std::lround(wordSpacing_ * float(size)));
    }
}

void TextSetter::draw(Canvas& canvas, const std::string& text, int size, int baseline, uint32_t colour, int outline,
                      uint32_t outlineColour, float tracking, int centreX) {
    // The outline is laid first so that the fill covers its inside. An outline of 2 stamps a 5 by
    // 5 square for every covered pixel.
    if (outline > 0)
        lay(text, size, baseline, tracking, centreX, canvas.width, [&](int x, int y, float coverage) {
            for (int dy = -outline; dy <= outline; ++dy)
                for (int dx = -outline; dx <= outline; ++dx) canvas.blend(x + dx, y + dy, outlineColour, coverage);
        });
    lay(text, size, baseline, tracking, centreX, canvas.width,
        [&](int x, int y, float coverage) { canvas.blend(x, y, colour, coverage); });
}

void TextSetter::cover(Mask& mask, const std::string& text, int size, int baseline, float tracking, int centreX) {
    lay(text, size, baseline, tracking, centreX, mask.width, [&](int x, int y, float coverage) { mask.add(x, y, coverage); });
}

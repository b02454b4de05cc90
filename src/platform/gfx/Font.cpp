/*
 * Rasterises a TrueType face once with FreeType into a square texture, then draws strings as
 * textured quads cut from it. createFont chooses a font file and has build fill the glyph table,
 * the line metrics and the atlas; drawText only reads them. Its single pen walk serves both
 * measuring and drawing, so a measured extent follows the same advances as the drawn text.
 */
#include "platform/gfx/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstring>
#include <vector>

#include "platform/gfx/Sprite.h"

#ifndef DUSKWEND_FONT_DIR
#define DUSKWEND_FONT_DIR "/usr/share/fonts/truetype/liberation"
#endif

namespace platform::gfx {
namespace {

// Null or unlisted face names fall back to the sans family. "Courier New" at weight 700 gives
// LiberationMono-Bold.ttf.
std::string fontFileFor(const char* faceName, unsigned weight) {
    std::string face = faceName ? faceName : "";
    bool bold = weight >= 600;
    std::string family = "LiberationSans";
    if (face == "Courier New" || face == "Courier") family = "LiberationMono";
    else if (face == "Times New Roman" || face == "Times") family = "LiberationSerif";
    return std::string(DUSKWEND_FONT_DIR) + "/" + family + (bold ? "-Bold" : "-Regular") + ".ttf";
}

constexpr unsigned atlasSize = 512;

}  // namespace

Result createFont(Device* device, int height, unsigned width, unsigned weight, unsigned, bool, unsigned, unsigned,
                  unsigned, unsigned, const char* faceName, Font** font) {
    if (!device || !font || height <= 0) return ErrorInvalidCall;
    *font = nullptr;
    auto* made = new Font(device);
    // A failed build may leave the font half filled, so it is released here and the caller's
    // pointer stays null.
    if (!made->build(device, fontFileFor(faceName, weight), height, width, weight)) {
        made->release();
        return ErrorNotFound;
    }
    *font = made;
    return Ok;
}

Font::~Font() {
    if (atlas_) atlas_->release();
}

// There is no reference count: a single call destroys the font and its atlas.
unsigned long Font::release() {
    delete this;
    return 0;
}

bool Font::build(Device* device, const std::string& file, int height, unsigned width, unsigned) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face)) {
        FT_Done_FreeType(library);
        return false;
    }
    // The line height is the cell height: ascent plus descent. A width asks for that average
    // character width, stretching the face horizontally.
    double cell = double(face->ascender - face->descender) / face->units_per_EM;
    // With ascender 1800, descender -400 and 2000 units per em, the cell is 1.1 em, so a height of
    // 22 gives an em of 20 pixels and an ascent of 18.
    double emY = height / cell;
    double emX = emY;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && width && os2->xAvgCharWidth > 0)
        emX = width / (double(os2->xAvgCharWidth) / face->units_per_EM);
    // Sizes are in 1/64 points, and at 72 dpi a point is one pixel.
    FT_Set_Char_Size(face, FT_F26Dot6(emX * 64 + 0.5), FT_F26Dot6(emY * 64 + 0.5), 72, 72);
    lineHeight_ = height;
    ascent_ = int(double(face->ascender) / face->units_per_EM * emY + 0.5);

    // Transparent texels are white rather than black, so filtering at a glyph's edge fades only
    // its alpha and doesn't darken the colour.
    std::vector<uint32_t> pixels(size_t(atlasSize) * atlasSize, 0x00FFFFFFu);
    int penX = 1, penY = 1, rowHeight = 0;
    for (int code = 32; code < 256; ++code) {
        // Skipped codes keep an all-zero glyph, which drawText neither draws nor advances past.
        if (code >= 127 && code < 160) continue;
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER)) continue;
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph& g = glyphs_[code];
        // Rounds the 26.6 advance to whole pixels: 672 (10.5 pixels) becomes 704 >> 6 = 11.
        g.advance = int((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(bitmap.width);
        g.height = int(bitmap.rows);
        // Starts a new row below the tallest glyph of this one; the extra pixel keeps neighbours
        // from bleeding into each other.
        if (penX + g.width + 1 >= int(atlasSize)) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        if (penY + g.height + 1 >= int(atlasSize)) break;
        g.x = penX;
        g.y = penY;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                // Rows are stepped by pitch, which can differ from the glyph's width.
                unsigned coverage = bitmap.buffer[y * bitmap.pitch + x];
                pixels[size_t(penY + y) * atlasSize + size_t(penX + x)] = coverage << 24 | 0x00FFFFFFu;
            }
        penX += g.width + 1;
        if (g.height > rowHeight) rowHeight = g.height;
    }
    // The pixels are already copied out, so FreeType can close before the texture calls that may
    // return early.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    if (failed(device->createTexture(atlasSize, atlasSize, 1, 0, FormatA8R8G8B8, PoolManaged, &atlas_, nullptr)))
        return false;
    LockedRect locked;
    if (failed(atlas_->lockRect(0, &locked, nullptr, 0))) return false;
    std::memcpy(locked.bits, pixels.data(), pixels.size() * 4);
    atlas_->unlockRect(0);
    return true;
}

int Font::drawText(Sprite*, const char* text, int length, Rect* rect, unsigned format, Color colour) {
    if (!text || !rect) return 0;
    size_t count = length < 0 ? std::strlen(text) : size_t(length);
    bool measure = format & DtCalcRect;
    bool clip = !(format & DtNoClip);
    if (!measure) batch_.begin(true, true);
    int x = rect->left, y = rect->top, widest = 0, lines = 1;
    for (size_t i = 0; i < count; ++i) {
        // Without the unsigned cast, codes above 127 could become negative indices.
        unsigned char code = static_cast<unsigned char>(text[i]);
        if (code == '\n' && !(format & DtSingleLine)) {
            if (x - rect->left > widest) widest = x - rect->left;
            x = rect->left;
            y += lineHeight_;
            ++lines;
            continue;
        }
        const Glyph& g = glyphs_[code];
        if (!measure && g.width > 0 && g.height > 0) {
            // The baseline lies ascent_ below the line's top: y 100, ascent 18 and top 14 put the
            // quad at 104.
            float x0 = float(x + g.left), y0 = float(y + ascent_ - g.top);
            float x1 = x0 + g.width, y1 = y0 + g.height;
            float u0 = float(g.x) / atlasSize, v0 = float(g.y) / atlasSize;
            float u1 = float(g.x + g.width) / atlasSize, v1 = float(g.y + g.height) / atlasSize;
            if (clip) {
                // Cut the glyph at the rectangle, moving its texture coordinates with the edge.
                auto cut = [](float& a0, float& a1, float& t0, float& t1, float lo, float hi) {
                    // A span of 10 to 20 cut at 15 moves t0 halfway towards t1.
                    if (a0 < lo) { t0 += (t1 - t0) * (lo - a0) / (a1 - a0); a0 = lo; }
                    if (a1 > hi) { t1 -= (t1 - t0) * (a1 - hi) / (a1 - a0); a1 = hi; }
                };
                // Glyphs wholly outside are dropped before cutting, which would otherwise invert
                // them, but the pen still advances.
                if (x1 <= rect->left || x0 >= rect->right || y1 <= rect->top || y0 >= rect->bottom) {
                    x += g.advance;
                    continue;
                }
                cut(x0, x1, u0, u1, float(rect->left), float(rect->right));
                cut(y0, y1, v0, v1, float(rect->top), float(rect->bottom));
            }
            const float corners[4][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
            batch_.add(atlas_, corners, u0, v0, u1, v1, colour);
        }
        x += g.advance;
    }
    // The last line has no newline to record its width.
    if (x - rect->left > widest) widest = x - rect->left;
    if (measure) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + lines * lineHeight_;
    } else {
        batch_.end();
    }
    return lines * lineHeight_;
}

Result Font::onLostDevice() { return Ok; }

Result Font::onResetDevice() { return Ok; }

}  // namespace platform::gfx

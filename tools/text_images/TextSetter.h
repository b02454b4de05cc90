#pragma once
// Text set through FreeType in one of the Liberation fonts, for the data tools' pictures: lines
// measured, fitted to a width, and laid on a canvas (with an outline under them when asked) or
// into a mask.
#include <cstdint>
#include <string>

#include "text_images/Canvas.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

class TextSetter {
public:
    // A font file of the Liberation folder, for example "LiberationSans-Bold.ttf".
    explicit TextSetter(const std::string& fontFile = "LiberationSans-Bold.ttf");
    ~TextSetter();
    TextSetter(const TextSetter&) = delete;
    TextSetter& operator=(const TextSetter&) = delete;

    bool ok() const { return ok_; }
    // Extra room after every space, in ems, for words that must stay apart when the text is
    // seen small.
    void setWordSpacing(float ems) { wordSpacing_ = ems; }

    // The line's width in pixels at that size, `tracking` ems added between letters.
    int measure(const std::string& text, int size, float tracking = 0);
    // How far capitals reach above the baseline at that size.
    int capHeight(int size);
    // The largest size up to `largest` at which the line fits `width` pixels.
    int fittingSize(const std::string& text, int width, int largest, float tracking = 0);

    // The line centred on centreX (the canvas's middle when negative) with its baseline at y;
    // an outline of the given width in the outline colour goes under it when asked.
    void draw(Canvas& canvas, const std::string& text, int size, int baseline, uint32_t colour, int outline = 0,
              uint32_t outlineColour = 0xFF000000u, float tracking = 0, int centreX = -1);
    // The line's coverage, placed as draw places it, added to the mask.
    void cover(Mask& mask, const std::string& text, int size, int baseline, float tracking = 0, int centreX = -1);

private:
    // Calls glyph(x, y, coverage) for every covered pixel of the placed line.
    template <class Glyph>
    void lay(const std::string& text, int size, int baseline, float tracking, int centreX, unsigned canvasWidth,
             Glyph glyph);

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    bool ok_ = false;
    float wordSpacing_ = 0;
};

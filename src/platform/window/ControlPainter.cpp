// Draws windows that hold controls (labels, drop-down lists, buttons) in a plain dialog look.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/WindowInternal.h"

namespace platform::window::internal {
namespace {

constexpr SDL_Color faceColour{240, 240, 240, 255};
constexpr SDL_Color textColour{0, 0, 0, 255};
constexpr SDL_Color frameColour{122, 122, 122, 255};
constexpr SDL_Color focusColour{0, 120, 215, 255};
constexpr SDL_Color fieldColour{255, 255, 255, 255};
constexpr SDL_Color buttonColour{225, 225, 225, 255};
constexpr SDL_Color pressedColour{204, 228, 247, 255};
constexpr SDL_Color hotColour{0, 120, 215, 255};

// The installed sans-serif faces, best match first, as the system's font configuration lists
// them.
std::vector<std::string> installedSansSerifFiles() {
    std::vector<std::string> files;
    if (!FcInit()) return files;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:style=Regular:scalable=true"));
    if (!pattern) return files;
    // FcFontSort expects a pattern that has been through both substitutions; without them the
    // configured aliases for sans-serif and the default values would not take part in the match.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            // The string belongs to the font set, so it is copied into the result before the set
            // is destroyed below.
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
                files.emplace_back(reinterpret_cast<const char*>(file));
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    return files;
}

// The dialogs' font: the game's own face (or the file DUSKWEND_DIALOG_FONT names), else the
// system's nearest installed sans-serif face, so that the text always shows. Either way out of
// the first choice is said.
TTF_Font* dialogFont() {
    static TTF_Font* font = nullptr;
    static bool tried = false;
    if (tried) return font;
    // Set before the first attempt, so that a failure is remembered as well: later calls return
    // null at once and neither search nor report again, even if the message box below should lead
    // back to painting.
    tried = true;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        std::fprintf(stderr, "The dialogs' text cannot be drawn: %s\n", TTF_GetError());
        return nullptr;
    }
    const char* chosen = std::getenv("DUSKWEND_DIALOG_FONT");
    // A variable that is set but empty counts as not set.
    const std::string wanted = chosen && *chosen ? chosen : DUSKWEND_FONT_DIR "/LiberationSans-Regular.ttf";
    font = TTF_OpenFont(wanted.c_str(), 13);
    if (font) return font;
    // Copied now, because each further TTF_OpenFont that fails replaces the error text.
    const std::string reason = TTF_GetError();
    for (const std::string& file : installedSansSerifFiles()) {
        // This file has just failed to open, so a second try would be wasted.
        if (file == wanted) continue;
        font = TTF_OpenFont(file.c_str(), 13);
        if (font) {
            std::fprintf(stderr, "The dialog font %s could not be read (%s); the dialogs use %s instead.\n",
                         wanted.c_str(), reason.c_str(), file.c_str());
            return font;
        }
    }
    std::fprintf(stderr, "The dialog font %s could not be read (%s), nor any other installed font.\n",
                 wanted.c_str(), reason.c_str());
    messageBox(nullptr,
               "No font could be read for the launcher (" + wanted + ": " + reason +
                   "), so its labels and lists show no text. Installing the fonts-liberation package mends it.",
               "Duskwend", MbIconWarning);
    return nullptr;
}

void fill(SDL_Renderer* painter, SDL_Rect rect, SDL_Color colour) {
    SDL_SetRenderDrawColor(painter, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRect(painter, &rect);
}

void frame(SDL_Renderer* painter, SDL_Rect rect, SDL_Color colour) {
    SDL_SetRenderDrawColor(painter, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderDrawRect(painter, &rect);
}

// Converts Latin-1, whose byte values equal the Unicode code points, to the UTF-8 that SDL_ttf
// takes. Bytes below 0x80 stay as they are and the others become two bytes: 0xE9 gives 0xC0 | 3 =
// 0xC3, then 0x80 | 0x29 = 0xA9.
std::string utf8From(const std::string& latin1) {
    std::string utf8;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

// Latin-1 text, drawn with its top-left corner at (x, y) or centred in a box.
void text(SDL_Renderer* painter, const std::string& latin1, int x, int y, SDL_Color colour,
          const SDL_Rect* centreIn = nullptr) {
    TTF_Font* font = dialogFont();
    if (!font || latin1.empty()) return;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, utf8From(latin1).c_str(), colour);
    if (!surface) return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(painter, surface);
    SDL_Rect target{x, y, surface->w, surface->h};
    if (centreIn) {
        // Text 50 wide in a box 80 wide starts 15 in from the left. Text larger than the box gets
        // a negative offset and sticks out on both sides.
        target.x = centreIn->x + (centreIn->w - surface->w) / 2;
        target.y = centreIn->y + (centreIn->h - surface->h) / 2;
    }
    SDL_RenderCopy(painter, texture, nullptr, &target);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(surface);
}

// The closed field is 22 high whatever the control's own height says; controlAt and the placing of
// the open list count on the same figure, so they must change together.
void paintCombo(SDL_Renderer* painter, const WindowObject* combo, bool focused) {
    SDL_Rect box{combo->x, combo->y, combo->width, 22};
    fill(painter, box, fieldColour);
    frame(painter, box, focused ? focusColour : frameColour);
    // A negative selection means that nothing is chosen, and the field stays blank.
    if (combo->selection >= 0) text(painter, combo->items[combo->selection], box.x + 4, box.y + 3, textColour);
    // The arrow of the list.
    SDL_SetRenderDrawColor(painter, 60, 60, 60, 255);
    const int ax = box.x + box.w - 14, ay = box.y + 9;
    // Each row is one pixel shorter at both ends, which makes a triangle pointing down: row 0 runs
    // from ax to ax + 7, row 3 from ax + 3 to ax + 4.
    for (int row = 0; row < 4; ++row) SDL_RenderDrawLine(painter, ax + row, ay + row, ax + 7 - row, ay + row);
}

// The open list in its own popup window, whose origin is the list's top-left corner.
void paintDroppedList(SDL_Renderer* painter, const WindowObject* combo) {
    // listRect is placed in the dialog's coordinates, so only its size is of use in the popup.
    const SDL_Rect list{0, 0, combo->listRect.w, combo->listRect.h};
    SDL_SetRenderDrawColor(painter, fieldColour.r, fieldColour.g, fieldColour.b, 255);
    SDL_RenderClear(painter);
    frame(painter, list, frameColour);
    const int count = static_cast<int>(combo->items.size());
    // With 10 items, 5 of them visible and the first at 4, items 4 to 8 are drawn; near the end of
    // the list the item count is the limit.
    const int last = std::min(count, combo->firstVisibleItem + visibleItemCount(combo));
    for (int i = combo->firstVisibleItem; i < last; ++i) {
        const int row = i - combo->firstVisibleItem;
        // The offset of 1 leaves room for the frame, and droppedItemAt subtracts the same pixel.
        // With items 18 high, row 2 starts at y = 37; if the two differed, the mouse would pick
        // another item than the one under it.
        SDL_Rect box{1, 1 + row * droppedItemHeight(), list.w - 2, droppedItemHeight()};
        const bool hot = i == combo->hotItem;
        if (hot) fill(painter, box, hotColour);
        text(painter, combo->items[i], box.x + 3, box.y + 1, hot ? fieldColour : textColour);
    }
    SDL_RenderPresent(painter);
}

void paintButton(SDL_Renderer* painter, const WindowObject* button, bool focused) {
    SDL_Rect box{button->x, button->y, button->width, button->height};
    fill(painter, box, button->pressed ? pressedColour : buttonColour);
    frame(painter, box, focused ? focusColour : frameColour);
    // A second frame one pixel further in makes the focus border two pixels thick.
    if (focused) frame(painter, SDL_Rect{box.x + 1, box.y + 1, box.w - 2, box.h - 2}, focusColour);
    text(painter, button->text, 0, 0, textColour, &box);
}

}  // namespace

// The first call does the loading, so it may also bring up the message about a missing font.
bool dialogFontAvailable() { return dialogFont() != nullptr; }

// Measures the same converted string that text() draws. The width is 0 for empty text, without a
// font or when measuring fails, so 0 does not prove that the text is empty.
int textWidth(const std::string& latin1) {
    TTF_Font* font = dialogFont();
    int width = 0, height = 0;
    if (!font || latin1.empty() || TTF_SizeUTF8(font, utf8From(latin1).c_str(), &width, &height) != 0) return 0;
    return width;
}

void paintControls(WindowObject* topLevel) {
    // Cleared before drawing, so that a repaint asked for meanwhile is kept for the next pass.
    topLevel->needsPaint = false;
    if (!topLevel->painter) {
        // Made at the first paint and kept for later ones until releasePainter. If this fails,
        // nothing is drawn and the next repaint request tries again.
        topLevel->painter = SDL_CreateRenderer(topLevel->sdlWindow, -1, SDL_RENDERER_SOFTWARE);
        if (!topLevel->painter) return;
    }
    SDL_Renderer* painter = topLevel->painter;
    SDL_SetRenderDrawColor(painter, faceColour.r, faceColour.g, faceColour.b, 255);
    SDL_RenderClear(painter);
    const WindowObject* dropped = nullptr;
    for (const WindowObject* control : topLevel->children) {
        if (!(control->style & StyleVisible)) continue;
        const bool focused = control == topLevel->focusedControl;
        switch (control->kind) {
            case ControlKind::Static: text(painter, control->text, control->x, control->y, textColour); break;
            case ControlKind::ComboBox:
                paintCombo(painter, control, focused);
                // Only remembered here: the open list has its own window and renderer, and is
                // painted once the dialog is presented.
                if (control->droppedDown) dropped = control;
                break;
            case ControlKind::Button: paintButton(painter, control, focused); break;
            case ControlKind::TopLevel: break;
        }
    }
    SDL_RenderPresent(painter);
    // listPainter is null when the popup or its renderer could not be created; the dialog is then
    // shown without the list.
    if (dropped && dropped->listPainter) paintDroppedList(dropped->listPainter, dropped);
}

void releasePainter(WindowObject* topLevel) {
    if (topLevel->painter) SDL_DestroyRenderer(topLevel->painter);
    // The null makes a repeated call harmless and lets a later paint create a new renderer.
    topLevel->painter = nullptr;
}

}  // namespace platform::window::internal

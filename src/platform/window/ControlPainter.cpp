// Draws windows that hold controls (labels, drop-down lists, buttons) in a plain dialog look.
#include <SDL_ttf.h>

#include <cstdio>
#include <map>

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

TTF_Font* dialogFont() {
    static TTF_Font* font = nullptr;
    static bool tried = false;
    if (tried) return font;
    tried = true;
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    font = TTF_OpenFont(DUSKWEND_FONT_DIR "/LiberationSans-Regular.ttf", 13);
    if (!font) std::fprintf(stderr, "Dialog font missing: %s\n", TTF_GetError());
    return font;
}

void fill(SDL_Renderer* painter, SDL_Rect rect, SDL_Color colour) {
    SDL_SetRenderDrawColor(painter, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRect(painter, &rect);
}

void frame(SDL_Renderer* painter, SDL_Rect rect, SDL_Color colour) {
    SDL_SetRenderDrawColor(painter, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderDrawRect(painter, &rect);
}

// Latin-1 text, drawn with its top-left corner at (x, y) or centred in a box.
void text(SDL_Renderer* painter, const std::string& latin1, int x, int y, SDL_Color colour,
          const SDL_Rect* centreIn = nullptr) {
    TTF_Font* font = dialogFont();
    if (!font || latin1.empty()) return;
    std::string utf8;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, utf8.c_str(), colour);
    if (!surface) return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(painter, surface);
    SDL_Rect target{x, y, surface->w, surface->h};
    if (centreIn) {
        target.x = centreIn->x + (centreIn->w - surface->w) / 2;
        target.y = centreIn->y + (centreIn->h - surface->h) / 2;
    }
    SDL_RenderCopy(painter, texture, nullptr, &target);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(surface);
}

void paintCombo(SDL_Renderer* painter, const WindowObject* combo, bool focused) {
    SDL_Rect box{combo->x, combo->y, combo->width, 22};
    fill(painter, box, fieldColour);
    frame(painter, box, focused ? focusColour : frameColour);
    if (combo->selection >= 0) text(painter, combo->items[combo->selection], box.x + 4, box.y + 3, textColour);
    // The arrow of the list.
    SDL_SetRenderDrawColor(painter, 60, 60, 60, 255);
    const int ax = box.x + box.w - 14, ay = box.y + 9;
    for (int row = 0; row < 4; ++row) SDL_RenderDrawLine(painter, ax + row, ay + row, ax + 7 - row, ay + row);
}

void paintDroppedList(SDL_Renderer* painter, const WindowObject* combo) {
    const SDL_Rect list = droppedListRect(combo);
    fill(painter, list, fieldColour);
    frame(painter, list, frameColour);
    for (int i = 0; i < static_cast<int>(combo->items.size()); ++i) {
        SDL_Rect row{list.x + 1, list.y + 1 + i * droppedItemHeight(), list.w - 2, droppedItemHeight()};
        const bool hot = i == combo->hotItem;
        if (hot) fill(painter, row, hotColour);
        text(painter, combo->items[i], row.x + 3, row.y + 1, hot ? fieldColour : textColour);
    }
}

void paintButton(SDL_Renderer* painter, const WindowObject* button, bool focused) {
    SDL_Rect box{button->x, button->y, button->width, button->height};
    fill(painter, box, button->pressed ? pressedColour : buttonColour);
    frame(painter, box, focused ? focusColour : frameColour);
    if (focused) frame(painter, SDL_Rect{box.x + 1, box.y + 1, box.w - 2, box.h - 2}, focusColour);
    text(painter, button->text, 0, 0, textColour, &box);
}

}  // namespace

void paintControls(WindowObject* topLevel) {
    topLevel->needsPaint = false;
    if (!topLevel->painter) {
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
                if (control->droppedDown) dropped = control;
                break;
            case ControlKind::Button: paintButton(painter, control, focused); break;
            case ControlKind::TopLevel: break;
        }
    }
    if (dropped) paintDroppedList(painter, dropped);
    SDL_RenderPresent(painter);
}

void releasePainter(WindowObject* topLevel) {
    if (topLevel->painter) SDL_DestroyRenderer(topLevel->painter);
    topLevel->painter = nullptr;
}

}  // namespace platform::window::internal

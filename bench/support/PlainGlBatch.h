#pragma once
// The yardstick of the draw benchmark: the same frame of small textured quads drawn straight
// through OpenGL into a window of its own, with the same texture, blending, depth-test and
// constant changes per draw as the game's passes make through the graphics layer.
#include <cstdint>
#include <vector>

#include "platform/window/Window.h"

struct SDL_Window;

class PlainGlBatch {
public:
    // Opens a window of the given size with an OpenGL 3.3 context; `ok()` says whether it worked.
    PlainGlBatch(unsigned width, unsigned height, unsigned textureCount);
    ~PlainGlBatch();
    PlainGlBatch(const PlainGlBatch&) = delete;
    PlainGlBatch& operator=(const PlainGlBatch&) = delete;

    bool ok() const { return context_ != nullptr; }
    // One frame: clear, `draws` quads of 8 x 8 pixels, swap.
    void frame(unsigned draws);

private:
    platform::window::Handle windowHandle_ = nullptr;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    unsigned width_, height_;
    unsigned program_ = 0, vertexArray_ = 0, vertices_ = 0, indices_ = 0;
    int tint_ = -1, offset_ = -1, viewport_ = -1;
    std::vector<unsigned> textures_;
};

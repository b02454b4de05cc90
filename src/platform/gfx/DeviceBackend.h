#pragma once
// What a device holds of SDL and OpenGL; for this layer's own files only.
#include <SDL.h>

namespace platform::gfx {

struct DeviceBackend {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

}  // namespace platform::gfx

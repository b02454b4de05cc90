#pragma once
// For the other stand-ins only: the SDL window behind a top-level window.
#include <SDL.h>

#include "platform/window/Window.h"

namespace platform::window {

SDL_Window* sdlWindowOf(Handle window);

}  // namespace platform::window

#pragma once
// Makes the OpenGL backend of a device on a window.
#include <string>

#include "platform/gfx/RenderBackend.h"
#include "platform/window/Window.h"

namespace platform::gfx {

// Null when the window has no OpenGL 3.3 context to give; `why` says why.
RenderBackend* createOpenGlBackend(window::Handle window, const PresentParameters& parameters, std::string& why);

}  // namespace platform::gfx

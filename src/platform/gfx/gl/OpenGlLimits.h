#pragma once
// What the device's OpenGL context can make, read before any device exists.
#include <string>

namespace platform::gfx {

// The largest side of a texture, a render target and the back buffer (the least of OpenGL's
// texture, renderbuffer and viewport limits), read from a context of the device's kind on a
// hidden window of its own. False, with the reason, where no such context can be made.
bool readOpenGlLimits(unsigned& largestSide, std::string& why);

}  // namespace platform::gfx

// Texture formats and errors in OpenGL's terms.
#include "platform/gfx/gl/OpenGlBackend.h"

namespace platform::gfx {

// Callers must test ok before using the rest. GL_BGRA with unsigned bytes matches an ARGB value's
// bytes in little-endian memory. A8 and L8 both live in one red channel, and the swizzle tells
// them apart.
GlFormat glFormatOf(int format) {
    switch (format) {
    case FormatA8R8G8B8: case FormatX8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, true};
    case FormatA8: case FormatL8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, true};
    case FormatR32F: return {GL_R32F, GL_RED, GL_FLOAT, true};
    case FormatA32B32G32R32F: return {GL_RGBA32F, GL_RGBA, GL_FLOAT, true};
    default: return {};
    }
}

// Works on the texture bound to target on the active unit. Stored 0.5 samples as 0, 0, 0, 0.5 in
// A8 and as 0.5, 0.5, 0.5, 1 in L8.
void applyFormatSwizzle(GLenum target, int format) {
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    switch (format) {
    case FormatX8R8G8B8: swizzle[3] = GL_ONE; break;
    case FormatA8: swizzle[0] = swizzle[1] = swizzle[2] = GL_ZERO; swizzle[3] = GL_RED; break;
    case FormatL8: swizzle[1] = swizzle[2] = GL_RED; swizzle[3] = GL_ONE; break;
    case FormatR32F: swizzle[1] = swizzle[2] = swizzle[3] = GL_ONE; break;
    default: break;
    }
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
}

Result resultOfGlError(GLenum error) {
    switch (error) {
    case GL_NO_ERROR: return Ok;
    case GL_OUT_OF_MEMORY: return ErrorOutOfVideoMemory;
    default: return ErrorInvalidCall;
    }
}

}  // namespace platform::gfx

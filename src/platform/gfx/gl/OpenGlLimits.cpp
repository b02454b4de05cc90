/*
 * Reads the driver's size limits through a throwaway hidden window and context, then destroys both
 * and makes the context that was current before, if there was one, current again.
 */
#include "platform/gfx/gl/OpenGlLimits.h"

#include <algorithm>

#include "platform/gfx/gl/OpenGlBackend.h"

namespace platform::gfx {

bool readOpenGlLimits(unsigned& largestSide, std::string& why) {
    // A device's context may be current: it is made current again afterwards.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) {
        why = std::string("No window to read the OpenGL limits on: ") + SDL_GetError();
        return false;
    }
    requestDeviceContext(true);
    SDL_GLContext context = SDL_GL_CreateContext(probe);
    if (context) {
        GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
        // The smallest of the four values is the one that holds for all uses: 16384, 8192 and a
        // viewport of 32768 x 32768 give 8192. The clamp at 0 keeps a negative value from becoming
        // a huge unsigned one.
        largestSide = unsigned(std::max(0, std::min({texture, renderbuffer, viewport[0], viewport[1]})));
        SDL_GL_DeleteContext(context);
    } else {
        why = std::string("No OpenGL 3.3 context: ") + SDL_GetError();
    }
    SDL_DestroyWindow(probe);
    if (previousContext) SDL_GL_MakeCurrent(previousWindow, previousContext);
    return context != nullptr;
}

}  // namespace platform::gfx

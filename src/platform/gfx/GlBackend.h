#pragma once
// What the device holds of SDL and OpenGL, and the shader programs its stages run; for this
// layer's own files only. Everything that speaks OpenGL is in Device.cpp, GlResources.cpp,
// GlProgram.cpp and Direct3D.cpp.
#include <SDL.h>
#include <epoxy/gl.h>

#include <map>
#include <string>

#include "platform/gfx/EffectFile.h"
#include "platform/window/Window.h"

namespace platform::gfx {

class VertexDeclaration;

// One linked program: a vertex stage (an effect's own or the device's) and a fragment stage,
// with the locations of the uniforms the device itself feeds.
class ShaderProgram {
public:
    // Builds the program of an effect pass. On failure returns null and appends compiler
    // messages as "file(line): error: ..." to `log`.
    static ShaderProgram* build(const EffectDescription& effect, const EffectPassDesc& pass,
                                const std::string& fileName, std::string& log);
    // The device's own stages: transform (or pre-transformed) position, diffuse colour times
    // the texture of stage 0.
    static ShaderProgram* buildFixed(std::string& log);
    ~ShaderProgram();

    GLint location(const std::string& name) const;
    // Uploads `count` elements of a parameter type to a location.
    static void upload(GLint location, ParameterType type, int count, const float* data);

    GLuint id = 0;
    GLint world = -1, view = -1, projection = -1, pretransformed = -1, viewport = -1;
    GLint alphaFunc = -1, alphaRef = -1, useTexture = -1;
    // Generations of the device values last uploaded into this program.
    unsigned transformsSeen = 0, stateSeen = 0;

private:
    static ShaderProgram* link(const std::string& vertexSource, const std::string& fragmentSource,
                               const std::string& fileName, std::string& log);
};

// Whether an OpenGL context is current: not once the game window that held it is destroyed.
inline bool glReady() { return SDL_GL_GetCurrentContext() != nullptr; }

struct DeviceBackend {
    window::Handle windowHandle = nullptr;  // the window stand-in's handle of `window`
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    GLuint vertexArray = 0;
    GLuint drawFramebuffer = 0;   // the bound render targets and the depth buffer
    GLuint readFramebuffer = 0;   // sources of copies and read-backs
    GLuint scratchFramebuffer = 0;  // destinations of fills and copies
    GLuint samplers[16] = {};
    GLuint userVertexBuffer = 0;
    size_t userVertexBufferSize = 0;
    GLuint depthStencil = 0;
    GLuint backBufferTexture = 0;
    float maxAnisotropy = 1.0f;

    ShaderProgram* fixedProgram = nullptr;
    ShaderProgram* boundProgram = nullptr;

    // What must be sent to OpenGL before the next draw.
    bool targetsDirty = true;
    bool statesDirty = true;
    // The render states last sent to OpenGL; ~0 forces a group to be sent again.
    unsigned sentStates[256];
    void forgetSentStates() { for (unsigned& state : sentStates) state = ~0u; }
    bool inputDirty = true;
    unsigned samplersDirty = 0xFFFF;   // sampler states to send again
    unsigned texturesDirty = 0xFFFF;   // texture bindings to send again
    bool unitHasMips[16] = {};
    unsigned transformsGeneration = 1;
    unsigned stateGeneration = 1;
    unsigned enabledAttributes = 0;
    GLenum boundTargets[16] = {};
    unsigned viewportWidth = 0, viewportHeight = 0;

    std::map<unsigned, VertexDeclaration*> fvfDeclarations;
};

// OpenGL formats of a texture format: internal format, pixel format, pixel type.
struct GlFormat {
    GLenum internal = 0, format = 0, type = 0;
    bool ok = false;
};
GlFormat glFormatOf(int format);
// Applies the channel order a format reads with (alpha of X8R8G8B8 is one, and so on).
void applyFormatSwizzle(GLenum target, int format);

}  // namespace platform::gfx

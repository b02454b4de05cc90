/*
 * Draws a frame of small quads with direct OpenGL calls, changing state before each draw. The
 * constructor makes the window, context, program, one shared quad and the textures, and leaves the
 * program and vertex array bound. frame relies on those bindings and changes only texture,
 * blending, depth function and two uniforms between draws. Since another context may be current in
 * the same process, frame and the destructor make this one current first.
 */
#include "support/PlainGlBatch.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/window/SdlWindowAccess.h"
#include "platform/window/Window.h"

namespace window = platform::window;

namespace {

// Positions are in pixels from the top left corner. At 800 x 600, pixel (400, 300) becomes (0, 0)
// and pixel (0, 0) becomes (-1, 1) after the y flip. Locations 0 and 6 must match the attribute
// set-up in the constructor.
const char* const vertexSource =
    "#version 330 core\n"
    "layout(location = 0) in vec4 inPosition;\n"
    "layout(location = 6) in vec4 inTexCoord0;\n"
    "uniform vec2 offset;\n"
    "uniform vec2 viewport;\n"
    "out vec2 texCoord;\n"
    "void main() {\n"
    "    texCoord = inTexCoord0.xy;\n"
    "    vec2 p = (inPosition.xy + offset) / viewport * 2.0 - 1.0;\n"
    "    gl_Position = vec4(p.x, -p.y, inPosition.z * 2.0 - 1.0, 1.0);\n"
    "}\n";
// The image sampler is never assigned, so it keeps its default of texture unit 0, the unit on
// which the textures are bound.
const char* const fragmentSource =
    "#version 330 core\n"
    "in vec2 texCoord;\n"
    "uniform sampler2D image;\n"
    "uniform vec4 tint;\n"
    "out vec4 colour;\n"
    "void main() { colour = texture(image, texCoord) * tint; }\n";

GLuint stage(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

// Either early return leaves context_ null, which is what ok() reports; a window already made is
// still destroyed by the destructor.
PlainGlBatch::PlainGlBatch(unsigned width, unsigned height, unsigned textureCount) : width_(width), height_(height) {
    window::registerClass(window::WindowClass{"PlainGl", window::defWindowProc, 0});
    windowHandle_ = window::createWindow(0, "PlainGl", "plain OpenGL", window::StylePopup | window::StyleVisible, 0, 0,
                                         int(width), int(height), nullptr, 0);
    window_ = windowHandle_ ? window::sdlWindowOf(windowHandle_) : nullptr;
    if (!window_) return;
    // SDL reads the version and profile when it creates the context, so they must be set before
    // that call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return;
    SDL_GL_MakeCurrent(window_, context_);
    // Swaps then do not wait for the display; at 60 Hz, waiting would hide any frame time below
    // about 16.7 ms. The setting applies to the current context, hence its place after
    // SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(0);

    GLuint vs = stage(GL_VERTEX_SHADER, vertexSource), fs = stage(GL_FRAGMENT_SHADER, fragmentSource);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // The shaders are attached, so OpenGL only marks them here and frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    tint_ = glGetUniformLocation(program_, "tint");
    offset_ = glGetUniformLocation(program_, "offset");
    viewport_ = glGetUniformLocation(program_, "viewport");
    // Each corner is x, y, z, u, v: five floats, hence the stride of 20 bytes and the texture
    // coordinates at byte 12.
    const float quad[4][5] = {{0, 0, 0.5f, 0, 0}, {8, 0, 0.5f, 1, 0}, {8, 8, 0.5f, 1, 1}, {0, 8, 0.5f, 0, 1}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertices_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glGenBuffers(1, &indices_);
    // The vertex array records this binding, so it must be bound beforehand; frame then draws
    // without binding the indices again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));
    textures_.resize(textureCount);
    glGenTextures(GLsizei(textureCount), textures_.data());
    std::vector<uint32_t> pixels(16 * 16);
    for (unsigned i = 0; i < textureCount; ++i) {
        // The top byte is forced to 0xFF whatever the sum carries into it, so every texel is
        // opaque. Texel 1 of texture 0 is 0xFF010203.
        for (size_t p = 0; p < pixels.size(); ++p) pixels[p] = 0xFF000000u | (i * 0x1F3A57u + uint32_t(p) * 0x010203u);
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glUseProgram(program_);
    glUniform2f(viewport_, float(width), float(height));
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
}

PlainGlBatch::~PlainGlBatch() {
    // OpenGL objects can be deleted only while their context exists and is current, so they go
    // first, then the context, then the window.
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        glDeleteTextures(GLsizei(textures_.size()), textures_.data());
        glDeleteBuffers(1, &vertices_);
        glDeleteBuffers(1, &indices_);
        glDeleteVertexArrays(1, &vertexArray_);
        glDeleteProgram(program_);
        SDL_GL_DeleteContext(context_);
    }
    if (windowHandle_) window::destroyWindow(windowHandle_);
}

// Needs ok() to be true, at least one texture, and a width and height above 8, because the texture
// count and the sizes less 8 are used as divisors.
void PlainGlBatch::frame(unsigned draws) {
    SDL_GL_MakeCurrent(window_, context_);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (unsigned i = 0; i < draws; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures_[i % textures_.size()]);
        // The low three bits of i pick the state, repeating every eight draws: 3 adds its colour
        // and tests with LEQUAL, 5 uses ordinary alpha blending and LESS.
        if (i & 1) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, (i & 2) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        // All quads share one depth, so LESS rejects pixels already drawn in this frame, while
        // LEQUAL draws over them.
        glDepthFunc((i & 4) ? GL_LESS : GL_LEQUAL);
        glUniform4f(tint_, float(i % 7) / 7.0f, 1.0f, 0.5f, 1.0f);
        // The remainder keeps each quad wholly inside the window: at width 800 the largest offset
        // is 791, so its right edge is at 799. Draw 61 gives 793 % 792 = 1.
        glUniform2f(offset_, float((i * 13) % (width_ - 8)), float((i * 29) % (height_ - 8)));
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
    SDL_GL_SwapWindow(window_);
}

/*
 * Builds one small shader program, one 8 x 8 quad and a set of 16 x 16 textures up front, then
 * redraws that quad in a loop with raw OpenGL calls, setting texture, blending, depth function,
 * tint and offset before each draw. The GL names stay in one PlainGlObjects from constructor to
 * destructor, and all the work needs the device's context to be current. Because that context is
 * shared, the constructor binds the device's vertex array again, and draw() also marks the
 * backend's record of bound and sent state as stale.
 */
#include "platform/gfx/PlainGlBatch.h"

#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/GlBackend.h"

namespace platform::gfx {

// Defined here so that the header needs no OpenGL types. A uniform location of -1 is one that
// OpenGL silently ignores when set.
struct PlainGlObjects {
    GLuint program = 0, vertexArray = 0, vertices = 0, indices = 0;
    GLint tint = -1, offset = -1, viewport = -1;
    std::vector<GLuint> textures;
};

namespace {

// Positions arrive in pixels and leave in clip space. With no offset, x = 0 in a 640-wide viewport
// becomes 0.5 / 640 * 2 - 1, about -0.998, and the quad's z of 0.5 becomes 0. Locations 0 and 6
// must match the attribute pointers set in the constructor.
const char* const vertexSource =
    "#version 330 core\n"
    "layout(location = 0) in vec4 inPosition;\n"
    "layout(location = 6) in vec4 inTexCoord0;\n"
    "uniform vec2 offset;\n"
    "uniform vec2 viewport;\n"
    "out vec2 texCoord;\n"
    "void main() {\n"
    "    texCoord = inTexCoord0.xy;\n"
    "    gl_Position = vec4((inPosition.xy + offset + 0.5) / viewport * 2.0 - 1.0, inPosition.z * 2.0 - 1.0, 1.0);\n"
    "}\n";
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

PlainGlBatch::PlainGlBatch(Device* device, unsigned textureCount) : device_(device), gl_(new PlainGlObjects) {
    GLuint vs = stage(GL_VERTEX_SHADER, vertexSource), fs = stage(GL_FRAGMENT_SHADER, fragmentSource);
    gl_->program = glCreateProgram();
    glAttachShader(gl_->program, vs);
    glAttachShader(gl_->program, fs);
    glLinkProgram(gl_->program);
    // The shaders are still attached, so this only marks them; OpenGL frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    gl_->tint = glGetUniformLocation(gl_->program, "tint");
    gl_->offset = glGetUniformLocation(gl_->program, "offset");
    gl_->viewport = glGetUniformLocation(gl_->program, "viewport");
    const float quad[4][5] = {{0, 0, 0.5f, 0, 0}, {8, 0, 0.5f, 1, 0}, {8, 8, 0.5f, 1, 1}, {0, 8, 0.5f, 0, 1}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    glGenVertexArrays(1, &gl_->vertexArray);
    glBindVertexArray(gl_->vertexArray);
    glGenBuffers(1, &gl_->vertices);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->vertices);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glGenBuffers(1, &gl_->indices);
    // The vertex array records this binding, so it must be bound already; draw() then gets its
    // indices from the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // A vertex is five floats, 20 bytes: three of position, then two of texture coordinate
    // starting at byte 12. The shader's missing w is filled with 1.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));
    gl_->textures.resize(textureCount);
    glGenTextures(GLsizei(textureCount), gl_->textures.data());
    std::vector<uint32_t> pixels(16 * 16);
    for (unsigned i = 0; i < textureCount; ++i) {
        // The sum may carry into the top byte, but the OR keeps alpha at 255.
        for (size_t p = 0; p < pixels.size(); ++p) pixels[p] = 0xFF000000u | (i * 0x1F3A57u + uint32_t(p) * 0x010203u);
        glBindTexture(GL_TEXTURE_2D, gl_->textures[i]);
        // Only level 0 is uploaded. The default minifying filter wants mip levels and would leave
        // the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindVertexArray(device_->backend()->vertexArray);
}

PlainGlBatch::~PlainGlBatch() {
    glDeleteTextures(GLsizei(gl_->textures.size()), gl_->textures.data());
    glDeleteBuffers(1, &gl_->vertices);
    glDeleteBuffers(1, &gl_->indices);
    glDeleteVertexArrays(1, &gl_->vertexArray);
    glDeleteProgram(gl_->program);
    delete gl_;
}

void PlainGlBatch::draw(unsigned draws) {
    DeviceBackend& backend = *device_->backend();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backend.drawFramebuffer);
    glUseProgram(gl_->program);
    glBindVertexArray(gl_->vertexArray);
    glActiveTexture(GL_TEXTURE0);
    // With no sampler object on unit 0, the filters set on the textures themselves apply.
    glBindSampler(0, 0);
    glUniform2f(gl_->viewport, float(backend.viewportWidth), float(backend.viewportHeight));
    for (unsigned i = 0; i < draws; ++i) {
        // The textures are used in rotation, so drawing anything needs a textureCount of at least
        // 1.
        glBindTexture(GL_TEXTURE_2D, gl_->textures[i % gl_->textures.size()]);
        // The low bits of i pick the state: draws 0 and 2 are opaque, 1 blends by alpha, 3 adds,
        // and from 4 to 7 the same pattern repeats with the stricter depth test.
        if (i & 1) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, (i & 2) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        glDepthFunc((i & 4) ? GL_LESS : GL_LEQUAL);
        glUniform4f(gl_->tint, float(i % 7) / 7.0f, 1.0f, 0.5f, 1.0f);
        glUniform2f(gl_->offset, float((i * 13) % 300), float((i * 29) % 220));
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
    // Hand the context back to the device as if it had never been touched.
    glBindVertexArray(backend.vertexArray);
    // The loop changed these bindings without the backend's knowledge. Left as they were, its
    // records would still name the old program, textures and states, and a needed call could be
    // skipped as redundant.
    backend.boundProgram = nullptr;
    backend.statesDirty = true;
    backend.forgetSentStates();
    backend.inputDirty = true;
    backend.samplersDirty = backend.texturesDirty = 0xFFFFu;
    for (GLenum& target : backend.boundTargets) target = 0;
}

}  // namespace platform::gfx

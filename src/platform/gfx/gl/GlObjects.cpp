// Textures and buffers as OpenGL objects. Creation and uploads bind on a texture unit of their
// own, above the ones draws use, so that no draw's bindings change under it; every creation is
// checked, and one the API refuses leaves nothing behind.
#include "platform/gfx/gl/OpenGlBackend.h"

namespace platform::gfx {
namespace {

// An error left over from earlier calls would otherwise be blamed on the creation that follows.
// The limit of 16 keeps a context that goes on reporting errors from hanging the loop.
void clearGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// A side stops at 1 when the shift reaches zero: 5 gives 5, 2, 1, 1. These are the sizes OpenGL
// expects of a mip chain.
unsigned levelSize(unsigned size, unsigned level) { return size >> level ? size >> level : 1; }

GLenum textureTarget(TextureKind kind) { return kind == TextureKind::Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }

// OpenGL numbers the six face targets in a row, in the order of CubeFace, so face 2 is positive Y.
GLenum imageTarget(TextureKind kind, int face) {
    return kind == TextureKind::Cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GL_TEXTURE_2D;
}

}  // namespace

TextureId OpenGlBackend::createTexture(TextureKind kind, unsigned width, unsigned height, unsigned levels, int format,
                                       bool renderTarget, Result& result) {
    GlFormat gl = glFormatOf(format);
    if (!gl.ok || width == 0 || height == 0 || levels == 0) {
        result = ErrorInvalidCall;
        return 0;
    }
    clearGlErrors();
    // activeUnit_ has to follow the switch, or bindTexture would later bind on this unit, taking
    // it for its own.
    if (activeUnit_ != samplerCount) glActiveTexture(GL_TEXTURE0 + samplerCount);
    activeUnit_ = samplerCount;
    GLuint name = 0;
    glGenTextures(1, &name);
    GLenum target = textureTarget(kind);
    glBindTexture(target, name);
    // By default OpenGL expects levels down to 1x1, and a shorter chain would be incomplete under
    // a mipmap filter. With 3 levels the last is number 2.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    applyFormatSwizzle(target, format);
    int faces = kind == TextureKind::Cube ? 6 : 1;
    for (int face = 0; face < faces; ++face)
        for (unsigned level = 0; level < levels; ++level)
            glTexImage2D(imageTarget(kind, face), GLint(level), GLint(gl.internal), GLsizei(levelSize(width, level)),
                         GLsizei(levelSize(height, level)), 0, gl.format, gl.type, nullptr);
    // One check covers the loop above, since OpenGL holds an error until it is asked for.
    result = resultOfGlError(glGetError());
    if (succeeded(result) && renderTarget) {
        // A target the API cannot draw into is refused now, not at the first draw.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFramebuffer_);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, imageTarget(kind, 0), name, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
        // The texture is detached before the draw targets return, so the scratch framebuffer does
        // not hold on to it. The status was read beforehand because it describes the attachment.
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, imageTarget(kind, 0), 0, 0);
        rebindDrawTargets();
        if (status != GL_FRAMEBUFFER_COMPLETE) result = ErrorInvalidCall;
        Result late = resultOfGlError(glGetError());
        if (failed(late)) result = late;
    }
    if (failed(result)) {
        // The name is deleted on failure as well, and the caller gets 0 with the reason in result.
        glDeleteTextures(1, &name);
        return 0;
    }
    return name;
}

Result OpenGlBackend::uploadTexture(TextureId texture, TextureKind kind, int face, unsigned level, int format, int x,
                                    int y, unsigned width, unsigned height, unsigned rowLength, const void* data) {
    GlFormat gl = glFormatOf(format);
    if (!gl.ok || !texture) return ErrorInvalidCall;
    settleTextureFills(texture);
    if (activeUnit_ != samplerCount) glActiveTexture(GL_TEXTURE0 + samplerCount);
    activeUnit_ = samplerCount;
    glBindTexture(textureTarget(kind), texture);
    // Rows may start at any byte. A 5-wide one-byte image has rows of 5 bytes, which the default
    // alignment of 4 would read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The row length is in texels, not bytes, and 0 means the same as width. It differs when the
    // rectangle is part of a wider image.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowLength == width ? 0 : rowLength));
    glTexSubImage2D(imageTarget(kind, face), GLint(level), x, y, GLsizei(width), GLsizei(height), gl.format, gl.type,
                    data);
    // Put back to 0 because the setting belongs to the context and would skew later uploads of
    // tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return Ok;
}

void OpenGlBackend::destroyTexture(TextureId texture) {
    if (!texture) return;
    GLuint name = texture;
    dropTextureFills(name);
    glDeleteTextures(1, &name);
    // Deleting unbinds it; a new texture may come back with the same name.
    for (unsigned unit = 0; unit < samplerCount; ++unit)
        if (boundNames_[unit] == name) {
            boundNames_[unit] = 0;
            boundTargets_[unit] = 0;
        }
    // attached_ is compared by name, so a new texture given the same name could pass for the
    // deleted one; clearing the flag stops the record from being relied on.
    for (const TargetView& target : attached_)
        if (target.texture == name) attachedKnown_ = false;
}

BufferId OpenGlBackend::createBuffer(size_t bytes, bool dynamic, Result& result) {
    clearGlErrors();
    GLuint name = 0;
    glGenBuffers(1, &name);
    // Index data goes through the array target too, so no vertex array's element binding changes.
    glBindBuffer(GL_ARRAY_BUFFER, name);
    boundArray_ = name;
    // The storage starts with undefined contents, to be filled by updateBuffer. dynamic is a usage
    // hint to the driver and does not limit what can be done.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    ++bufferTraffic_.storageRequests;
    result = resultOfGlError(glGetError());
    if (failed(result)) {
        // destroyBuffer also clears boundArray_, which was set to this name above.
        destroyBuffer(name);
        return 0;
    }
    return name;
}

// Vertex and index buffers both go through the array target. The range must lie inside the storage
// made at creation, as this call cannot enlarge it.
Result OpenGlBackend::updateBuffer(BufferId buffer, size_t offset, size_t bytes, const void* data) {
    if (!buffer) return ErrorInvalidCall;
    if (boundArray_ != buffer) glBindBuffer(GL_ARRAY_BUFFER, buffer);
    boundArray_ = buffer;
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), data);
    bufferTraffic_.bytesUploaded += bytes;
    return Ok;
}

void OpenGlBackend::destroyBuffer(BufferId buffer) {
    if (!buffer) return;
    GLuint name = buffer;
    glDeleteBuffers(1, &name);
    // OpenGL drops the bindings of a deleted buffer and may give its name out again. Without these
    // resets a new buffer of the same name would seem bound already, and its glBindBuffer would be
    // skipped.
    if (boundArray_ == name) boundArray_ = 0;
    if (boundElements_ == name) boundElements_ = 0;
}

}  // namespace platform::gfx

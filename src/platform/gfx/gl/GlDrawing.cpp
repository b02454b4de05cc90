// Render states, texture and sampler bindings, vertex input and draws in OpenGL's terms. Each
// call sends only what differs from what this context already has.
#include "platform/gfx/gl/OpenGlBackend.h"

namespace platform::gfx {
namespace {

// The table is indexed by the state value itself, so its order must not change: 4 gives GL_LEQUAL.
// Both 0 and values above 8 let everything pass.
GLenum glCompare(unsigned cmp) {
    static const GLenum table[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return cmp <= 8 ? table[cmp] : GL_ALWAYS;
}

// A factor not listed here counts as one.
GLenum glBlendFactor(unsigned blend) {
    switch (blend) {
    case BlendZero: return GL_ZERO;
    case BlendOne: return GL_ONE;
    case BlendSrcColor: return GL_SRC_COLOR;
    case BlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendSrcAlpha: return GL_SRC_ALPHA;
    case BlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendDestAlpha: return GL_DST_ALPHA;
    case BlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendDestColor: return GL_DST_COLOR;
    case BlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

// Addition is the fallback, so the ordinary add operation needs no case of its own.
GLenum glBlendEquationOf(unsigned op) {
    switch (op) {
    case BlendOpSubtract: return GL_FUNC_SUBTRACT;
    case BlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOpMin: return GL_MIN;
    case BlendOpMax: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum glAddress(unsigned address) {
    switch (address) {
    case AddressMirror: return GL_MIRRORED_REPEAT;
    case AddressClamp: return GL_CLAMP_TO_EDGE;
    case AddressBorder: return GL_CLAMP_TO_BORDER;
    // OpenGL 3.3 has no mirror-once mode in its core. Mirrored repeat gives the same result for
    // coordinates from -1 to 1 and goes on mirroring beyond them.
    case AddressMirrorOnce: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

GLenum glPrimitive(PrimitiveType type) {
    switch (type) {
    case PtPointList: return GL_POINTS;
    case PtLineList: return GL_LINES;
    case PtLineStrip: return GL_LINE_STRIP;
    case PtTriangleStrip: return GL_TRIANGLE_STRIP;
    case PtTriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Attribute location of a declaration element, by usage and index (see GlShaders.cpp).
int attributeLocation(const VertexElement& e) {
    // The sixteen locations 0 to 15 are all given out here: colours take 4 and 5, texture
    // coordinates 6 to 13, a second position 14. The numbers must match the shader inputs. Both
    // kinds of position share location 0, so if a declaration had both, the later one would win. A
    // result of -1 means that the element is skipped.
    switch (e.usage) {
    case DeclUsagePosition: return e.usageIndex == 0 ? 0 : e.usageIndex == 1 ? 14 : -1;
    case DeclUsagePositionT: return e.usageIndex == 0 ? 0 : -1;
    case DeclUsageBlendWeight: return e.usageIndex == 0 ? 1 : -1;
    case DeclUsageBlendIndices: return e.usageIndex == 0 ? 2 : -1;
    case DeclUsageNormal: return e.usageIndex == 0 ? 3 : -1;
    case DeclUsageColor: return e.usageIndex < 2 ? 4 + e.usageIndex : -1;
    case DeclUsageTexCoord: return e.usageIndex < 8 ? 6 + e.usageIndex : -1;
    case DeclUsageTangent: return e.usageIndex == 0 ? 15 : -1;
    default: return -1;
    }
}

// With a buffer bound to GL_ARRAY_BUFFER, the pointer argument is a byte offset into it. The
// caller must bind that buffer first, since OpenGL records the binding at the moment of this call.
void setAttributePointer(int location, const VertexElement& e, GLsizei stride, uintptr_t offset) {
    const void* pointer = reinterpret_cast<const void*>(offset);
    GLuint at = static_cast<GLuint>(location);
    switch (e.type) {
    case DeclFloat1: glVertexAttribPointer(at, 1, GL_FLOAT, GL_FALSE, stride, pointer); break;
    case DeclFloat2: glVertexAttribPointer(at, 2, GL_FLOAT, GL_FALSE, stride, pointer); break;
    case DeclFloat3: glVertexAttribPointer(at, 3, GL_FLOAT, GL_FALSE, stride, pointer); break;
    case DeclFloat4: glVertexAttribPointer(at, 4, GL_FLOAT, GL_FALSE, stride, pointer); break;
    // GL_BGRA in place of a component count swaps red and blue on reading, so bytes stored B, G,
    // R, A arrive as r, g, b, a. OpenGL accepts it with unsigned bytes only when they are
    // normalised.
    case DeclColor: glVertexAttribPointer(at, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer); break;
    // Not normalised, so a byte of 255 reaches the shader as 255.0, which suits indices;
    // DeclUByte4N below turns the same byte into 1.0.
    case DeclUByte4: glVertexAttribPointer(at, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, pointer); break;
    case DeclUByte4N: glVertexAttribPointer(at, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer); break;
    case DeclShort2: glVertexAttribPointer(at, 2, GL_SHORT, GL_FALSE, stride, pointer); break;
    case DeclShort4: glVertexAttribPointer(at, 4, GL_SHORT, GL_FALSE, stride, pointer); break;
    default: break;
    }
}

GLenum polygonMode(unsigned fill) {
    return fill == FillWireframe ? GL_LINE : fill == FillPoint ? GL_POINT : GL_FILL;
}

}  // namespace

// depth_ mirrors what the context holds, and fields equal to it are not sent. Code that changes
// depth state directly must keep depth_ in step, or a later call here will skip a change that is
// needed.
void OpenGlBackend::setDepth(const DepthSettings& depth) {
    if (depth.test != depth_.test) {
        if (depth.test) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    }
    if (depth.compare != depth_.compare) glDepthFunc(glCompare(depth.compare));
    if (depth.write != depth_.write) glDepthMask(depth.write ? GL_TRUE : GL_FALSE);
    depth_ = depth;
}

void OpenGlBackend::setBlend(const BlendSettings& blend) {
    if (blend.enable != blend_.enable) {
        if (blend.enable) glEnable(GL_BLEND); else glDisable(GL_BLEND);
    }
    // Factors and operations matter only while blending; they are sent once it is on.
    if (blend.enable) {
        // This is a reference, not a copy: the comparisons below must be finished before blend_ is
        // overwritten.
        const BlendSettings& was = blend_;
        // separateAlpha counts in both tests because switching it changes which call is made. The
        // alpha values get stored even while it is off and they are not sent, so comparing values
        // alone would miss them when it turns on.
        bool factors = blend.source != was.source || blend.dest != was.dest || blend.sourceAlpha != was.sourceAlpha ||
                       blend.destAlpha != was.destAlpha || blend.separateAlpha != was.separateAlpha;
        bool ops = blend.op != was.op || blend.opAlpha != was.opAlpha || blend.separateAlpha != was.separateAlpha;
        // Until blending has been on once, blend_ says nothing about the context's factors, so
        // they are sent whatever the comparison gives.
        if (!blendKnown_ || factors) {
            if (blend.separateAlpha)
                glBlendFuncSeparate(glBlendFactor(blend.source), glBlendFactor(blend.dest),
                                    glBlendFactor(blend.sourceAlpha), glBlendFactor(blend.destAlpha));
            else
                glBlendFunc(glBlendFactor(blend.source), glBlendFactor(blend.dest));
        }
        if (!blendKnown_ || ops) {
            if (blend.separateAlpha)
                glBlendEquationSeparate(glBlendEquationOf(blend.op), glBlendEquationOf(blend.opAlpha));
            else
                glBlendEquation(glBlendEquationOf(blend.op));
        }
        blendKnown_ = true;
        blend_ = blend;
    } else {
        // Just the flag is stored, because the new factors were not sent. Say One/Zero was sent,
        // then blending goes off with SrcAlpha/InvSrcAlpha and comes back on with that pair: the
        // comparison is still against One/Zero, so the new pair goes out.
        blend_.enable = false;
    }
}

void OpenGlBackend::setRaster(const RasterSettings& raster) {
    // Enabling culling and choosing the face are separate in OpenGL. While culling is off
    // raster_.cull holds CullNone, so turning it on again also sends the face.
    bool cull = raster.cull != CullNone, wasCull = raster_.cull != CullNone;
    if (cull != wasCull) {
        if (cull) glEnable(GL_CULL_FACE); else glDisable(GL_CULL_FACE);
    }
    // The game's front faces run clockwise on its screen; its rows, top first, make them
    // counter-clockwise to OpenGL (glFrontFace stays GL_CCW).
    if (cull && raster.cull != raster_.cull) glCullFace(raster.cull == CullClockwise ? GL_FRONT : GL_BACK);
    // Core OpenGL takes the polygon mode for front and back together, not for one side.
    if (raster.fill != raster_.fill) glPolygonMode(GL_FRONT_AND_BACK, polygonMode(raster.fill));
    if (raster.colourWrite != raster_.colourWrite) {
        unsigned mask = raster.colourWrite;
        // Bits 1, 2, 4 and 8 allow red, green, blue and alpha. A mask of 7 writes colour and
        // leaves the target's alpha as it was.
        glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                    mask & 8 ? GL_TRUE : GL_FALSE);
    }
    raster_ = raster;
}

void OpenGlBackend::bindTexture(unsigned unit, TextureId texture, TextureKind kind) {
    // Units from samplerCount upwards are out of reach here; GlObjects.cpp uses the one at
    // samplerCount for creation and uploads.
    if (unit >= samplerCount) return;
    // No texture is recorded as target 0, whatever kind was passed, so repeated unbinding compares
    // equal and returns early.
    GLenum target = texture ? (kind == TextureKind::Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D) : 0;
    if (boundNames_[unit] == texture && boundTargets_[unit] == target) return;
    // Binding acts on the active unit, so the switch has to come first. activeUnit_ is shared with
    // the uploads, which move it to their own unit.
    if (activeUnit_ != unit) glActiveTexture(GL_TEXTURE0 + unit);
    activeUnit_ = unit;
    // A unit has separate 2D and cube bindings, so the old target is cleared when the kind
    // changes. This line also does the work of unbinding: with texture 0 the target is 0 and
    // differs from the old one.
    if (boundTargets_[unit] && boundTargets_[unit] != target) glBindTexture(boundTargets_[unit], 0);
    if (texture) glBindTexture(target, texture);
    boundNames_[unit] = texture;
    boundTargets_[unit] = target;
}

// Each unit has a sampler object, and its settings take the place of those in whichever texture is
// bound there. Nothing is compared here: the parameters go out on each call.
void OpenGlBackend::setSampler(unsigned unit, const SamplerSettings& s) {
    if (unit >= samplerCount) return;
    GLuint sampler = samplers_[unit];
    const SamplerFiltering& f = s.filtering;
    // A filter that uses mipmaps would make a texture without a full chain incomplete, so the
    // plain filter stands unless hasMips is set. mip 1 picks the nearest level and 2 blends two
    // levels; another value stays on the base level.
    GLenum minFilter = f.linearMin ? GL_LINEAR : GL_NEAREST;
    if (s.hasMips && f.mip == 1) minFilter = f.linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (s.hasMips && f.mip == 2) minFilter = f.linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, f.linearMag ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(glAddress(s.addressU)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(glAddress(s.addressV)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(glAddress(s.addressW)));
    Color border = s.border;
    // ARGB is taken apart into the R, G, B, A order OpenGL wants: 0x80FF0000 becomes 1, 0, 0 and
    // about 0.5.
    const GLfloat borderColor[4] = {((border >> 16) & 0xFF) / 255.0f, ((border >> 8) & 0xFF) / 255.0f,
                                    (border & 0xFF) / 255.0f, ((border >> 24) & 0xFF) / 255.0f};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, borderColor);
    // Skipped when the context's limit is not above 1. The value must be at least 1, as OpenGL
    // refuses less.
    if (maxAnisotropy_ > 1.0f) glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, f.maxAnisotropy);
}

// A nonzero userStride means that vertices come from userVertexBuffer_, which drawUser fills, and
// the stream bindings are then ignored. Otherwise each element reads from the buffer of its own
// stream.
void OpenGlBackend::setVertexInput(const VertexElement* elements, size_t count, const StreamBinding streams[4],
                                   unsigned userStride) {
    unsigned enabled = 0;
    for (size_t i = 0; i < count; ++i) {
        const VertexElement& e = elements[i];
        int location = attributeLocation(e);
        // The stream test also drops the closing element of a declaration. Its usage and index are
        // 0, which would map to the position's location, but its stream is 0xFF.
        if (location < 0 || e.stream >= 4) continue;
        const StreamBinding& stream = streams[e.stream];
        GLuint buffer;
        GLsizei stride;
        uintptr_t offset;
        if (userStride) {
            // User vertices are one block, which stands for stream 0; elements of other streams
            // have no data and stay disabled.
            if (e.stream != 0) continue;
            buffer = userVertexBuffer_;
            stride = GLsizei(userStride);
            offset = e.offset;
        } else {
            if (!stream.buffer) continue;
            buffer = stream.buffer;
            stride = GLsizei(stream.stride);
            // Stream offset and element offset add up: a stream starting at byte 64 with an
            // element at 12 reads from byte 76.
            offset = uintptr_t(stream.offset) + e.offset;
        }
        if (boundArray_ != buffer) glBindBuffer(GL_ARRAY_BUFFER, buffer);
        boundArray_ = buffer;
        setAttributePointer(location, e, stride, offset);
        // The divisor stays with the location between draws, so 0 is sent as well; otherwise a
        // location once used per instance would go on stepping that way.
        glVertexAttribDivisor(GLuint(location), !userStride && stream.perInstance ? 1 : 0);
        enabled |= 1u << location;
    }
    for (unsigned location = 0; location < 16; ++location) {
        bool want = enabled & (1u << location);
        // Just the locations that changed are switched. If 0, 1 and 2 were on and the new mask is
        // 5, for 0 and 2, then 1 alone is turned off.
        if (want != bool(enabledAttributes_ & (1u << location))) {
            if (want) glEnableVertexAttribArray(location); else glDisableVertexAttribArray(location);
        }
    }
    // Inputs a declaration lacks read as the platform's defaults: white diffuse, zero coordinates.
    if (!(enabled & (1u << 4))) glVertexAttrib4f(4, 1, 1, 1, 1);
    enabledAttributes_ = enabled;
}

void OpenGlBackend::draw(PrimitiveType type, unsigned start, unsigned count, unsigned instances, bool depthStencil) {
    beforeDraw(depthStencil);
    // Zero instances means an ordinary draw, not an empty one. start and count are in vertices.
    if (instances) glDrawArraysInstanced(glPrimitive(type), GLint(start), GLsizei(count), GLsizei(instances));
    else glDrawArrays(glPrimitive(type), GLint(start), GLsizei(count));
}

void OpenGlBackend::drawIndexed(PrimitiveType type, BufferId indices, bool wide, unsigned start, unsigned count,
                                int baseVertex, unsigned instances, bool depthStencil) {
    beforeDraw(depthStencil);
    // boundElements_ is compared on its own, apart from boundArray_, because OpenGL keeps the
    // element binding in the vertex array object.
    if (boundElements_ != indices) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    boundElements_ = indices;
    // start counts indices but OpenGL wants bytes: starting at index 6 gives 12 with 16-bit
    // indices and 24 with 32-bit ones.
    const void* offset = reinterpret_cast<const void*>(uintptr_t(start) * (wide ? 4 : 2));
    GLenum indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (instances)
        glDrawElementsInstancedBaseVertex(glPrimitive(type), GLsizei(count), indexType, offset, GLsizei(instances),
                                          baseVertex);
    else
        glDrawElementsBaseVertex(glPrimitive(type), GLsizei(count), indexType, offset, baseVertex);
}

// count is in vertices, not primitives. setVertexInput must have been called with the same stride;
// the pointers it set stay valid when storage is replaced below, since they refer to the buffer by
// name.
void OpenGlBackend::drawUser(PrimitiveType type, unsigned count, const void* vertices, unsigned stride,
                             bool depthStencil) {
    beforeDraw(depthStencil);
    size_t bytes = size_t(count) * stride;
    if (boundArray_ != userVertexBuffer_) glBindBuffer(GL_ARRAY_BUFFER, userVertexBuffer_);
    boundArray_ = userVertexBuffer_;
    // The buffer grows to the largest draw so far and does not shrink. After a draw of 1000 bytes,
    // one of 400 asks for 1000 again and fills the first 400.
    if (bytes > userVertexBufferSize_) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), vertices, GL_STREAM_DRAW);
        userVertexBufferSize_ = bytes;
    } else {
        // Asking for storage with no data lets the driver hand out fresh memory, so the upload
        // need not wait for earlier draws that still read the old contents.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(userVertexBufferSize_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices);
    }
    // Either branch above makes one storage request, so a single count covers both.
    ++bufferTraffic_.storageRequests;
    bufferTraffic_.bytesUploaded += bytes;
    glDrawArrays(glPrimitive(type), 0, GLsizei(count));
}

}  // namespace platform::gfx

// The OpenGL backend's context, back buffer, presentation and render targets, and the shared
// depth-stencil buffer that follows drawing between the window and the render targets.
#include "platform/gfx/gl/OpenGlBackend.h"

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/window/SdlWindowAccess.h"

namespace platform::gfx {
namespace {

// OpenGL can hold several error flags and returns one at a time. The limit ends the loop even if
// the driver reports an error on every call.
void clearGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// The packed colour holds alpha in the top byte, then red, green and blue: 0x80FF0000 becomes red
// 1.0 and alpha 128 / 255, about 0.5.
void colourOf(Color colour, GLfloat rgba[4]) {
    rgba[0] = ((colour >> 16) & 0xFF) / 255.0f;
    rgba[1] = ((colour >> 8) & 0xFF) / 255.0f;
    rgba[2] = (colour & 0xFF) / 255.0f;
    rgba[3] = ((colour >> 24) & 0xFF) / 255.0f;
}

// Sizes are not compared. For the back buffer the other fields still count, so a view of it has to
// leave texture, level and face at their defaults to match the one present() builds.
bool sameTarget(const TargetView& a, const TargetView& b) {
    return a.kind == b.kind && a.texture == b.texture && a.level == b.level && a.face == b.face;
}

// A software rasteriser (Mesa's llvmpipe) allocates its scene anew for every frame and frees it
// at the end; were the allocator to hand that memory back to the kernel each time, faulting it in
// again would cost about 0.1 ms a draw, and the same frame would take 5 ms in one run and 100 ms
// in the next. Freed memory up to this much stays in the process.
constexpr int keptFreeMemory = 256 << 20;

}  // namespace

// SDL reads these when a window or context is created, so they must be set beforehand. It treats
// the sizes as minimums, which is why the constructor measures the depth and stencil bits it
// really got.
void requestDeviceContext(bool depthStencil) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthStencil ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depthStencil ? 8 : 0);
}

// Returns null with the reason in why if there is no window or no context. On success the caller
// owns the returned object, which in turn owns the context.
RenderBackend* createOpenGlBackend(window::Handle handle, const PresentParameters& parameters, std::string& why) {
    SDL_Window* window = window::sdlWindowOf(handle);
    if (!window) {
        why = "no window";
        return nullptr;
    }
    requestDeviceContext(parameters.enableAutoDepthStencil);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        why = std::string("No OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    // A function-local static makes the setting once per process, however many backends are
    // created.
    static const bool memoryKept = mallopt(M_TRIM_THRESHOLD, keptFreeMemory) == 1;
    (void)memoryKept;
    return new OpenGlBackend(handle, window, context);
}

OpenGlBackend::OpenGlBackend(window::Handle windowHandle, SDL_Window* window, SDL_GLContext context)
    : windowHandle_(windowHandle), window_(window), context_(context) {
    SDL_GL_MakeCurrent(window_, context_);
    // The core profile draws nothing without a vertex array object, so one is bound here from the
    // start.
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    // The draw framebuffer carries the render targets and the depth one nothing but the shared
    // depth-stencil buffer. The read and scratch ones serve bindSingle, so that copies and fills
    // leave the render targets' attachments alone.
    glGenFramebuffers(1, &drawFramebuffer_);
    glGenFramebuffers(1, &readFramebuffer_);
    glGenFramebuffers(1, &scratchFramebuffer_);
    glGenFramebuffers(1, &depthFramebuffer_);
    glGenSamplers(samplerCount, samplers_);
    // A bound sampler object overrides the sampling parameters of whatever texture is on its unit.
    for (unsigned unit = 0; unit < samplerCount; ++unit) glBindSampler(unit, samplers_[unit]);
    glGenBuffers(1, &userVertexBuffer_);
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    // Negating y in dxToGl reverses the winding, so a triangle that is clockwise in the game's
    // clip space counts as counter-clockwise, and front, here.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);

    // Whether the window's own framebuffer has the depth and stencil the device shares.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint depthType = GL_NONE, stencilType = GL_NONE, depthBits = 0, stencilBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &stencilType);
    // Asking for the size of an attachment that does not exist is an error, so the type is queried
    // first and the bits stay 0 without one.
    if (depthType != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    if (stencilType != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                              &stencilBits);
    // The match must be exact because the shared buffer is GL_DEPTH24_STENCIL8 and depth copies
    // demand equal formats.
    windowHasDepthStencil_ = depthBits == 24 && stencilBits == 8;
    clipControl_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    clearGlErrors();
}

OpenGlBackend::~OpenGlBackend() {
    // Once the game window is gone its context goes with it, and every object in it.
    if (makeCurrent()) {
        releaseBackBuffer();
        for (GlProgram& program : programs_)
            if (program.id) glDeleteProgram(program.id);
        glDeleteSamplers(samplerCount, samplers_);
        glDeleteBuffers(1, &userVertexBuffer_);
        glDeleteFramebuffers(1, &drawFramebuffer_);
        glDeleteFramebuffers(1, &readFramebuffer_);
        glDeleteFramebuffers(1, &scratchFramebuffer_);
        glDeleteFramebuffers(1, &depthFramebuffer_);
        glDeleteVertexArrays(1, &vertexArray_);
    }
    // The context is detached only if it is the current one, so that another context in use on
    // this thread stays current.
    if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
}

// The window is checked first, because window_ must not be handed to SDL once the window is gone.
// A false result means that no OpenGL call may follow.
bool OpenGlBackend::makeCurrent() {
    if (!window::isWindow(windowHandle_)) return false;
    if (SDL_GL_GetCurrentContext() != context_ && SDL_GL_MakeCurrent(window_, context_) != 0) return false;
    return true;
}

bool OpenGlBackend::windowMinimised() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }

// Back buffer and presentation ----------------------------------------------------------------

bool OpenGlBackend::chooseWindowMode() const {
    // Drawing straight into the window needs the clip-space origin turned over, as its rows run
    // bottom first, and glClipControl does that.
    if (!clipControl_) return false;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    // The drawable size is in pixels, which can differ from the window's size on scaled displays.
    // One pixel of difference already calls for the scaled copy.
    if (unsigned(width) != width_ || unsigned(height) != height_) return false;
    return !parameters_.enableAutoDepthStencil || windowHasDepthStencil_;
}

void OpenGlBackend::makeOffscreenBackBuffer() {
    // This unit lies just past those with samplers, so the texture bindings that draws use are not
    // disturbed. activeUnit_ has to follow every such switch.
    glActiveTexture(GL_TEXTURE0 + samplerCount);
    activeUnit_ = samplerCount;
    glGenTextures(1, &backBufferTexture_);
    glBindTexture(GL_TEXTURE_2D, backBufferTexture_);
    // With no mipmaps below it, the texture would be incomplete under the default maximum level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width_), GLsizei(height_), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
}

// An earlier back buffer must have been released first: the names are overwritten here, and
// without automatic depth a leftover depthStencil_ would be attached again. Returns false with
// everything released if OpenGL reports an error.
bool OpenGlBackend::createBackBuffer(const PresentParameters& parameters) {
    parameters_ = parameters;
    SDL_SetWindowSize(window_, int(parameters.backBufferWidth), int(parameters.backBufferHeight));
    if (parameters.windowed) {
        SDL_SetWindowFullscreen(window_, 0);
    } else if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    // Presenting never waits for the vertical retrace when the interval says immediate.
    SDL_GL_SetSwapInterval(parameters.presentationInterval == PresentIntervalImmediate ? 0 : 1);

    // A size of 0 becomes 1, so that the storage is never empty.
    width_ = parameters.backBufferWidth ? parameters.backBufferWidth : 1;
    height_ = parameters.backBufferHeight ? parameters.backBufferHeight : 1;
    clearGlErrors();
    if (parameters.enableAutoDepthStencil) {
        glGenRenderbuffers(1, &depthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width_), GLsizei(height_));
    }
    // The depth framebuffer and the draw framebuffer share one renderbuffer. Depth copies can
    // therefore go through the former without depending on the colour attachments of the moment. A
    // name of 0 detaches.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthFramebuffer_);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    for (TargetView& target : targets_) target = TargetView{};
    attachedKnown_ = false;
    bound_ = Framebuffer::Offscreen;

    windowMode_ = chooseWindowMode();
    if (windowMode_ && depthStencil_) {
        // The depth content moves between the window and the render targets by copies, which
        // need the two buffers' formats to agree.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthFramebuffer_);
        // Copying one pixel is a trial: OpenGL rejects the call if the depth formats differ, and
        // the offscreen texture is used instead.
        glBlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
        if (glGetError() != GL_NO_ERROR) windowMode_ = false;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
    }
    if (!windowMode_) makeOffscreenBackBuffer();
    depthHome_ = windowMode_ ? Framebuffer::Window : Framebuffer::Offscreen;
    // Nothing has been drawn yet, so the first move of the depth buffer can be a clear instead of
    // a copy.
    depthClean_ = true;
    if (glGetError() != GL_NO_ERROR) {
        releaseBackBuffer();
        return false;
    }
    return true;
}

void OpenGlBackend::releaseBackBuffer() {
    dropTextureFills(0);
    depthClearWaiting_ = false;
    if (backBufferTexture_) glDeleteTextures(1, &backBufferTexture_);
    if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
    backBufferTexture_ = depthStencil_ = 0;
    // Names just deleted may be handed out again, so the remembered targets and attachments are
    // forgotten; comparing against them could take a new texture for the old one.
    for (TargetView& target : targets_) target = TargetView{};
    attachedKnown_ = false;
}

Result OpenGlBackend::present() {
    TargetView backBuffer;
    backBuffer.kind = TargetView::Kind::BackBuffer;
    // A clear that no draw followed is still waiting, and the frame would be shown without it.
    settleFills(backBuffer);
    if (!windowMode_) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window_, &width, &height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBufferTexture_, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The texture's row 0 is the top and the window's is the bottom, so the destination runs
        // from height down to 0. The filter smooths the result if the sizes differ.
        glBlitFramebuffer(0, 0, GLint(width_), GLint(height_), 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    }
    SDL_GL_SwapWindow(window_);
    // A window that no longer matches the back buffer (a full-screen size the display could not
    // give) gets the scaled copy from the next frame on; one that matches again is drawn into.
    bool wanted = chooseWindowMode();
    if (wanted != windowMode_) {
        if (wanted) {
            glDeleteTextures(1, &backBufferTexture_);
            backBufferTexture_ = 0;
        } else {
            makeOffscreenBackBuffer();
        }
        windowMode_ = wanted;
        // The back buffer now means another surface, so the targets are forgotten and have to be
        // set again before the next clear or draw into them. The depth content stays where
        // depthHome_ says until followDepth moves it.
        for (TargetView& target : targets_) target = TargetView{};
        attachedKnown_ = false;
    }
    rebindDrawTargets();
    return Ok;
}

// Targets --------------------------------------------------------------------------------------

void OpenGlBackend::attach(GLenum binding, GLenum attachment, const TargetView& target) {
    switch (target.kind) {
    case TargetView::Kind::TextureLevel:
        glFramebufferTexture2D(binding, attachment, GL_TEXTURE_2D, target.texture, GLint(target.level));
        break;
    case TargetView::Kind::CubeFace:
        // The six face constants are consecutive in the order +X, -X, +Y, -Y, +Z, -Z, so face 2
        // gives +Y.
        glFramebufferTexture2D(binding, attachment, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + target.face), target.texture,
                               GLint(target.level));
        break;
    case TargetView::Kind::BackBuffer:
        // The window's buffer cannot be attached to a framebuffer object, so in window mode this
        // detaches.
        glFramebufferTexture2D(binding, attachment, GL_TEXTURE_2D, windowMode_ ? 0 : backBufferTexture_, 0);
        break;
    case TargetView::Kind::None:
        glFramebufferTexture2D(binding, attachment, GL_TEXTURE_2D, 0, 0);
        break;
    }
}

// Puts back the draw binding that targets_ calls for; whatever binds another draw framebuffer ends
// with this. The clip-space origin changes along with the kind of framebuffer, since shaders
// always write the top row first.
void OpenGlBackend::rebindDrawTargets() {
    if (windowMode_ && targets_[0].kind == TargetView::Kind::BackBuffer) {
        // The window's framebuffer cannot be combined with textures: further targets get nothing.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (bound_ != Framebuffer::Window) glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        bound_ = Framebuffer::Window;
        return;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
    if (bound_ != Framebuffer::Offscreen) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    bound_ = Framebuffer::Offscreen;
}

TargetShape OpenGlBackend::setTargets(const TargetView targets[4]) {
    bool toWindow = windowMode_ && targets[0].kind == TargetView::Kind::BackBuffer;
    if (!toWindow) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
        bool changed = false;
        // attached_ remembers what the draw framebuffer holds, even while the window is bound, so
        // returning from the window to the same targets attaches nothing.
        for (GLenum i = 0; i < 4; ++i)
            if (!attachedKnown_ || !sameTarget(targets[i], attached_[i])) {
                attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, targets[i]);
                attached_[i] = targets[i];
                changed = true;
            }
        attachedKnown_ = true;
        if (changed) {
            GLenum buffers[4];
            for (GLenum i = 0; i < 4; ++i)
                buffers[i] = targets[i].kind != TargetView::Kind::None ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
            // Draw buffer i receives fragment output i. An empty slot stays in the list as
            // GL_NONE, so that later targets keep their numbers.
            glDrawBuffers(4, buffers);
        }
    }
    for (int i = 0; i < 4; ++i) targets_[i] = targets[i];
    rebindDrawTargets();
    // The size of the first target decides, and setting targets resets the viewport to all of it.
    TargetShape shape{targets[0].width, targets[0].height};
    glViewport(0, 0, GLsizei(shape.width), GLsizei(shape.height));
    return shape;
}

// Returns true if the target is the window itself. The caller then has to turn its y coordinates
// over, and passes the same value to releaseSingle.
bool OpenGlBackend::bindSingle(GLenum binding, const TargetView& target) {
    if (windowMode_ && target.kind == TargetView::Kind::BackBuffer) {
        glBindFramebuffer(binding, 0);
        if (binding == GL_READ_FRAMEBUFFER) glReadBuffer(GL_BACK);
        return true;
    }
    GLuint framebuffer = binding == GL_READ_FRAMEBUFFER ? readFramebuffer_ : scratchFramebuffer_;
    glBindFramebuffer(binding, framebuffer);
    attach(binding, GL_COLOR_ATTACHMENT0, target);
    if (binding == GL_READ_FRAMEBUFFER) glReadBuffer(GL_COLOR_ATTACHMENT0);
    else glDrawBuffer(GL_COLOR_ATTACHMENT0);
    return false;
}

// Lets go of what bindSingle attached, so that a texture deleted later is not kept alive by it.
void OpenGlBackend::releaseSingle(GLenum binding, bool window) {
    if (window) return;
    glBindFramebuffer(binding, binding == GL_READ_FRAMEBUFFER ? readFramebuffer_ : scratchFramebuffer_);
    glFramebufferTexture2D(binding, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
}

// Colour and depth masks also limit clears, so clears open them and then come here. A colour mask
// of 7 leaves red, green and blue writable and alpha closed.
void OpenGlBackend::restoreMasks() {
    unsigned mask = raster_.colourWrite;
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                mask & 8 ? GL_TRUE : GL_FALSE);
    glDepthMask(depth_.write ? GL_TRUE : GL_FALSE);
}

// The depth content lives in one framebuffer at a time: the window's, or the render targets'.
void OpenGlBackend::followDepth() {
    if (!depthStencil_) return;
    // Being in the right framebuffer is not enough while a clear is still waiting to be made.
    if (bound_ == depthHome_ && !depthClearWaiting_) return;
    // A clean buffer holds one known depth and stencil value throughout, so clearing at the new
    // place gives the same content as a copy would, at less cost. A waiting clear always takes
    // this branch, because clear() sets both flags together.
    if (depthClean_) {
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClearBufferfi(GL_DEPTH_STENCIL, 0, cleanZ_, cleanStencil_);
        restoreMasks();
    } else {
        GLint h = GLint(height_), w = GLint(width_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, depthHome_ == Framebuffer::Window ? 0 : depthFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, bound_ == Framebuffer::Window ? 0 : depthFramebuffer_);
        // Rows run the other way in the other framebuffer.
        glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
        // Drawing needs the framebuffer with the colour targets again, not the depth-only one the
        // copy used.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, bound_ == Framebuffer::Window ? 0 : drawFramebuffer_);
    }
    depthHome_ = bound_;
    depthClearWaiting_ = false;
}

bool OpenGlBackend::samplesItsTarget() const {
    if (bound_ == Framebuffer::Window) return false;
    // Each step takes the lowest set bit and removes it: a mask of 6 visits unit 1, then unit 2.
    for (unsigned units = boundSampledUnits_; units; units &= units - 1) {
        GLuint texture = boundNames_[__builtin_ctz(units)];
        if (!texture) continue;
        for (const TargetView& target : attached_) {
            GLuint drawn = target.kind == TargetView::Kind::BackBuffer ? backBufferTexture_
                           : target.kind == TargetView::Kind::None    ? 0
                                                                       : target.texture;
            // Names alone are compared, so sampling one level while drawing into another level of
            // the same texture counts as well.
            if (drawn == texture) return true;
        }
    }
    return false;
}

// Has to run before each draw, once targets, program and textures are set. Fills come first
// because they may bind other framebuffers; the depth content then moves to where the draw goes. A
// draw without depth or stencil leaves that content where it is.
void OpenGlBackend::beforeDraw(bool depthStencil) {
    settleFillsForDraw();
    if (samplesItsTarget()) ++selfSampledDraws_;
    if (!depthStencil) return;
    followDepth();
    if (depth_.test && depth_.write) depthClean_ = false;
}

void OpenGlBackend::clear(unsigned flags, Color colour, float z, unsigned stencil) {
    // Colour clears are put off, so clearing a target twice before drawing costs one fill.
    if (flags & ClearTarget) {
        int count = bound_ == Framebuffer::Window ? 1 : 4;
        for (int i = 0; i < count; ++i)
            if (targets_[i].kind != TargetView::Kind::None) deferFill(targets_[i], colour);
    }
    if ((flags & (ClearZBuffer | ClearStencil)) && depthStencil_) {
        GLint s = GLint(stencil & 0xFF);
        // With both parts replaced the old content is worthless, so the bound framebuffer becomes
        // its home without a copy. Clearing again before a draw just replaces the values.
        if ((flags & ClearZBuffer) && (flags & ClearStencil)) {
            // Made where the next draw that uses the depth buffer is made.
            depthHome_ = bound_;
            depthClean_ = true;
            depthClearWaiting_ = true;
            cleanZ_ = z;
            cleanStencil_ = s;
        } else {
            // Clearing one part must keep the other, so the current content is brought here first.
            followDepth();
            glDepthMask(GL_TRUE);
            glStencilMask(0xFF);
            if (flags & ClearZBuffer) glClearBufferfv(GL_DEPTH, 0, &z);
            else glClearBufferiv(GL_STENCIL, 0, &s);
            // The two parts may no longer hold the remembered clean values, so the next move has
            // to be a real copy.
            depthClean_ = false;
            restoreMasks();
        }
    }
}

// Fills ---------------------------------------------------------------------------------------

void OpenGlBackend::fill(const TargetView& target, const Rect* rect, Color colour) {
    // A fill of the whole target hides whatever was there, so it can wait and replace one already
    // waiting.
    if (!rect) return deferFill(target, colour);
    // A whole fill still waiting must go first, or it would later cover this rectangle.
    settleFills(target);
    fillNow(target, rect, colour);
}

// Keeps at most one waiting fill for a target, the latest, which is why settleFills can stop at
// its first match.
void OpenGlBackend::deferFill(const TargetView& target, Color colour) {
    for (WaitingFill& waiting : waitingFills_)
        if (sameTarget(waiting.target, target)) {
            waiting.colour = colour;
            return;
        }
    waitingFills_.push_back(WaitingFill{target, colour});
}

void OpenGlBackend::fillNow(const TargetView& target, const Rect* rect, Color colour) {
    bool window = bindSingle(GL_DRAW_FRAMEBUFFER, target);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (rect) {
        glEnable(GL_SCISSOR_TEST);
        // The scissor box counts from the window's bottom: in a height of 600, rows 10 to 30 give
        // y = 570 with a height of 20. Without a rectangle, filling everything relies on the
        // scissor test being off already, as this method leaves it.
        GLint y = window ? GLint(target.height) - rect->bottom : rect->top;
        glScissor(rect->left, y, rect->right - rect->left, rect->bottom - rect->top);
    }
    GLfloat rgba[4];
    colourOf(colour, rgba);
    glClearBufferfv(GL_COLOR, 0, rgba);
    glDisable(GL_SCISSOR_TEST);
    restoreMasks();
    releaseSingle(GL_DRAW_FRAMEBUFFER, window);
    rebindDrawTargets();
}

void OpenGlBackend::settleFills(const TargetView& target) {
    for (size_t i = 0; i < waitingFills_.size(); ++i)
        if (sameTarget(waitingFills_[i].target, target)) {
            // Taken as a copy, because erasing the entry would leave a reference pointing at
            // another fill or past the end.
            const WaitingFill waiting = waitingFills_[i];
            waitingFills_.erase(waitingFills_.begin() + std::ptrdiff_t(i));
            fillNow(waiting.target, nullptr, waiting.colour);
            return;
        }
}

// Makes the waiting fills of every level and face of the texture, since a shader may read any of
// them. After an erase the next entry has moved into position i, so i stays put.
void OpenGlBackend::settleTextureFills(GLuint texture) {
    for (size_t i = 0; i < waitingFills_.size();) {
        const WaitingFill waiting = waitingFills_[i];
        if (waiting.target.kind == TargetView::Kind::BackBuffer || waiting.target.texture != texture) {
            ++i;
            continue;
        }
        waitingFills_.erase(waitingFills_.begin() + std::ptrdiff_t(i));
        fillNow(waiting.target, nullptr, waiting.colour);
    }
}

void OpenGlBackend::dropTextureFills(GLuint texture) {
    // Texture 0 stands for the back buffer.
    waitingFills_.erase(std::remove_if(waitingFills_.begin(), waitingFills_.end(),
                                       [texture](const WaitingFill& waiting) {
                                           // These fills are dropped without being made. Left
                                           // waiting, they could hit a later texture that was
                                           // given the same name.
                                           return texture ? waiting.target.kind != TargetView::Kind::BackBuffer &&
                                                                waiting.target.texture == texture
                                                          : waiting.target.kind == TargetView::Kind::BackBuffer;
                                       }),
                        waitingFills_.end());
}

void OpenGlBackend::settleFillsForDraw() {
    if (waitingFills_.empty()) return;
    // Textures the draw reads are filled first, through framebuffers of their own. The fills of
    // its targets are then made below in the framebuffer already bound, which saves a switch for
    // each.
    for (unsigned units = boundSampledUnits_; units; units &= units - 1)
        if (GLuint texture = boundNames_[__builtin_ctz(units)]) settleTextureFills(texture);
    // The window's framebuffer holds the back buffer alone; the render targets' up to four.
    const bool window = bound_ == Framebuffer::Window;
    // Attachments that may name a deleted texture are not trusted: their fills wait on.
    if (!window && !attachedKnown_) return;
    bool masksOpen = false;
    for (GLint i = 0; i < (window ? 1 : 4) && !waitingFills_.empty(); ++i) {
        // The attachments are used rather than targets_ because they are what the clear by index
        // really reaches.
        const TargetView& drawn = window ? targets_[0] : attached_[i];
        if (drawn.kind == TargetView::Kind::None) continue;
        for (size_t k = 0; k < waitingFills_.size(); ++k) {
            if (!sameTarget(waitingFills_[k].target, drawn)) continue;
            // The masks are opened once, at the first match, and restored after the loop, so a
            // draw with nothing to fill changes no state.
            if (!masksOpen) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            masksOpen = true;
            GLfloat rgba[4];
            colourOf(waitingFills_[k].colour, rgba);
            glClearBufferfv(GL_COLOR, i, rgba);
            waitingFills_.erase(waitingFills_.begin() + std::ptrdiff_t(k));
            break;
        }
    }
    if (masksOpen) restoreMasks();
}

void OpenGlBackend::copy(const TargetView& source, const Rect& from, const TargetView& dest, const Rect& to,
                         bool linear) {
    // The source must show its pending fill before it is read, and one pending on the destination
    // would later wipe out the copy.
    settleFills(source);
    settleFills(dest);
    bool sourceWindow = bindSingle(GL_READ_FRAMEBUFFER, source);
    bool destWindow = bindSingle(GL_DRAW_FRAMEBUFFER, dest);
    // For the window, y is measured from the other edge: in a height of 600, rows 0 to 100 become
    // 600 to 500. If just one side is the window, its reversed range makes the blit turn the image
    // over; if both are, the two reversals cancel.
    GLint sy0 = from.top, sy1 = from.bottom, dy0 = to.top, dy1 = to.bottom;
    if (sourceWindow) {
        sy0 = GLint(source.height) - from.top;
        sy1 = GLint(source.height) - from.bottom;
    }
    if (destWindow) {
        dy0 = GLint(dest.height) - to.top;
        dy1 = GLint(dest.height) - to.bottom;
    }
    glBlitFramebuffer(from.left, sy0, from.right, sy1, to.left, dy0, to.right, dy1, GL_COLOR_BUFFER_BIT,
                      linear ? GL_LINEAR : GL_NEAREST);
    releaseSingle(GL_READ_FRAMEBUFFER, sourceWindow);
    releaseSingle(GL_DRAW_FRAMEBUFFER, destWindow);
    rebindDrawTargets();
}

// Writes width * height * bytes per pixel into out, top row first and without padding, so the
// caller's buffer must hold that much. A format with no OpenGL equivalent or no pixel size is
// refused before anything is touched.
Result OpenGlBackend::readTarget(const TargetView& target, int format, void* out) {
    GlFormat gl = glFormatOf(format);
    unsigned bpp = formatBytesPerPixel(format);
    if (!gl.ok || !bpp) return ErrorInvalidCall;
    settleFills(target);
    // Older errors are discarded so that the result speaks for this read.
    clearGlErrors();
    bool window = bindSingle(GL_READ_FRAMEBUFFER, target);
    // The default alignment of 4 would pad rows whose length is not a multiple of four.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(target.width), GLsizei(target.height), gl.format, gl.type, out);
    releaseSingle(GL_READ_FRAMEBUFFER, window);
    if (window) {
        // The window's rows run bottom first.
        size_t row = size_t(target.width) * bpp;
        std::vector<unsigned char> swap(row);
        auto* bytes = static_cast<unsigned char*>(out);
        // Rows are swapped in pairs from the outside in. With a height of 5, rows 0 and 4 and rows
        // 1 and 3 change places and row 2 stays.
        for (unsigned y = 0; y < target.height / 2; ++y) {
            unsigned char* a = bytes + size_t(y) * row;
            unsigned char* b = bytes + size_t(target.height - 1 - y) * row;
            std::memcpy(swap.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, swap.data(), row);
        }
    }
    return resultOfGlError(glGetError());
}

}  // namespace platform::gfx

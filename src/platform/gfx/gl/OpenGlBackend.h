#pragma once
// The OpenGL 3.3 backend of the device, for the files of this folder only; the rest of the layer
// sees it as a RenderBackend made by createOpenGlBackend.
//
// Where the back buffer is the size of the window, the game draws straight into the window's
// own framebuffer, and presenting only swaps: the clip-space origin turns to the upper left while
// the window is bound, so that the window's rows, like every render target's, run top first to
// the shaders, the rasteriser's edge rule and the winding. Without that control (before OpenGL
// 4.5 and its extension) the back buffer is a texture of our own, which presenting copies, scaled
// and flipped, into the window.
// Either way the device's one depth-stencil buffer is shared by every target: when drawing moves
// between the window and the render targets, its content follows (copied, or cleared again when
// all it holds is a clear). Clears of the depth buffer and of whole colour targets are made only
// when the target is next drawn into, so that they become part of that drawing.
#include <SDL.h>
#include <epoxy/gl.h>

#include <vector>

#include "platform/gfx/RenderBackend.h"
#include "platform/gfx/gl/CreateOpenGlBackend.h"
#include "platform/window/Window.h"

namespace platform::gfx {

// OpenGL formats of a texture format: internal format, pixel format, pixel type.
struct GlFormat {
    GLenum internal = 0, format = 0, type = 0;
    bool ok = false;
};
GlFormat glFormatOf(int format);
// Applies the channel order a format reads with (alpha of X8R8G8B8 is one, and so on).
void applyFormatSwizzle(GLenum target, int format);
// The API's result for an OpenGL error (Ok for none).
Result resultOfGlError(GLenum error);
// Asks SDL for the kind of context the device draws with (OpenGL 3.3 core, 8-bit RGBA, double
// buffered; 24-bit depth and 8-bit stencil where wanted) in the next context it makes.
void requestDeviceContext(bool depthStencil);

// The uniforms of one linked program that the device feeds.
struct GlProgram {
    GLuint id = 0;
    GLint device[int(DeviceUniform::Count)] = {};
    unsigned sampledUnits = 0;  // a bit for each texture unit the program samples
};

class OpenGlBackend : public RenderBackend {
public:
    OpenGlBackend(window::Handle windowHandle, SDL_Window* window, SDL_GLContext context);
    ~OpenGlBackend() override;

    bool makeCurrent() override;
    bool windowMinimised() const override;
    bool createBackBuffer(const PresentParameters& parameters) override;
    void releaseBackBuffer() override;
    Result present() override;
    float maxAnisotropy() const override { return maxAnisotropy_; }

    TextureId createTexture(TextureKind kind, unsigned width, unsigned height, unsigned levels, int format,
                            bool renderTarget, Result& result) override;
    Result uploadTexture(TextureId texture, TextureKind kind, int face, unsigned level, int format, int x, int y,
                         unsigned width, unsigned height, unsigned rowLength, const void* data) override;
    void destroyTexture(TextureId texture) override;
    BufferId createBuffer(size_t bytes, bool dynamic, Result& result) override;
    Result updateBuffer(BufferId buffer, size_t offset, size_t bytes, const void* data) override;
    void destroyBuffer(BufferId buffer) override;
    ProgramId createProgram(const EffectDescription* effect, const EffectPassDesc* pass, const std::string& fileName,
                            std::string& log) override;
    void destroyProgram(ProgramId program) override;
    int uniformLocation(ProgramId program, const char* name) const override;
    int deviceUniformLocation(ProgramId program, DeviceUniform uniform) const override;

    TargetShape setTargets(const TargetView targets[4]) override;
    void clear(unsigned flags, Color colour, float z, unsigned stencil) override;
    void fill(const TargetView& target, const Rect* rect, Color colour) override;
    void copy(const TargetView& source, const Rect& from, const TargetView& dest, const Rect& to,
              bool linear) override;
    Result readTarget(const TargetView& target, int format, void* out) override;

    void setDepth(const DepthSettings& depth) override;
    void setBlend(const BlendSettings& blend) override;
    void setRaster(const RasterSettings& raster) override;
    void bindTexture(unsigned unit, TextureId texture, TextureKind kind) override;
    void setSampler(unsigned unit, const SamplerSettings& sampler) override;
    void useProgram(ProgramId program) override;
    void setUniform(ProgramId program, int location, ParameterType type, int count, const float* values) override;
    void setIntUniform(ProgramId program, int location, int value) override;
    void setVectorUniform(ProgramId program, int location, const float* values, int components) override;
    void setMatrixUniform(ProgramId program, int location, const float* rowMajor) override;
    void setVertexInput(const VertexElement* elements, size_t count, const StreamBinding streams[4],
                        unsigned userStride) override;

    void draw(PrimitiveType type, unsigned start, unsigned count, unsigned instances, bool depthStencil) override;
    void drawIndexed(PrimitiveType type, BufferId indices, bool wide, unsigned start, unsigned count, int baseVertex,
                     unsigned instances, bool depthStencil) override;
    void drawUser(PrimitiveType type, unsigned count, const void* vertices, unsigned stride,
                  bool depthStencil) override;
    unsigned long selfSampledDraws() const override { return selfSampledDraws_; }
    BufferTraffic bufferTraffic() const override { return bufferTraffic_; }

private:
    enum class Framebuffer { Window, Offscreen };

    // Attaches a colour target to the bound framebuffer of `binding`.
    void attach(GLenum binding, GLenum attachment, const TargetView& target);
    // Binds a target for a copy or a fill; says whether it is the window's framebuffer.
    bool bindSingle(GLenum binding, const TargetView& target);
    void releaseSingle(GLenum binding, bool window);
    void rebindDrawTargets();
    // Brings the depth-stencil content into the framebuffer that is about to use it.
    void followDepth();
    void beforeDraw(bool depthStencil);
    // Whether the bound program samples a texture that is one of the bound colour targets.
    bool samplesItsTarget() const;
    // Fills and clears of whole colour targets wait until the target is next drawn into, and then
    // join that drawing's own pass of a software rasteriser instead of making one of their own;
    // whatever else reads or writes the target before makes them happen first.
    void deferFill(const TargetView& target, Color colour);
    void fillNow(const TargetView& target, const Rect* rect, Color colour);
    // The waiting fill of the target, or those of every level and face of a texture, now.
    void settleFills(const TargetView& target);
    void settleTextureFills(GLuint texture);
    // Before a draw: the fills of the textures it samples happen, those of its targets join it.
    void settleFillsForDraw();
    void dropTextureFills(GLuint texture);
    void restoreMasks();
    void useProgramNow(GLuint id);
    bool windowBackBuffer() const { return windowMode_; }
    bool chooseWindowMode() const;
    void makeOffscreenBackBuffer();

    window::Handle windowHandle_;
    SDL_Window* window_;
    SDL_GLContext context_;

    GLuint vertexArray_ = 0;
    GLuint drawFramebuffer_ = 0;     // the bound render targets and the depth buffer
    GLuint readFramebuffer_ = 0;     // sources of copies and read-backs
    GLuint scratchFramebuffer_ = 0;  // destinations of fills and copies, completeness checks
    GLuint depthFramebuffer_ = 0;    // the depth buffer alone, for moving its content
    GLuint samplers_[samplerCount] = {};
    GLuint userVertexBuffer_ = 0;
    size_t userVertexBufferSize_ = 0;
    GLuint depthStencil_ = 0;
    GLuint backBufferTexture_ = 0;   // only where the back buffer is not the window's
    float maxAnisotropy_ = 1.0f;
    bool windowHasDepthStencil_ = false;
    bool clipControl_ = false;  // the window's rows can be turned to run top first

    PresentParameters parameters_;
    unsigned width_ = 0, height_ = 0;  // of the back buffer
    bool windowMode_ = false;

    TargetView targets_[4];
    TargetView attached_[4];      // the colour attachments of drawFramebuffer_
    bool attachedKnown_ = false;  // false once one of them may name a deleted texture
    Framebuffer bound_ = Framebuffer::Offscreen;
    Framebuffer depthHome_ = Framebuffer::Offscreen;
    bool depthClean_ = true;  // all the depth buffer holds is a clear of these values
    float cleanZ_ = 1.0f;
    GLint cleanStencil_ = 0;
    // The clear is still to be made in depthHome_, which has not been drawn into since.
    bool depthClearWaiting_ = false;

    struct WaitingFill {
        TargetView target;
        Color colour = 0;
    };
    std::vector<WaitingFill> waitingFills_;

    std::vector<GlProgram> programs_;  // by ProgramId - 1; id 0 a freed slot
    GLuint boundProgram_ = 0;
    unsigned boundSampledUnits_ = 0;
    unsigned long selfSampledDraws_ = 0;
    BufferTraffic bufferTraffic_;
    GLuint boundElements_ = 0;
    GLuint boundArray_ = 0;
    unsigned activeUnit_ = 0;
    GLenum boundTargets_[samplerCount] = {};
    GLuint boundNames_[samplerCount] = {};
    unsigned enabledAttributes_ = 0;
    // The states this context has, as last sent.
    DepthSettings depth_;
    RasterSettings raster_;
    BlendSettings blend_;
    bool blendKnown_ = false;  // factors and operations sent at least once
};

}  // namespace platform::gfx

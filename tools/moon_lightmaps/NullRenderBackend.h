#pragma once
// A device backend with no graphics API behind it: every resource it is asked for is granted
// (a name and nothing more) and every draw, clear and copy does nothing. A device over it loads
// meshes and textures as the game's does, keeping their bytes in memory, where no display exists:
// a data tool can read a level through the game's own loader at build time.
#include "platform/gfx/RenderBackend.h"

namespace platform::gfx {

class Device;

class NullRenderBackend : public RenderBackend {
public:
    bool makeCurrent() override { return true; }
    bool windowMinimised() const override { return false; }
    bool createBackBuffer(const PresentParameters&) override { return true; }
    void releaseBackBuffer() override {}
    Result present() override { return Ok; }
    float maxAnisotropy() const override { return 1.0f; }

    TextureId createTexture(TextureKind, unsigned, unsigned, unsigned, int, bool, Result& result) override;
    Result uploadTexture(TextureId, TextureKind, int, unsigned, int, int, int, unsigned, unsigned, unsigned,
                         const void*) override {
        return Ok;
    }
    void destroyTexture(TextureId) override {}
    BufferId createBuffer(size_t, bool, Result& result) override;
    Result updateBuffer(BufferId, size_t, size_t, const void*) override { return Ok; }
    void destroyBuffer(BufferId) override {}
    ProgramId createProgram(const EffectDescription*, const EffectPassDesc*, const std::string&, std::string&) override;
    void destroyProgram(ProgramId) override {}
    int uniformLocation(ProgramId, const char*) const override { return -1; }
    int deviceUniformLocation(ProgramId, DeviceUniform) const override { return -1; }

    TargetShape setTargets(const TargetView targets[4]) override;
    void clear(unsigned, Color, float, unsigned) override {}
    void fill(const TargetView&, const Rect*, Color) override {}
    void copy(const TargetView&, const Rect&, const TargetView&, const Rect&, bool) override {}
    Result readTarget(const TargetView&, int, void*) override { return ErrorNotAvailable; }

    void setDepth(const DepthSettings&) override {}
    void setBlend(const BlendSettings&) override {}
    void setRaster(const RasterSettings&) override {}
    void bindTexture(unsigned, TextureId, TextureKind) override {}
    void setSampler(unsigned, const SamplerSettings&) override {}
    void useProgram(ProgramId) override {}
    void setUniform(ProgramId, int, ParameterType, int, const float*) override {}
    void setIntUniform(ProgramId, int, int) override {}
    void setVectorUniform(ProgramId, int, const float*, int) override {}
    void setMatrixUniform(ProgramId, int, const float*) override {}
    void setVertexInput(const VertexElement*, size_t, const StreamBinding[4], unsigned) override {}

    void draw(PrimitiveType, unsigned, unsigned, unsigned, bool) override {}
    void drawIndexed(PrimitiveType, BufferId, bool, unsigned, unsigned, int, unsigned, bool) override {}
    void drawUser(PrimitiveType, unsigned, const void*, unsigned, bool) override {}

    unsigned long selfSampledDraws() const override { return 0; }
    BufferTraffic bufferTraffic() const override { return {}; }

private:
    unsigned lastName = 0;
};

// A device over a null backend with a back buffer of the given size; released by the caller.
Device* createNullDevice(unsigned width, unsigned height);

}  // namespace platform::gfx

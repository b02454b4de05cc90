// A frame of small draws at 800 x 600, each changing texture, blending, depth test and two effect
// parameters, through the graphics layer and straight through OpenGL into a window, in one run:
// 500, 2000 and 8000 draws a frame, each frame cleared and presented. The ratio of the two times
// per frame is the layer's cost.
//
// Every size is drawn once on each side before anything is timed (shaders compile, the
// rasteriser sizes its bins, the allocator settles), and each benchmark times the sides in
// turns, frame by frame, so that a machine whose load changes slows both alike: "plain_ms",
// "layer_ms" (Begin and End around every draw, as the game's passes draw) and "commit_ms" (one
// Begin for the frame, the changes of each draw committed) are wall times per frame, the "_cpu"
// ones the submitting thread's processor time, and "layer_ratio" and "commit_ratio" the layer's
// times over plain OpenGL's.
//
// Both paths run in this one process, so they share the allocator's settings: the layer's device
// is made first, and with it the allocator keeps freed memory instead of handing it back to the
// kernel (see gl/OpenGlBackend.cpp), for the plain batch as well.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Effect.h"
#include "platform/window/Window.h"
#include "support/PlainGlBatch.h"

namespace gfx = platform::gfx;
namespace window = platform::window;

namespace {

constexpr unsigned screenWidth = 800, screenHeight = 600;
constexpr unsigned textureCount = 8;

const char* const effectSource =
    "float4 Tint = {1.0, 1.0, 1.0, 1.0};\n"
    "float2 Offset;\n"
    "float2 Viewport = {800.0, 600.0};\n"
    "texture Image;\n"
    "sampler2D ImageSampler { Texture = Image; MinFilter = Linear; MagFilter = Linear; MipFilter = None; }\n"
    "technique quad { pass {\n"
    "  vertex { out vec2 texCoord; void main() { texCoord = inTexCoord0.xy;\n"
    "    vec2 p = (inPosition.xy + Offset) / Viewport * 2.0 - 1.0;\n"
    "    gl_Position = vec4(p.x, -p.y, inPosition.z, 1.0); } }\n"
    "  fragment { in vec2 texCoord; void main() { outColor0 = texture(ImageSampler, texCoord) * Tint; } } } }\n";

struct LayerScene {
    window::Handle gameWindow = nullptr;
    gfx::Direct3D* direct3D = nullptr;
    gfx::Device* device = nullptr;
    gfx::Effect* effect = nullptr;
    gfx::VertexBuffer* vertices = nullptr;
    gfx::IndexBuffer* indices = nullptr;
    std::vector<gfx::Texture*> textures;

    bool open() {
        window::registerClass(window::WindowClass{"Bench", window::defWindowProc, 0});
        gameWindow = window::createWindow(0, "Bench", "bench", window::StylePopup | window::StyleVisible, 0, 0,
                                          int(screenWidth), int(screenHeight), nullptr, 0);
        direct3D = gameWindow ? gfx::direct3DCreate9(gfx::sdkVersion) : nullptr;
        if (!direct3D) return false;
        gfx::PresentParameters parameters;
        parameters.backBufferWidth = screenWidth;
        parameters.backBufferHeight = screenHeight;
        parameters.backBufferFormat = gfx::FormatA8R8G8B8;
        parameters.swapEffect = gfx::SwapEffectDiscard;
        parameters.deviceWindow = gameWindow;
        parameters.windowed = true;
        parameters.enableAutoDepthStencil = true;
        parameters.autoDepthStencilFormat = gfx::FormatD24S8;
        parameters.presentationInterval = gfx::PresentIntervalImmediate;
        if (gfx::failed(direct3D->createDevice(0, gfx::DeviceTypeHal, gameWindow, 64, &parameters, &device))) return false;
        gfx::Buffer* errors = nullptr;
        if (gfx::failed(gfx::createEffect(device, effectSource, unsigned(std::strlen(effectSource)), nullptr, nullptr, 0,
                                          nullptr, &effect, &errors))) {
            if (errors) std::fprintf(stderr, "%s", static_cast<const char*>(errors->getBufferPointer()));
            return false;
        }
        const float quad[4][5] = {{0, 0, 0.5f, 0, 0}, {8, 0, 0.5f, 1, 0}, {8, 8, 0.5f, 1, 1}, {0, 8, 0.5f, 0, 1}};
        const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
        void* data = nullptr;
        device->createVertexBuffer(sizeof quad, 0, gfx::FvfXyz | gfx::FvfTex1, gfx::PoolManaged, &vertices, nullptr);
        vertices->lock(0, 0, &data, 0);
        std::memcpy(data, quad, sizeof quad);
        vertices->unlock();
        device->createIndexBuffer(sizeof quadIndices, 0, gfx::FormatIndex16, gfx::PoolManaged, &indices, nullptr);
        indices->lock(0, 0, &data, 0);
        std::memcpy(data, quadIndices, sizeof quadIndices);
        indices->unlock();
        std::vector<uint32_t> pixels(16 * 16);
        for (unsigned i = 0; i < textureCount; ++i) {
            gfx::Texture* texture = nullptr;
            device->createTexture(16, 16, 1, 0, gfx::FormatA8R8G8B8, gfx::PoolManaged, &texture, nullptr);
            gfx::LockedRect locked;
            texture->lockRect(0, &locked, nullptr, 0);
            for (size_t p = 0; p < pixels.size(); ++p) pixels[p] = 0xFF000000u | (i * 0x1F3A57u + uint32_t(p) * 0x010203u);
            std::memcpy(locked.bits, pixels.data(), pixels.size() * 4);
            texture->unlockRect(0);
            textures.push_back(texture);
        }
        return true;
    }

    // One frame through the layer: per draw the states and the parameters, then either Begin,
    // BeginPass, the indexed draw, EndPass and End, as the game's passes draw, or, with
    // `commitPerDraw`, the commit and the draw inside the frame's one pass; then Present.
    void frame(unsigned draws, bool commitPerDraw = false) {
        device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, 0xFF000000, 1.0f, 0);
        device->beginScene();
        device->setStreamSource(0, vertices, 0, 20);
        device->setFVF(gfx::FvfXyz | gfx::FvfTex1);
        device->setIndices(indices);
        if (commitPerDraw) {
            effect->begin(nullptr, 0);
            effect->beginPass(0);
        }
        for (unsigned i = 0; i < draws; ++i) {
            device->setRenderState(gfx::RsAlphaBlendEnable, i & 1);
            device->setRenderState(gfx::RsSrcBlend, gfx::BlendSrcAlpha);
            device->setRenderState(gfx::RsDestBlend, (i & 2) ? gfx::BlendOne : gfx::BlendInvSrcAlpha);
            device->setRenderState(gfx::RsZFunc, (i & 4) ? gfx::CmpLess : gfx::CmpLessEqual);
            effect->setTexture("Image", textures[i % textureCount]);
            const float tint[4] = {float(i % 7) / 7.0f, 1.0f, 0.5f, 1.0f};
            effect->setFloatArray("Tint", tint, 4);
            const float offset[2] = {float((i * 13) % (screenWidth - 8)), float((i * 29) % (screenHeight - 8))};
            effect->setFloatArray("Offset", offset, 2);
            if (commitPerDraw) {
                effect->commitChanges();
                device->drawIndexedPrimitive(gfx::PtTriangleList, 0, 0, 4, 0, 2);
                continue;
            }
            effect->begin(nullptr, 0);
            effect->beginPass(0);
            device->drawIndexedPrimitive(gfx::PtTriangleList, 0, 0, 4, 0, 2);
            effect->endPass();
            effect->end();
        }
        if (commitPerDraw) {
            effect->endPass();
            effect->end();
        }
        device->endScene();
        device->present(nullptr, nullptr, nullptr, nullptr);
    }
};

void noDisplay() {
    std::fprintf(stderr, "gfx_draw_bench: no display or device (run under Xvfb)\n");
    std::exit(1);
}

LayerScene& layer() {
    static LayerScene* made = nullptr;
    if (!made) {
        made = new LayerScene;
        if (!made->open()) noDisplay();
    }
    return *made;
}

PlainGlBatch& plain() {
    static PlainGlBatch* made = nullptr;
    if (!made) {
        made = new PlainGlBatch(screenWidth, screenHeight, textureCount);
        if (!made->ok()) noDisplay();
    }
    return *made;
}

constexpr unsigned sizes[] = {500, 2000, 8000};

// Wall and thread processor seconds of one call.
template <class Frame>
void timeFrame(Frame frame, double& wall, double& cpu) {
    timespec t0{}, t1{}, c0{}, c1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
    frame();
    clock_gettime(CLOCK_MONOTONIC, &t1);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
    wall += double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) * 1e-9;
    cpu += double(c1.tv_sec - c0.tv_sec) + double(c1.tv_nsec - c0.tv_nsec) * 1e-9;
}

void sidesInTurn(benchmark::State& state) {
    LayerScene& scene = layer();
    PlainGlBatch& batch = plain();
    const unsigned draws = unsigned(state.range(0));
    double plainWall = 0, plainCpu = 0, layerWall = 0, layerCpu = 0, commitWall = 0, commitCpu = 0;
    for (auto _ : state) {
        timeFrame([&] { batch.frame(draws); }, plainWall, plainCpu);
        timeFrame([&] { scene.frame(draws); }, layerWall, layerCpu);
        timeFrame([&] { scene.frame(draws, true); }, commitWall, commitCpu);
    }
    const double n = double(state.iterations());
    state.counters["plain_ms"] = plainWall * 1e3 / n;
    state.counters["layer_ms"] = layerWall * 1e3 / n;
    state.counters["commit_ms"] = commitWall * 1e3 / n;
    state.counters["plain_cpu"] = plainCpu * 1e3 / n;
    state.counters["layer_cpu"] = layerCpu * 1e3 / n;
    state.counters["commit_cpu"] = commitCpu * 1e3 / n;
    state.counters["layer_ratio"] = layerWall / plainWall;
    state.counters["commit_ratio"] = commitWall / plainWall;
    state.SetItemsProcessed(int64_t(state.iterations()) * draws);
}

}  // namespace

BENCHMARK(sidesInTurn)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (unsigned draws : sizes) {
        layer().frame(draws);
        layer().frame(draws, true);
        plain().frame(draws);
    }
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

/*
 * Makes, rebuilds and frees the device objects that the renderer's other steps draw with. The
 * first getInstance call constructs the renderer, and the constructor runs init; the destructor
 * runs releaseDeviceObjects. Around a device reset, onLostDevice must come before it and
 * onResetDevice after it. Released pointers are set to null, so a repeated release skips them.
 */
#include "graphics/render/RendererSystem.h"

#include "core/Application.h"
#include "core/World.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/StereoParameters.h"
#include "graphics/render/TextureManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/TextureLoading.h"
#include "platform/stereo/Stereo.h"

namespace gfx = platform::gfx;
namespace stereo = platform::stereo;

namespace {
// Set before init runs and cleared by the destructor, so existing can answer without constructing
// anything.
RendererSystem* made = nullptr;

// Takes the pointer by reference so that the caller's own variable becomes null, not a copy.
template <class T>
void releaseAndNull(T*& object) {
    if (object) object->release();
    object = nullptr;
}
}  // namespace

// Code reached from init must not call this, because the static is still under construction then;
// existing already returns the object at that point.
RendererSystem& RendererSystem::getInstance() {
    static RendererSystem renderer;
    return renderer;
}

RendererSystem* RendererSystem::existing() { return made; }

RendererSystem::RendererSystem() {
    currentTechnique.clear();
    world = World::getInstance();
    made = this;
    init();
}

RendererSystem::~RendererSystem() {
    releaseDeviceObjects();
    made = nullptr;
}

void RendererSystem::init() {
    gfx::Device* device = application.device;
    stereo::initialize();
    stereo = new StereoParameters;
    stereo::createConfigurationProfileKey(stereo::ProfileDirect3D9);
    stereo::createHandleFromDevice(device, &stereo->handle);
    // Keeps updateStereoTexture from creating a second handle over this one.
    stereo->handleCreated = true;
    createStereoTexture();
    {
        // The built-in particle quad is written anew at every start.
        CFileDataSaver out("data/meshes/particle.mesh");
        writeParticleQuadMesh(out);
    }
    if (device) {
        gfx::createBox(device, 10, 10, 10, &boxMesh, nullptr);
        // The light volumes rest on this radius of 5: renderBlobLight scales by r and 0.25 * r, so
        // its culling box reaches 5 * r sideways and 1.25 * r up and down.
        gfx::createSphere(device, 5.0f, 10, 10, &sphereMesh, nullptr);
        gfx::createCubeTextureFromFile(device, "data/textures/hardcoded/skybox.dds", &skyboxTexture);
        gfx::createSprite(device, &sprite);
        createRenderTargets();
        // No reference is taken here, so releaseDeviceObjects leaves this texture alone.
        noiseTexture = TextureManager::getInstance().getTexture("hardcoded/noise");
        // The cache owns the texture; the reference taken here is the one the shutdown gives back.
        shadowCreationTexture = TextureManager::getInstance().getTexture("hardcoded/shadow_creation");
        if (shadowCreationTexture) shadowCreationTexture->addRef();
        application.loadEffect("data/shaders/shaders.fx");
    }
    fogStart = 1.0f;
    fogEnd = 35.0f;
}

void RendererSystem::releaseDeviceObjects() {
    releaseRenderTargets();
    application.releaseEffect();
    releaseAndNull(skyboxTexture);
    releaseAndNull(shadowCreationTexture);
    releaseAndNull(sprite);
    releaseAndNull(sphereMesh);
    releaseAndNull(boxMesh);
    releaseAndNull(stereoTexture);
    if (stereo) {
        // The handle goes while the stereo library is still loaded; unload follows below.
        if (stereo->handle) stereo::destroyHandle(stereo->handle);
        stereo->handle = nullptr;
        delete stereo;
        stereo = nullptr;
    }
    stereo::unload();
    releaseParticleDeclaration();
}

// The old targets must be released first, since each pointer is overwritten. The size is read at
// every call, so a reset with new present parameters gives targets of the new size. Each format
// takes 4 bytes a pixel: at 1280 x 720 the nine need about 33 MB.
void RendererSystem::createRenderTargets() {
    gfx::Device* device = application.device;
    if (!device) return;
    const unsigned w = application.presentParameters.backBufferWidth;
    const unsigned h = application.presentParameters.backBufferHeight;
    auto create = [&](gfx::Texture*& target, int format) {
        device->createTexture(w, h, 1, gfx::UsageRenderTarget, format, gfx::PoolDefault, &target, nullptr);
    };
    create(colorRT, gfx::FormatA8R8G8B8);
    create(normalRT, gfx::FormatA8R8G8B8);
    create(depthRT, gfx::FormatR32F);
    create(lightRT, gfx::FormatA8R8G8B8);
    create(finalRT, gfx::FormatA8R8G8B8);
    create(scratchA, gfx::FormatA8R8G8B8);
    create(scratchC, gfx::FormatA8R8G8B8);
    create(scratchB, gfx::FormatA8R8G8B8);
    create(scratchD, gfx::FormatA8R8G8B8);
}

void RendererSystem::releaseRenderTargets() {
    for (gfx::Texture** target :
         {&colorRT, &normalRT, &depthRT, &lightRT, &finalRT, &scratchA, &scratchB, &scratchC, &scratchD})
        releaseAndNull(*target);
}

// Direct3D 9 refuses to reset a device while default-pool resources are alive, so these go first.
// The sprite object itself stays and only drops its own device resources.
void RendererSystem::onLostDevice() {
    releaseRenderTargets();
    releaseAndNull(stereoTexture);
    ParticleEffectComponent::releaseAllBuffers();
    if (sprite) sprite->onLostDevice();
}

void RendererSystem::onResetDevice() {
    createRenderTargets();
    createStereoTexture();
    ParticleEffectComponent::restoreAllBuffers();
    if (sprite) sprite->onResetDevice();
}

void RendererSystem::setFog(float start, float end) {
    fogStart = start;
    fogEnd = end;
}

bool RendererSystem::reloadShaders() {
    application.loadEffect("data/shaders/shaders.fx");
    return true;
}

#include "graphics/render/RendererSystem.h"

#include "core/Application.h"
#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/Mesh.h"
#include "platform/gfx/Device.h"

namespace gfx = platform::gfx;

RendererSystem& RendererSystem::getInstance() {
    static RendererSystem renderer;
    return renderer;
}

namespace {
RendererSystem* made = nullptr;
}

RendererSystem* RendererSystem::existing() { return made; }

RendererSystem::RendererSystem() {
    {
        // The built-in particle quad is written anew at every start.
        CFileDataSaver out("data/meshes/particle.mesh");
        writeParticleQuadMesh(out);
    }
    gfx::createSprite(application.device, &sprite);
    made = this;
}

RendererSystem::~RendererSystem() {
    made = nullptr;
    releaseDeviceObjects();
}

void RendererSystem::releaseDeviceObjects() {
    if (sprite) sprite->release();
    sprite = nullptr;
}

void RendererSystem::drawSprite(gfx::Texture* texture, const Matrix* transform, gfx::Color colour) {
    gfx::Device* device = application.device;
    if (!device || !sprite) return;
    device->setRenderState(gfx::RsDestBlend, gfx::BlendOne);
    device->setRenderState(gfx::RsZWriteEnable, 0);
    sprite->begin(gfx::SpriteAlphaBlend);
    if (transform) sprite->setTransform(transform);
    sprite->draw(texture, nullptr, nullptr, nullptr, colour);
    sprite->end();
    device->setRenderState(gfx::RsDestBlend, gfx::BlendInvSrcAlpha);
    device->setRenderState(gfx::RsZWriteEnable, 1);
}

void RendererSystem::drawSpriteScaled(Vector2 rotationCentre, Vector2 translation, gfx::Texture* texture,
                                      Vector2 scaling, gfx::Color colour) {
    if (!sprite) return;
    sprite->begin(gfx::SpriteAlphaBlend);
    Matrix transform;
    matrixTransformation2D(&transform, nullptr, 0.0f, &scaling, &rotationCentre, 0.0f, &translation);
    sprite->setTransform(&transform);
    sprite->draw(texture, nullptr, nullptr, nullptr, colour);
    sprite->end();
}

void RendererSystem::drawSpriteAt(Vector3 centre, Vector3 position, gfx::Texture* texture, gfx::Color colour) {
    if (!sprite) return;
    sprite->begin(gfx::SpriteAlphaBlend);
    sprite->draw(texture, nullptr, &centre, &position, colour);
    sprite->end();
}

void RendererSystem::onLostDevice() {
    if (sprite) sprite->onLostDevice();
}

void RendererSystem::onResetDevice() {
    if (sprite) sprite->onResetDevice();
}

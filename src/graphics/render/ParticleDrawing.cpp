// The renderer's particle passes: the late effects after the forward models, the early ones
// before the outline. Each effect is one instanced draw per pass of its technique, blended
// additively or over what is behind it.
#include <cmath>

#include "core/Application.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/math/BulletConversions.h"
#include "graphics/camera/Camera.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

namespace gfx = platform::gfx;

namespace {

// The entity's world matrix as a row-vector matrix, and its position; identity at the origin
// without a transform. False when a parent's matrix is gone.
bool placeEffect(Entity* entity, Matrix& world) {
    TransformComponent* transform = EntityManager::getInstance().getComponent<TransformComponent>(entity);
    if (!transform) {
        matrixIdentity(&world);
        return true;
    }
    const Matrix* matrix = transform->getWorldMatrix();
    if (!matrix) return false;
    world = btTransformToD3DXMatrix(*reinterpret_cast<const btTransform*>(matrix));
    return true;
}

}  // namespace

void RendererSystem::drawParticleEffects(bool late) {
    gfx::Device* device = application.device;
    gfx::Effect* effect = application.effect;
    if (!device || !effect) return;
    for (auto [entity, particles] : EntityManager::getInstance().getComponents<ParticleEffectComponent>()) {
        if (!entity->active || !particles->enabled || particles->drawLate != late) continue;
        Matrix world;
        if (!placeEffect(entity, world)) continue;
        if (particles->cullRadius > 0 && camera) {
            const float dx = world._41 - camera->eye.x, dy = world._42 - camera->eye.y, dz = world._43 - camera->eye.z;
            if (camera->frustum.classifyBox(particles->bounds) == Frustum::Outside ||
                std::sqrt(dx * dx + dy * dy + dz * dz) > 19.5f)
                continue;
        }
        setTechnique(particles->technique);
        device->setRenderState(gfx::RsDestBlend, particles->additive ? gfx::BlendOne : gfx::BlendInvSrcAlpha);
        effect->setTexture("Diffuse", particles->texture);
        effect->setInt("ParticleNumFrames", particles->frameCount);
        effect->setMatrix("World", &world);
        effect->commitChanges();
        unsigned passes = 0;
        effect->begin(&passes, 0);
        for (unsigned pass = 0; pass < passes; ++pass) {
            effect->commitChanges();
            effect->beginPass(pass);
            particles->drawInstanced();
            effect->endPass();
        }
        effect->end();
    }
}

void RendererSystem::renderParticles() {
    if (!DebugFlags::getInstance().particlesOn || !application.device) return;
    setTextureTarget(0, finalRT);
    drawParticleEffects(true);
    application.device->setRenderState(gfx::RsDestBlend, gfx::BlendInvSrcAlpha);
    restoreBackBuffer();
}

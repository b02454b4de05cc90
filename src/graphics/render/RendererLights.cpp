// The light pass: every light and decal is the renderer's sphere mesh (radius 5) scaled by the
// radius of what it shows and moved to its place, drawn into the light target with its own
// technique. The volumes are culled against the camera before any effect call, by the box
// around all they can change: a point light lights and a shadow decal darkens only within its
// radius, a blob spot within its drawn volume.
#include <cmath>

#include "core/Application.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/player/ShadowComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

namespace gfx = platform::gfx;

namespace {

// The translation of the entity's world matrix; false when the matrix is gone.
bool volumeCentre(TransformComponent* transform, Vector3& centre) {
    const Matrix* world = transform ? transform->getWorldMatrix() : nullptr;
    if (!world) return false;
    centre = Vector3(world->_41, world->_42, world->_43);
    return true;
}

// A volume needs a radius above zero: none has no pixels and its matrix no inverse.
bool hasVolume(float r) { return r > 0.0f && std::isfinite(r); }

}  // namespace

bool RendererSystem::volumeOutside(const Vector3& centre, const Vector3& halfExtents) const {
    return !camera || camera->frustum.classifyBox(FrustumBox{centre, halfExtents}) == Frustum::Outside;
}

void RendererSystem::drawVolume() {
    gfx::Effect* effect = application.effect;
    unsigned passes = 0;
    effect->begin(&passes, 0);
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect->commitChanges();
        effect->beginPass(pass);
        sphereMesh->drawSubset(0);
        effect->endPass();
    }
    effect->end();
}

void RendererSystem::renderLights() {
    gfx::Effect* effect = application.effect;
    setTextureTarget(0, lightRT);
    EntityManager& entities = EntityManager::getInstance();
    for (auto [entity, shadow] : entities.getComponents<ShadowComponent>())
        if (shadow->enabled) renderShadowDecal(entities.getComponent<TransformComponent>(entity), shadow);
    auto lights = entities.getComponents<LightComponent>();
    for (auto [entity, light] : lights)
        if (light->enabled && light->type == LightComponent::Blob)
            renderBlobLight(entities.getComponent<TransformComponent>(entity), light);
    for (auto [entity, light] : lights) {
        if (!light->enabled) continue;
        if (light->type == LightComponent::Directional) {
            // A light without a direction has none to give: "LightDir" keeps its value.
            const Vector3& d = light->direction;
            if (d.x * d.x + d.y * d.y + d.z * d.z > 0.0f) effect->setFloatArray("LightDir", &d.x, 3);
        } else if (light->type == LightComponent::Point) {
            renderPointLight(entities.getComponent<TransformComponent>(entity), light);
        }
    }
    restoreBackBuffer();
}

void RendererSystem::renderShadowDecal(TransformComponent* transform, ShadowComponent* shadow) {
    gfx::Device* device = application.device;
    gfx::Effect* effect = application.effect;
    const float r = shadow->radius;
    Vector3 centre;
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpMin);
    if (volumeCentre(transform, centre) && hasVolume(r) && !volumeOutside(centre, Vector3(r, r, r))) {
        Matrix scaling, translation, placement;
        matrixScaling(&scaling, r, r, r);
        matrixTranslation(&translation, centre.x, centre.y, centre.z);
        matrixMultiply(&placement, &scaling, &translation);
        effect->setMatrix("World", &placement);
        effect->setFloatArray("LightPosition", &centre.x, 3);
        effect->setFloat("LightRadius", r);
        effect->setTexture("Diffuse", shadowCreationTexture);
        setTechnique("tech_decal");
        drawVolume();
    }
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpAdd);
}

void RendererSystem::renderBlobLight(TransformComponent* transform, LightComponent* light) {
    gfx::Device* device = application.device;
    gfx::Effect* effect = application.effect;
    const float r = light->radius;
    Vector3 centre;
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpMin);
    if (volumeCentre(transform, centre) && hasVolume(r) && !volumeOutside(centre, Vector3(5 * r, 1.25f * r, 5 * r))) {
        Matrix scaling, translation, placement;
        matrixScaling(&scaling, r, 0.25f * r, r);
        matrixTranslation(&translation, centre.x, centre.y, centre.z);
        matrixMultiply(&placement, &scaling, &translation);
        effect->setMatrix("World", &placement);
        effect->setFloatArray("LightColor", &light->colour.x, 3);
        effect->setFloatArray("LightPosition", &centre.x, 3);
        effect->setFloat("LightRadius", r);
        effect->setTexture("Diffuse", shadowCreationTexture);
        setTechnique("tech_blob");
        drawVolume();
    }
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpAdd);
}

void RendererSystem::renderPointLight(TransformComponent* transform, LightComponent* light) {
    gfx::Effect* effect = application.effect;
    const float r = light->radius;
    Vector3 centre;
    if (!volumeCentre(transform, centre) || !hasVolume(r) || volumeOutside(centre, Vector3(r, r, r))) return;
    Matrix scaling, translation, placement, worldViewProjection, inverse;
    matrixScaling(&scaling, r, r, r);
    matrixTranslation(&translation, centre.x, centre.y, centre.z);
    matrixMultiply(&placement, &scaling, &translation);
    effect->setMatrix("World", &placement);
    matrixMultiply(&worldViewProjection, &placement, &camera->viewProjection);
    if (matrixInverse(&inverse, nullptr, &worldViewProjection)) effect->setMatrix("InvertWVP", &inverse);

    // Each light flickers on its own beat, set by its entity's id.
    float drawnRadius = r, drawnIntensity = light->intensity;
    if (light->flicker) {
        const float s = std::sin(5.0f * (float(light->owner->id) + world->worldTime));
        drawnRadius = r + 0.03f * s;
        drawnIntensity = light->intensity - 0.1f * (1.0f - s);
    }
    const btVector3* position = transform->getPosition();
    const Vector3 at(position->x(), position->y(), position->z());
    effect->setFloatArray("LightPosition", &at.x, 3);
    effect->setFloatArray("LightColor", &light->colour.x, 3);
    effect->setFloat("LightRadius", drawnRadius);
    effect->setFloat("LightIntensity", drawnIntensity);
    setTechnique("tech_pointlights");
    drawVolume();
}

/*
 * Each update turns the entity by the active camera's forward vector, then moves the model's alpha
 * one step toward its target. The two parts do not depend on each other, so a missing camera does
 * not stop the fade.
 */
#include "graphics/render/BillboardComponent.h"

#include "core/entity/TransformComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/render/ModelComponent.h"

BillboardComponent::BillboardComponent(Entity* owner, TransformComponent* transform, ModelComponent* model)
    : UniqueComponent(owner), transform(transform), model(model) {}

void BillboardComponent::update(float dt) {
    if (const Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera())) {
        const Vector4 forward = camera->getForward();
        face(btVector3(forward.x, forward.y, forward.z));
    }
    if (!model) return;
    float& alpha = model->tint.w;
    if (targetAlpha > alpha) {
        // With alpha 0.2, target 1, rate 1 and dt 0.5, the first step gives 0.7; the second would
        // reach 1.2 and is held at 1.
        alpha += alphaRate * dt;
        if (alpha > targetAlpha) alpha = targetAlpha;
    } else if (targetAlpha < alpha) {
        alpha -= alphaRate * dt;
        if (alpha < targetAlpha) alpha = targetAlpha;
    }
}

void BillboardComponent::face(const btVector3& viewDirection) {
    if (transform) transform->orient(viewDirection, btVector3(0, 1, 0));
}

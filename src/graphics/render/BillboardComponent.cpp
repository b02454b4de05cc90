#include "graphics/render/BillboardComponent.h"

#include "core/entity/TransformComponent.h"
#include "graphics/render/ModelComponent.h"

BillboardComponent::BillboardComponent(Entity* owner, TransformComponent* transform, ModelComponent* model)
    : UniqueComponent(owner), transform(transform), model(model) {}

void BillboardComponent::update(float dt) {
    if (!model) return;
    float& alpha = model->tint.w;
    if (targetAlpha > alpha) {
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

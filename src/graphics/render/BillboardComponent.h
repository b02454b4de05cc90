#pragma once
// Turns an entity to face the viewer and eases its model's alpha toward a target, at a rate in
// alpha units per second. Updated once per World update with the tutorial fades.
#include <btBulletDynamicsCommon.h>

#include "graphics/render/UniqueComponent.h"

class ModelComponent;
class TransformComponent;

class BillboardComponent : public UniqueComponent {
public:
    static constexpr const char* typeName = "BillboardComponent";
    const char* getTypeName() const override { return typeName; }

    // Either may be null (an entity without a transform or a model); that part is then left alone.
    BillboardComponent(Entity* owner, TransformComponent* transform, ModelComponent* model);

    // Faces the active camera (when there is one), then eases the model's alpha toward
    // targetAlpha without passing it.
    void update(float dt) override;
    // Turns the entity's front against the view direction (the camera's forward), its up toward
    // the vertical; the position stays.
    void face(const btVector3& viewDirection);

    TransformComponent* transform;
    ModelComponent* model;
    float targetAlpha = 1.0f;
    float alphaRate = 1.0f;
};

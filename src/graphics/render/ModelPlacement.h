#pragma once
// Where a model stands for drawing and culling: its entity's world matrix as a row-vector
// matrix, the world box of its mesh's bounds under that matrix, and its position.
#include "graphics/camera/Frustum.h"
#include "platform/math/Math3D.h"

class Entity;
class ModelComponent;

struct ModelPlacement {
    Matrix world;
    FrustumBox box;
    Vector3 position;
};

// False when the model cannot be placed: it has no mesh (the mesh did not load), or its
// transform hangs below a parent whose matrix is gone. An entity without a transform stands at
// the origin.
bool placeModel(Entity* entity, const ModelComponent& model, ModelPlacement& out);

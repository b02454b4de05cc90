#pragma once
// One player-made shadow volume: a sphere around its entity's position whose radius grows,
// shrinks slowly and dissolves as the ShadowSystem steps it.
#include "core/entity/Component.h"
#include "platform/math/Vectors.h"

class ShadowComponent : public Component {
public:
    static constexpr const char* typeName = "ShadowComponent";
    const char* getTypeName() const override { return typeName; }

    enum State { Growing = 0, Shrinking = 1, Dissolving = 2 };

    // Radius 0, growing.
    ShadowComponent(Entity* owner, const Vector3& surfaceNormal, int id);

    void dissolve() { state = Dissolving; }
    // Growing -> shrinking; any other state stays.
    void stopGrowing() {
        if (state == Growing) state = Shrinking;
    }
    // Shrinking -> growing; any other state stays.
    void resumeGrowing() {
        if (state == Shrinking) state = Growing;
    }

    // World normal of the surface the volume was cast on.
    Vector3 surfaceNormal;
    float radius = 0.0f;
    int state = Growing;
    // Creation number; only ever grows.
    int id;
};

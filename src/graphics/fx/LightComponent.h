#pragma once
// A light: its kind (1 directional, 2 spot, 3 point, 4 blob; 0 not yet set), colour, intensity,
// direction and radius. The radius and the intensity ease toward targets at fadeRate units per
// second, once per World update. A light registers its entity with the LightManager as its kind
// is set, so the illumination questions find it, and takes it out again as it goes.
#include "core/entity/Component.h"
#include "platform/math/Math3D.h"

class LightComponent : public Component {
public:
    static constexpr const char* typeName = "LightComponent";
    const char* getTypeName() const override { return typeName; }

    enum Kind { Unset = 0, Directional = 1, Spot = 2, Point = 3, Blob = 4 };

    // Registers the owner under the kind (kind 0 registers nothing); flicker on, the targets at
    // the values given, the radius 0 until the creator sets it, rate 1.
    LightComponent(Entity* owner, int type, const Vector4& colour, float intensity);
    // The owner leaves every list it was put in, so no list keeps an entity that is gone.
    ~LightComponent() override;

    // The kind, registered anew; a change of kind takes the owner out of the old kind's list.
    void setType(int type);
    // radius, targetRadius and radiusSquared from r.
    void setRadius(float r);
    float getRadius() const { return radius; }
    // As of the last setRadius: the easing leaves it alone.
    float getRadiusSquared() const { return radiusSquared; }
    // Both easings share the one rate.
    void fadeIntensityTo(float target, float rate);
    void fadeRadiusTo(float target, float rate);
    // One step of both easings; each stops exactly at its target.
    void update(float dt) override;

    int type;
    // Red, green, blue (the effect's "LightColor") and alpha.
    Vector4 colour;
    float intensity;
    // The way a directional light shines.
    Vector3 direction{0.0f, -1.0f, 0.0f};
    // A point light flickers when drawn, and only a flickering one lights points for gameplay.
    bool flicker = true;
    // Filled for directional lights by their maker.
    Matrix projection;
    float radius = 0.0f;
    float radiusSquared = 0.0f;
    float targetRadius = 0.0f;
    float targetIntensity;
    float fadeRate = 1.0f;
};

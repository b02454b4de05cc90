/*
 * Keeps a light registered with the LightManager under its owner and type, and eases its radius
 * and intensity toward their targets on each update. The constructor registers the light, setType
 * moves it to another type and the destructor takes it out. Both fades share one rate, so the
 * latest fade call sets the speed of both.
 */
#include "graphics/fx/LightComponent.h"

#include "graphics/fx/LightManager.h"

namespace {

// value moves by step toward target and stops on it.
void easeToward(float& value, float target, float step) {
    // A step that would overshoot is cut off: from 0.9 toward 1 with a step of 0.25 the value
    // lands on 1, not 1.15.
    if (target > value) {
        value += step;
        if (value > target) value = target;
    } else if (target < value) {
        value -= step;
        if (value < target) value = target;
    }
}

}  // namespace

LightComponent::LightComponent(Entity* owner, int type, const Vector4& colour, float intensity)
    : Component(owner), type(type), colour(colour), intensity(intensity), targetIntensity(intensity) {
    matrixIdentity(&projection);
    LightManager::getInstance().addLight(owner, type);
}

LightComponent::~LightComponent() {
    LightManager& lights = LightManager::getInstance();
    // Removal is asked for every kind, not just the current one.
    for (int kind : {Directional, Spot, Point}) lights.removeLight(owner, kind);
}

void LightComponent::setType(int newType) {
    LightManager& lights = LightManager::getInstance();
    // A light of another kind no longer answers for its old one.
    if (newType != type) lights.removeLight(owner, type);
    type = newType;
    lights.addLight(owner, newType);
}

void LightComponent::setRadius(float r) {
    radius = r;
    // The target moves along with the radius; otherwise the next update would ease back toward the
    // old target.
    targetRadius = r;
    radiusSquared = r * r;
}

void LightComponent::fadeIntensityTo(float target, float rate) {
    targetIntensity = target;
    fadeRate = rate;
}

void LightComponent::fadeRadiusTo(float target, float rate) {
    targetRadius = target;
    fadeRate = rate;
}

void LightComponent::update(float dt) {
    const float step = fadeRate * dt;
    easeToward(radius, targetRadius, step);
    easeToward(intensity, targetIntensity, step);
}

/*
 * Starts each volume at radius 0 and growing, numbered by its caller.
 */
#include "gameplay/player/ShadowComponent.h"

ShadowComponent::ShadowComponent(Entity* owner, const Vector3& surfaceNormal, int id)
    : Component(owner), surfaceNormal(surfaceNormal), id(id) {}

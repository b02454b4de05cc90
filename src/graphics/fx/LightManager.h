#pragma once
// The lights of the level, by kind, and the questions whether a point is lit: by a directional
// light (a ray toward it that nothing blocks) or by a point light (within its radius; walls do
// not hide point lights). Lights register their entities themselves; an entity is appended at
// every registration, so it may stand in a list more than once. Entities are not owned.
#include <LinearMath/btVector3.h>

#include <string>
#include <vector>

class Entity;

class LightManager {
public:
    static LightManager& getInstance();

    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Appends the entity to the list of kind 1, 2 or 3; other kinds are ignored.
    void addLight(Entity* light, int kind);
    // Every occurrence of the entity leaves that kind's list; other kinds are ignored.
    void removeLight(Entity* light, int kind);
    // Empties the three lists (level unload).
    void clear();

    // One easing step of every enabled light component, in entity order, whether or not its
    // entity is active.
    void updateLights(float dt);

    // True when, for some directional light, the segment from the point to point - direction x
    // 100 hits nothing that casts a shadow. A light without a direction shines nowhere.
    bool isLitByDirectionalLight(const btVector3& point);
    // True when some flickering point light brighter than 0.25 is less than 10 away in x + z and
    // its squared distance to the point is below its squared radius plus the margin.
    bool isLitByPointLight(const btVector3& point, float margin);

    // The torch put-out of the cinematics: the light named lightName fades out over a second per
    // unit of its radius and intensity, the fires named fireAName and fireBName stop burning, the
    // entity named entityName goes with its children and the sound of fire A (filed under its
    // entity id) fades out. A name that finds nothing skips its step. The float is not used.
    void putOutTorch(std::string lightName, std::string fireAName, std::string fireBName, std::string entityName,
                     float unused);

    // A debug line for each directional light's ray from the point, ending where it hits.
    void drawDirectionalLightRays(const btVector3& point);

    std::vector<Entity*> directionalLights;
    std::vector<Entity*> pointLights;
    std::vector<Entity*> spotLights;

private:
    LightManager() = default;
    std::vector<Entity*>* listOf(int kind);
};

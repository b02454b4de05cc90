/*
 * Applies the light elements of a level one at a time. addLevelLight() makes a light without a
 * type, and each later text changes one property of it through setLightText(), so the light has to
 * be passed back in for every tag. The moon and the fog need no such light: their attributes go
 * straight to the entity factory and the renderer.
 */
#include "core/scene/LightElement.h"

#include "core/entity/EntityManager.h"
#include "core/scene/SceneTextParsing.h"
#include "gameplay/EntityFactory.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/render/RendererSystem.h"

namespace {

// A missing attribute reads as an empty text, that is 0.
float number(const std::map<std::string, std::string>& attributes, const char* name) {
    auto found = attributes.find(name);
    return found != attributes.end() ? parseFloat(found->second) : 0.0f;
}

// Three numbers, or nothing changes.
bool readThree(const std::string& text, Vector3& out, const char* what, std::string& problem) {
    Vector3 v;
    // Parsing into a local keeps the caller's vector whole: "1 0.7" yields only two numbers, so
    // the problem is set and out is not touched.
    if (parseVector3(text, v) < 3) {
        problem = std::string("a ") + what + " needs three numbers";
        return false;
    }
    out = v;
    return true;
}

}  // namespace

LightComponent* addLevelLight(Entity* entity) {
    if (!entity) return nullptr;
    // White on the game's own scale of 0 to 1, like every other colour it uses.
    auto* light = new LightComponent(entity, LightComponent::Unset, Vector4(1, 1, 1, 1), 1.0f);
    EntityManager::getInstance().addComponent(light, entity);
    return light;
}

// True means that the tag was recognised, not that its value was good. `problem` is written only
// on a fault and never cleared here, so the caller has to pass it in empty to tell the two apart.
bool setLightText(LightComponent* light, const std::string& tag, const std::string& text, std::string& problem) {
    if (tag == "light_type") {
        // Unset doubles as the mark of an unknown text. The comparison is exact, so "point" is
        // reported and the light keeps its type.
        const int kind = text == "POINT" ? LightComponent::Point
                         : text == "DIRECTIONAL" ? LightComponent::Directional
                         : text == "SPOT" ? LightComponent::Spot
                                          : LightComponent::Unset;
        if (kind == LightComponent::Unset)
            problem = "names no light type (POINT, DIRECTIONAL or SPOT)";
        else if (light)
            light->setType(kind);
    } else if (tag == "light_color") {
        Vector3 colour;
        // The text is read before the light is tested, so a bad colour is reported even when there
        // is no light to give it to.
        if (readThree(text, colour, "light colour", problem) && light) light->colour = Vector4(colour, 1.0f);
    } else if (tag == "light_direction") {
        Vector3 direction;
        if (readThree(text, direction, "light direction", problem) && light) light->direction = direction;
    } else if (tag == "light_intensity") {
        // The target too, so the easing keeps the light where the level put it.
        if (light) light->intensity = light->targetIntensity = parseFloat(text);
    } else if (tag == "light_radius") {
        if (light) light->setRadius(parseFloat(text));
    } else {
        return false;
    }
    return true;
}

void addMoon(const std::map<std::string, std::string>& attributes) {
    // The direction is passed on at the length the level gives it; with only y="-1" it is (0, -1,
    // 0).
    const Vector3 direction(number(attributes, "x"), number(attributes, "y"), number(attributes, "z"));
    EntityFactory::getInstance().createDirectionalLight(direction, Vector4(0.35f, 0.35f, 0.4f, 1.0f), 1.0f);
}

void setLevelFog(const std::map<std::string, std::string>& attributes) {
    RendererSystem::getInstance().setFog(number(attributes, "start"), number(attributes, "end"));
}

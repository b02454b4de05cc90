#include "core/scene/SceneElements.h"

namespace {

// As start elements or as the tags of texts.
const SceneElement elements[] = {
    // The scene and its objects.
    {"scene", {"subFile", "nav"}},
    {"obj", {}},
    {"name", {}},
    {"type", {}},
    {"transform", {}},
    {"disabled", {}},
    // Models and their materials.
    {"model", {}},
    {"mesh", {}},
    {"character", {}},
    {"aabb", {}},
    {"visible", {}},
    {"no_cull", {}},
    {"additive", {}},
    {"forward", {}},
    {"before_outline", {}},
    {"mat", {}},
    {"mix", {}},
    {"material_name", {}},
    {"diffuse", {}},
    {"diffuse2", {}},
    {"diffuse3", {}},
    {"mask", {}},
    {"normalmap", {}},
    {"bumpmap", {}},
    {"emissive", {}},
    {"lightmap", {}},
    // Physics, sounds and triggers.
    {"physics", {"shape", "static", "kinematic"}},
    {"col_type", {}},
    {"steps", {}},
    {"sound", {}},
    {"trigger_radius", {}},
    {"trigger_type", {}},
    {"trigger_command", {}},
    // Lights, the moon, the fog, particle effects and billboards.
    {"light", {}},
    {"light_type", {}},
    {"light_color", {}},
    {"light_direction", {}},
    {"light_intensity", {}},
    {"light_radius", {}},
    {"moon", {"x", "y", "z"}},
    {"fog", {"start", "end"}},
    {"particles", {}},
    {"component", {}},
    {"billboard", {}},
    // Guards: their behaviour, patrol loops, posts and partners.
    {"ai", {"type"}},
    {"waypoint", {"pos_x", "pos_y", "pos_z"}},
    {"gk_pos", {"pos_x", "pos_y", "pos_z"}},
    {"lookAt", {"pos_x", "pos_y", "pos_z"}},
    {"talk_to", {"enemy"}},
    // The player's named points.
    {"respawn", {"id", "transform"}},
    // The cinematic sequences' camera rails.
    {"cam_pos", {"id", "x", "y", "z"}},
    {"cam_lookAt", {"id", "x", "y", "z"}},
    {"cam_timing", {"id", "time", "start_delay", "finish_delay", "from_player", "to_player"}},
};

}  // namespace

const SceneElement* findSceneElement(const std::string& name) {
    for (const SceneElement& element : elements)
        if (name == element.name) return &element;
    return nullptr;
}

bool readsAttribute(const SceneElement& element, const std::string& attribute) {
    for (const char* name : element.attributes)
        if (name && attribute == name) return true;
    return false;
}

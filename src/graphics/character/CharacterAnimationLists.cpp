/*
 * Turns a character name into the animations, root-tracked animations and extra meshes to load for
 * it. The player and the three guard names draw on shared tables, the smaller kinds are written
 * out in place, and any other name stands for a single animation. The tables are built during
 * static initialisation, so another file's static initialiser must not rely on them.
 */
#include "graphics/character/CharacterAnimationLists.h"

namespace {

// The order here is the load order, and each entry needs a file of the same name.
const std::vector<std::string> playerAnimations = {
    "reborn", "walk", "run", "idle", "idle_inactive", "decoy", "aim", "aimming", "creating_shadow", "stop_shadow",
    "teleport", "stop_teleport", "vision", "visioning", "stop_vision", "blend", "blending", "stop_blend",
    "turn_around_right", "turn_around_left", "turn_around_right_legs", "turn_around_left_legs", "kill", "kill2",
    "kill3", "kill_shadow", "kill_shadow2", "kill_air", "kill_blend", "kill_panic", "recharge", "dying", "idle_legs",
    "walk_legs", "falling", "land", "accelerate", "brake", "idle_kill", "walk_kill", "idle_cg", "open", "summon"};
// Every name here must also stand in the list above, since this only marks animations that are
// loaded from there.
const std::vector<std::string> playerRootTracked = {"kill",       "kill2", "kill3", "kill_air",
                                                    "kill_panic", "dying", "open"};

const std::vector<std::string> guardAnimations = {
    "walk",          "run",           "idle",           "idle2",         "idle_walk",
    "idle_guard",    "idle_caution",  "idle_fight",     "caution",       "kill",
    "kill2",         "kill3",         "kill_sword",     "kill2_sword",   "kill3_sword",
    "kill_shadow",   "kill_shadow2",  "kill_shadow_sword", "kill_shadow2_sword", "kill_air",
    "kill_air_sword", "kill_blend",   "kill_blend_sword", "unsheathe",   "sheathe",
    "death2",        "turn_right",    "turn_left",      "turn_around_left", "turn_around_right",
    "fall",          "panic",         "panic_up",       "kill_panic",    "talk_right",
    "talk_left"};
// The same rule holds for the guards: kill_sword is marked, while kill_air is loaded without a
// root track.
const std::vector<std::string> guardRootTracked = {"unsheathe",   "kill",       "kill2",    "kill3", "kill_sword",
                                                   "kill2_sword", "kill3_sword", "kill_panic", "panic_up", "fall"};

bool isGuard(const std::string& name) { return name == "xu" || name == "xu_farolillo" || name == "xu_shield"; }

}  // namespace

CharacterAnimationList characterAnimationList(const std::string& name) {
    if (name == "shadow") return {playerAnimations, playerRootTracked, {"shadow_sword"}};
    // The extra mesh names are built from the guard's own name, so xu_shield gives xu_shield_sword
    // and then xu_shield_funda.
    if (isGuard(name)) return {guardAnimations, guardRootTracked, {name + "_sword", name + "_funda"}};
    if (name == "shadow_blend") return {{"emerge", "blending_bufanda"}, {}, {}};
    if (name == "goddess") return {{"flying", "give", "appear", "disappear"}, {}, {}};
    if (name == "shadow_snake") return {{"kill_shadow", "kill_shadow2"}, {}, {}};
    if (name == "shadow_stele") return {{"stop_teleport"}, {}, {}};
    if (name == "raven") return {{"idle", "idle_fly", "fly", "reborn"}, {"reborn"}, {}};
    if (name == "animesh_door") return {{"open"}, {}, {}};
    return {{name}, {}, {}};
}

// Kept by hand beside the branches above: a new kind has to be added in both places, or it loads
// but is not listed here.
const std::vector<std::string>& knownCharacterNames() {
    static const std::vector<std::string> names = {"shadow",       "xu",      "xu_farolillo", "xu_shield",
                                                   "shadow_blend", "goddess", "shadow_snake", "shadow_stele",
                                                   "raven",        "animesh_door"};
    return names;
}

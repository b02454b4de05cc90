#pragma once
// What a level file's particle and billboard texts give the entity they are in.
//
//   <particles>fire</particles>         a particle effect at the entity: fire, fireflies, fog,
//                                       shadow_static, smoke_fire, light_dust or leaves
//   <component>billboard</component>    the entity turns to face the camera
//   <billboard>true</billboard>         the same; "false" gives nothing
//
// The effect follows no model and is placed by the entity's transform, so "transform" comes
// first. Texts outside an object are ignored.
#include <string>

class Entity;

// The particle kind a scene names, or -1 for a name that is none of them.
int particleKindNamed(const std::string& name);
// A new effect of the named kind on the entity; false (and nothing made) for an unknown name.
bool addLevelParticles(Entity* entity, const std::string& name);
// The texts "component" and "billboard"; a billboard takes the entity's transform and model as
// they are at that point of the file.
void setBillboardText(Entity* entity, const std::string& tag, const std::string& text);

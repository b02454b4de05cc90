#pragma once
// What a level file's light elements give it: lights on its entities, the moon and the fog.
//
//   <light>                                 a light of the entity, of no kind until its type
//     <light_type>POINT</light_type>        POINT, DIRECTIONAL or SPOT
//     <light_color>1 0.7 0.4</light_color>  red, green, blue from 0 to 1 (white without it)
//     <light_direction>0 -1 0</light_direction>
//     <light_intensity>1</light_intensity>  kept during play
//     <light_radius>1.2</light_radius>      the light reaches five times this far
//   </light>
//   <moon x="0.4" y="-0.8" z="0.45"/>       the level's directional light, shining along x, y, z
//   <fog start="2" end="40"/>               the fog's range, kept until a level sets another
//
// A light of no kind is registered nowhere: it neither lights nor is drawn. Attribute values
// that are missing or not numbers read as 0.
#include <map>
#include <string>

class Entity;
class LightComponent;

// A new light of the entity, kind 0, white, intensity 1, radius 0; null without an entity.
LightComponent* addLevelLight(Entity* entity);
// The texts inside a "light" element; false when the tag is none of them. Without a light the
// text is ignored. A type that is none of the three, or a colour or direction without three
// numbers, leaves the light as it was and says what was wrong in `problem`.
bool setLightText(LightComponent* light, const std::string& tag, const std::string& text, std::string& problem);
void addMoon(const std::map<std::string, std::string>& attributes);
void setLevelFog(const std::map<std::string, std::string>& attributes);

#pragma once
// The level-file elements of the guards and of the navigation graph they walk:
//
//   <scene subFile="cementerio" nav="cementerio_nav.xml">    the graph of "data/scenes/" + nav
//     <obj> <name>gate_a</name> ... <ai type="gatekeeper"/>  a guard that keeps a post
//       <gk_pos pos_x="1" pos_y="1" pos_z="2"/>               the post
//       <lookAt pos_x="1" pos_y="1" pos_z="5"/>               the point it faces from there
//       <talk_to enemy="gate_b"/>                             its partner, an earlier gatekeeper
//     </obj>
//     <obj> ... <ai type="patroller"/>                        a guard that walks a loop
//       <waypoint pos_x="0" pos_y="1" pos_z="0"/> ...         the loop, in file order
//     </obj>
//
// "ai" comes after the entity's transform and character. Each of the other elements acts only
// on a guard of its kind and is ignored elsewhere; a missing number reads as 0.
//
// Bad data is reported once per element with the file and line (LevelDamage.h) and the level
// loads on: a coordinate that is not a number keeps what C reads from it, one that is not finite
// or is missing reads as 0; a partner that is not an earlier gatekeeper leaves the guard without
// one; a patroller whose object ends without a waypoint stands idle; a scene that names no
// navigation file has no waypoint graph.
#include <map>
#include <string>

class Entity;

// Handles the element when it is one of "ai", "waypoint", "gk_pos", "lookAt" and "talk_to";
// true when it was.
bool readGuardElement(Entity* entity, const std::string& name, const std::map<std::string, std::string>& attributes);
// At the end of the entity's object: a patroller without waypoints is reported.
void checkGuardAtObjectEnd(Entity* entity);
// The scene element's navigation: the graph of the previous level is emptied in every case,
// then the file its "nav" attribute names is read (a file that cannot be read leaves the graph
// empty); a scene without "nav" is reported and left without a graph.
void readSceneNavigation(const std::map<std::string, std::string>& attributes);

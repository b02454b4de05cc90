#pragma once
// What a level file gives the player beyond its entity: the automaton and the shadows around it,
// set up once its character controller is made, and the named points that follow its object.
//
//   <respawn id="rc001" transform="side up front position"/>
//     a named point of the player (its respawn points and the goddess's places); the id is a
//     name, the transform twelve numbers as an object's "transform" text. A respawn element
//     before the player's object is ignored.
#include <map>
#include <string>

class Entity;

// The level's player: named in the World, given its automaton and the "ShadeHost" shadows that
// follow it.
void setUpPlayer(Entity* player);
void addRespawnPoint(const std::map<std::string, std::string>& attributes);

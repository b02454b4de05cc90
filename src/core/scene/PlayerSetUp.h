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
// The player is not played without its skeleton and its body mesh (its controller is measured
// from the body, its automaton plays the skeleton's animations): when the animated character of
// the entity lost either, the program ends with the message box "No se ha encontrado el archivo "
// + the file that failed + " o bien contiene errores". Other parts of the character (its sword,
// an animation) are left out with their messages, as for any character; an entity without an
// animated character is left alone.
void requirePlayerCharacter(Entity* player);
// Nor is it played from a placement the level file gives it with a number that is not finite:
// the default one, at the origin, lies off the ground of a level, and the level names no other
// start. The program then ends with the message box "No se ha encontrado el archivo " + the
// file and line of the player's "transform" + " o bien contiene errores".
void requirePlayerPlacement(Entity* player);
void addRespawnPoint(const std::map<std::string, std::string>& attributes);

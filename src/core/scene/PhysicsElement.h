#pragma once
// What a level file's "physics" element and the texts after it give an entity: a rigid body
// or a character controller, its collision group, and the surface its footsteps sound on.
//
//   <physics static="false" shape="BOX" kinematic="true"/>
//     shape: CONVEX_MESH, CONCAVE_MESH, PLANE, BOX, SPHERE, CAPSULE or CHARACTER; without it
//     the body is a triangle mesh that does not move the entity. Sizes come from the model's
//     mesh bounds (its "aabb"); a "static" other than "true" gives a mass of the length of the
//     half extents. A triangle mesh is always static: the physics library cannot move one.
//   <col_type>VISIBLE_GEOM</col_type>   INVISIBLE_GEOM, FORBIDDEN: the body's collision group
//   <steps>grass</steps>                the footstep surface of the body
//
// A body that moves (every shape but the shape-less mesh) carries the entity: its transform's
// matrix becomes the body's own transform. A character also gets a blob light under it.
#include <map>
#include <string>

class Entity;

// Makes the body the attributes ask for. An element on an entity without a transform, or
// without the model and mesh its shape is measured from, is skipped with a debugger message;
// but a mesh the model names whose file is damaged ends the program (BodyMeshRequirement.h).
void addPhysicsBody(Entity* entity, const std::map<std::string, std::string>& attributes);
// Every mask, and the group the text names; another text changes only the mask. Nothing for an
// entity without a rigid body.
void setCollisionType(Entity* entity, const std::string& text);
// Nothing for an entity without a rigid body.
void setFootstepSurface(Entity* entity, const std::string& text);

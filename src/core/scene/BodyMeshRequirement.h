#pragma once
// A level object's body is measured from the mesh its model names. When that mesh's file is
// damaged (it is there, but its bytes are no mesh the reader accepts), the body cannot be made,
// and a level without its ground or its walls cannot be played (the player would fall through
// the fog for ever): the program ends with the message box "No se ha encontrado el archivo " +
// the mesh file + " o bien contiene errores", as for a level file that cannot be read. A model
// that names no mesh, or a mesh whose file is missing, is left to the physics element, which
// skips the body.
class Entity;
class ModelComponent;

void requireBodyMesh(const Entity* entity, const ModelComponent* model);

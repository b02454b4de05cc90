/*
 * Sets only the id, which the caller must keep unique.
 */
#include "core/entity/Entity.h"

Entity::Entity(int id_) : id(id_) {}

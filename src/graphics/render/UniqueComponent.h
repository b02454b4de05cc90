#pragma once
// The base of the components that stand alone on their entity and need nothing of the base
// beyond the enabled flag and the owner (the billboards).
#include "core/entity/Component.h"

class UniqueComponent : public Component {
public:
    using Component::Component;
};

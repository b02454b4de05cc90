#pragma once
// Attaches an automaton to an entity and owns it: reset and update go to the automaton, and the
// automaton is deleted with the component.
#include <memory>

#include "core/entity/Component.h"
#include "gameplay/player/Automat.h"

class AutomatComponent : public Component {
public:
    static constexpr const char* typeName = "AutomatComponent";
    const char* getTypeName() const override { return typeName; }

    // The player's automaton for the World's player, already in its first state.
    explicit AutomatComponent(Entity* owner);
    // Takes the automaton over and runs its init at once, so it is already in its first state
    // when the component is filed.
    AutomatComponent(Entity* owner, Automat* automaton);
    ~AutomatComponent() override;

    void reset() override;
    void update(float dt) override;
    void renderDebug();

    // Owned.
    Automat* automat;
};

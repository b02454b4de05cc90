#pragma once
// A level trigger: a sphere around its entity that runs a script command when the player
// enters or leaves it. TriggerSystem asks every trigger to check, every 0.7 s of game time.
//
// The scene loader makes one for an entity of type "TRIGGER" and fills in the radius, the kind
// and the command from the level file.
#include <string>

#include "core/entity/Component.h"

class TriggerComponent : public Component {
public:
    static constexpr const char* typeName = "TriggerComponent";
    const char* getTypeName() const override { return typeName; }

    enum Kind { NoKind = -1, OnEnter = 0, OnExit = 1, OnFirstEnter = 2, OnFirstExit = 3 };

    // No radius, no kind, empty command: a trigger that never fires.
    explicit TriggerComponent(Entity* owner);

    // "ONENTER", "ONEXIT", "ONFIRSTENTER" or "ONFIRSTEXIT" (exactly); any other text leaves the
    // kind as it is.
    void setKind(const std::string& text);
    // The level file's command text arrives in pieces (a line at a time, each line feed a
    // piece of its own); the command is all of them joined, exactly as written.
    void appendCommand(const std::string& piece) { command += piece; }

    // One check: whether the player is inside now, and the command run when the kind says so.
    // A one-shot trigger that fired queues its entity for removal.
    void update(float seconds) override;

    // The square of the radius; the player is inside while closer than that (strictly).
    float radiusSquared = -1.0f;
    int kind = NoKind;
    bool inside = false;
    bool wasInside = false;
    // A script chunk.
    std::string command;
};

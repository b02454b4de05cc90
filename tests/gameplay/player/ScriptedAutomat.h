#pragma once
// A small lockable automaton for the engine's tests: three states whose handlers write what ran
// into a shared log (after the owner's name) and can be told to change the state, a walk direction that stopMovement
// zeroes, and a state change that logs itself before it sets the state.
#include <string>
#include <vector>

#include "core/entity/Entity.h"
#include "gameplay/player/LockableAutomat.h"

class ScriptedAutomat : public LockableAutomat {
public:
    ScriptedAutomat(Entity* owner, std::vector<std::string>& log) : LockableAutomat(owner), log(log) {}
    ~ScriptedAutomat() override {
        if (destroyed) *destroyed = true;
    }

    void init() override {
        addState("idleBasic", &ScriptedAutomat::idleBasic);
        addState("walk", &ScriptedAutomat::walk);
        addState("run", &ScriptedAutomat::run);
        setState("idleBasic");
        log.push_back("init");
    }
    void reset() override {
        log.push_back("reset");
        setState("idleBasic");
    }
    void stopMovement() override {
        log.push_back("stopMovement");
        walkDirection = 0;
    }
    void changeState(const std::string& name) override {
        log.push_back("changeState " + name);
        setState(name);
    }

    void idleBasic(float dt) { ran("idleBasic", dt); }
    void walk(float dt) { ran("walk", dt); }
    void run(float dt) { ran("run", dt); }

    std::vector<std::string>& log;
    // When set, the next handler that runs changes to this state.
    std::string next;
    float walkDirection = 1;
    float lastDt = 0;
    bool* destroyed = nullptr;

private:
    void ran(const char* state, float dt) {
        log.push_back(owner ? owner->name + ":" + state : std::string(state));
        lastDt = dt;
        if (!next.empty()) {
            setState(next);
            next.clear();
        }
    }
};

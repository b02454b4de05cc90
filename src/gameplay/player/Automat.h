#pragma once
// A small named-state machine: each state is a name bound to a handler of the concrete
// automaton, the current state's handler runs once per update with the step time, and handlers
// change the state by name. A name that no handler was registered under runs nothing.
#include <map>
#include <string>

class Entity;

class Automat {
public:
    // A handler as stored: a member function of the concrete automaton, called on itself.
    using Handler = void (Automat::*)(float dt);

    explicit Automat(Entity* owner) : owner(owner) {}
    virtual ~Automat();

    Automat(const Automat&) = delete;
    Automat& operator=(const Automat&) = delete;

    // Registers the states and selects the first one; the base registers nothing.
    virtual void init();
    // Back to the start state (respawn); the base does nothing.
    virtual void reset();
    // Runs the current state's handler once; a state changed by it first runs next update.
    virtual void update(float dt);
    // Debug text; the base draws nothing.
    virtual void renderDebug();

    // Binds the name to a handler of the concrete class; a name registered again takes the new
    // handler.
    template <class Concrete>
    void addState(const std::string& name, void (Concrete::*handler)(float)) {
        states_[name] = static_cast<Handler>(handler);
    }
    // Only stores the name; it is looked up when the next update runs.
    void setState(const std::string& name) { state_ = name; }
    const std::string& getState() const { return state_; }
    bool hasState(const std::string& name) const { return states_.count(name) != 0; }
    std::size_t stateCount() const { return states_.size(); }

    // The entity the automaton drives; not owned.
    Entity* owner;

private:
    std::string state_;
    std::map<std::string, Handler> states_;
};

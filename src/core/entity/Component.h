#pragma once
// The base of every component: one object of a component class per entity, filed by
// EntityManager under the type name of its class.
//
// Each component class declares its own name, the key it is filed and looked up under:
//     static constexpr const char* typeName = "LightComponent";
//     const char* getTypeName() const override { return typeName; }
// The names are compared as strings, and an entity's components are destroyed in their order.

class Entity;

class Component {
public:
    explicit Component(Entity* owner);

    // Back to the state at level start (respawn); the base does nothing.
    virtual void reset();
    // One step of the component, called by its system; the base does nothing.
    virtual void update(float dt);
    virtual ~Component();

    // The type name of the most derived class.
    virtual const char* getTypeName() const = 0;

    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The component's own on/off switch, read by its system.
    bool enabled = true;
    Entity* owner;
};

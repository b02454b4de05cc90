#pragma once
// A component for the entity tests: filed under a type name given at construction, it writes
// "typeName:label" into a shared log when destroyed.
#include <string>
#include <vector>

#include "core/entity/Component.h"

class ProbeComponent : public Component {
public:
    ProbeComponent(Entity* owner, std::string typeName, std::string label, std::vector<std::string>* log)
        : Component(owner), typeName_(std::move(typeName)), label_(std::move(label)), log_(log) {}
    ~ProbeComponent() override {
        if (log_) log_->push_back(typeName_ + ":" + label_);
    }
    const char* getTypeName() const override { return typeName_.c_str(); }

private:
    std::string typeName_;
    std::string label_;
    std::vector<std::string>* log_;
};

// A component class with a fixed type name, for the typed lookups.
class MarkerComponent : public Component {
public:
    static constexpr const char* typeName = "MarkerComponent";
    using Component::Component;
    const char* getTypeName() const override { return typeName; }
    int value = 0;
};

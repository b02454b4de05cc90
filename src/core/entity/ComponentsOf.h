#pragma once
// A typed view of the components of one class, keyed and ordered by entity, as the per-type
// systems walk them: `for (auto [entity, light] : manager.getComponents<LightComponent>())`.
// The view converts false when no component of the class was ever filed.
#include <cstddef>
#include <map>
#include <utility>

class Component;
class Entity;

template <class T>
class ComponentsOf {
public:
    using Map = std::map<Entity*, Component*>;

    class iterator {
    public:
        explicit iterator(Map::iterator position) : position_(position) {}
        std::pair<Entity*, T*> operator*() const {
            return {position_->first, static_cast<T*>(position_->second)};
        }
        iterator& operator++() {
            ++position_;
            return *this;
        }
        bool operator==(const iterator& other) const { return position_ == other.position_; }
        bool operator!=(const iterator& other) const { return position_ != other.position_; }

    private:
        Map::iterator position_;
    };

    explicit ComponentsOf(Map* map) : map_(map) {}

    explicit operator bool() const { return map_ != nullptr; }
    bool empty() const { return map_ == nullptr || map_->empty(); }
    std::size_t size() const { return map_ ? map_->size() : 0; }
    iterator begin() const { return iterator(map_ ? map_->begin() : none().begin()); }
    iterator end() const { return iterator(map_ ? map_->end() : none().end()); }

    // The component of that entity, or null.
    T* get(Entity* entity) const {
        if (!map_) return nullptr;
        auto found = map_->find(entity);
        return found == map_->end() ? nullptr : static_cast<T*>(found->second);
    }

    // The filed map itself.
    Map* raw() const { return map_; }

private:
    static Map& none() {
        static Map empty;
        return empty;
    }

    Map* map_;
};

#pragma once
// Fades the level's tutorial signs in and out when the scripts ask for them, one alpha unit per
// second of game time, and advances the billboard components on the same update.
//
// A sign is any entity with a model; its visibility is the alpha of the model's tint. Signs are
// kept by entity id and looked up at every use; a sign is forgotten as its entity is destroyed,
// so a later entity given the same id (or the same memory) is never taken for it. The World's
// unload forgets every sign.
#include <map>

#include "core/entity/EntityManager.h"

class Entity;

class FadeManager : private EntityManager::DestroyedEntityListener {
public:
    static FadeManager& getInstance();

    FadeManager(const FadeManager&) = delete;
    FadeManager& operator=(const FadeManager&) = delete;

    // Registers the sign to fade out, unless it is registered already (it keeps its entry).
    void addSign(Entity* sign);
    // Makes the sign active and sets it to fade in or out (registering it when it was not).
    // A null sign does nothing.
    void fade(Entity* sign, bool fadeIn);
    // Every billboard component's update, then one step of every active sign with a model:
    // fading in, alpha grows by the seconds up to 1; fading out, it shrinks by them, and once
    // below 0 the sign's entity is made inactive (the alpha stays where it fell).
    void update(float seconds);
    // Forgets every sign.
    void clear();

    // True to fade in, false to fade out, by sign entity id.
    std::map<int, bool> signs;

private:
    FadeManager();
    ~FadeManager();
    void onEntityDestroyed(Entity* entity) override;
};

#pragma once
// The kills a character can perform, one list per kind, each entry counting how often it was
// chosen, so that consecutive kills of one kind take turns through their kill cameras.
#include <btBulletDynamicsCommon.h>

#include <map>
#include <string>
#include <vector>

enum KillKind { KillPlain = 0, KillShadow = 1, KillAir = 2, KillBlend = 3, KillPanic = 4 };

// What a kill camera tells about its kill: its name (the kill animation it goes with), the
// kind flags read from its file, and how far the killer stands from the victim.
struct KillCameraTraits {
    std::string name;
    int shadow = 0;
    int air = 0;
    int blend = 0;
    int panic = 0;
    btVector3 shadowTranslation{0.0f, 0.0f, 0.0f};
};

struct KillEntry {
    std::string name;
    int useCount = 0;
};

class KillChoice {
public:
    // One entry per camera, in name order, sorted by its first set flag: panic, then air, then
    // blend, then shadow; cameras with no flag are plain kills.
    void build(const std::vector<KillCameraTraits>& cameras);
    // The first entry with the fewest uses, whose count rises by one; -1 for an empty list.
    static int pickLeastUsed(std::vector<KillEntry>& list);
    // The kill name for a kind, taken from that kind's list; an empty list falls back to the
    // plain kills, and without any kill camera the plain animation "kill" is used.
    std::string choose(KillKind kind);

    std::vector<KillEntry>& list(KillKind kind) { return lists_[kind]; }
    // The killer's offset for a kill; null for a name without a kill camera.
    const btVector3* shadowTranslation(const std::string& killName) const;

private:
    std::vector<KillEntry> lists_[5];
    std::map<std::string, btVector3> translations_;
};

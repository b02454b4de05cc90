/*
 * Sorts kill cameras into one list per kind and hands out the least used name of the kind asked
 * for. build must run first and resets all use counts.
 */
#include "graphics/character/KillChoice.h"

#include <algorithm>

void KillChoice::build(const std::vector<KillCameraTraits>& cameras) {
    for (auto& list : lists_) list.clear();
    translations_.clear();
    std::vector<const KillCameraTraits*> byName;
    for (const KillCameraTraits& camera : cameras) byName.push_back(&camera);
    // Sorting by name makes the order, and so the choice between equal counts, independent of the
    // input's order. The pointers are valid only while cameras is.
    std::stable_sort(byName.begin(), byName.end(),
                     [](const KillCameraTraits* a, const KillCameraTraits* b) { return a->name < b->name; });
    for (const KillCameraTraits* camera : byName) {
        // The first flag that matches wins: a camera marked both air and shadow is listed under
        // KillAir only.
        KillKind kind = camera->panic ? KillPanic
                        : camera->air ? KillAir
                        : camera->blend ? KillBlend
                        : camera->shadow ? KillShadow
                                         : KillPlain;
        lists_[kind].push_back({camera->name, 0});
        translations_[camera->name] = camera->shadowTranslation;
    }
}

int KillChoice::pickLeastUsed(std::vector<KillEntry>& list) {
    if (list.empty()) return -1;
    size_t best = 0;
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i].useCount < list[best].useCount) best = i;
    list[best].useCount += 1;
    return int(best);
}

std::string KillChoice::choose(KillKind kind) {
    std::vector<KillEntry>* source = &lists_[kind];
    // An empty kind borrows from the plain list and raises the counts there.
    if (source->empty()) source = &lists_[KillPlain];
    int index = pickLeastUsed(*source);
    return index < 0 ? std::string("kill") : (*source)[size_t(index)].name;
}

const btVector3* KillChoice::shadowTranslation(const std::string& killName) const {
    auto found = translations_.find(killName);
    // The pointer leads into the map and is no longer valid once build runs again.
    return found == translations_.end() ? nullptr : &found->second;
}

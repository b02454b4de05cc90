// Feeds arbitrary bytes to the character loader's own readers. The first byte picks one:
//   0  a root-motion track file: rejected whole or stored with finite samples, sampling stays
//      inside the box of its samples;
//   1  a character name: its fixed lists hold every root-tracked animation and at least one;
//   2  a skeleton, 3  an animation, 4  a mesh file: whatever the checks let through, the
//      animation library loads, animates and skins without reading out of bounds.
#include <cal3d/cal3d.h>
#include <cal3d/coretrack.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/character/CalByteSource.h"
#include "graphics/character/CalFileCheck.h"
#include "graphics/character/CharacterAnimationLists.h"
#include "graphics/character/CoreAnimationTracks.h"
#include "graphics/character/RootTrackReader.h"

namespace {

constexpr int fuzzBones = 12;

// A chain of twelve unturned bones, the skeleton the animations and meshes are read against.
CalCoreSkeleton* fuzzSkeleton() {
    static CalCoreSkeletonPtr skeleton = [] {
        CalCoreSkeletonPtr s(new CalCoreSkeleton());
        for (int i = 0; i < fuzzBones; ++i) {
            auto* bone = new CalCoreBone("bone" + std::to_string(i));
            bone->setParentId(i - 1);
            bone->setTranslation(CalVector(0, i ? 0.1f : 0.0f, 0));
            bone->setTranslationBoneSpace(CalVector(0, -0.1f * float(i), 0));
            bone->setCoreSkeleton(s.get());
            s->addCoreBone(bone);
            s->mapCoreBoneName(i, bone->getName());
            if (i) s->getCoreBone(i - 1)->addChildId(i);
        }
        s->calculateState();
        return s;
    }();
    return skeleton.get();
}

void checkRootTrack(const std::string& text) {
    RootTrackReader reader;
    reader.setChunkSize(7);
    std::istringstream stream(text);
    bool ok = reader.readRootTrackStream(stream, "fuzz.xml", "kill");
    const RootTrack* track = reader.findRootTrack("kill");
    if (!ok && track) std::abort();
    if (reader.getRootTracks().size() > 1) std::abort();
    if (!track) return;
    if (track->points.empty()) std::abort();
    Vector3 low = track->points[0], high = track->points[0];
    for (const Vector3& p : track->points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
        low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    for (float time : {-1.0f, 0.0f, 0.017f, 0.5f, 1.0f, 1e6f}) {
        Vector3 s = track->sample(time);
        // Interpolation may round a hair past the box of the samples, never further.
        float slack = 1e-3f * (1.0f + std::fabs(high.x - low.x) + std::fabs(high.y - low.y) + std::fabs(high.z - low.z));
        if (s.x < low.x - slack || s.x > high.x + slack || s.y < low.y - slack || s.y > high.y + slack ||
            s.z < low.z - slack || s.z > high.z + slack)
            std::abort();
    }
}

void checkLists(const std::string& name) {
    CharacterAnimationList list = characterAnimationList(name);
    if (list.animations.empty()) std::abort();
    for (const std::string& tracked : list.rootTracked)
        if (std::find(list.animations.begin(), list.animations.end(), tracked) == list.animations.end()) std::abort();
    bool known = std::find(knownCharacterNames().begin(), knownCharacterNames().end(), name) != knownCharacterNames().end();
    if (!known && (list.animations != std::vector<std::string>{name} || !list.extraMeshes.empty())) std::abort();
}

// Drives what the files hold through the library: a model posed by it, its vertices skinned.
void animate(CalCoreModel& core, int animation, bool withMesh) {
    CalModel model(&core);
    if (withMesh) model.attachMesh(0);
    if (animation >= 0) {
        model.getMixer()->executeAction(animation, 0.1f, 0.1f, 1.0f, false);
        model.getMixer()->blendCycle(animation, 1.0f, 0.0f);
    }
    for (int i = 0; i < 3; ++i) model.update(0.3f);
    if (!withMesh) return;
    CalRenderer* renderer = model.getRenderer();
    if (!renderer->beginRendering()) return;
    for (int submesh = 0; renderer->selectMeshSubmesh(0, submesh); ++submesh) {
        std::vector<float> vertices(size_t(renderer->getVertexCount()) * 3 + 3);
        std::vector<CalIndex> faces(size_t(renderer->getFaceCount()) * 3 + 3);
        renderer->getVertices(vertices.data());
        renderer->getFaces(faces.data());
    }
    renderer->endRendering();
}

void checkLibraryFile(int kind, const uint8_t* data, size_t size) {
    // The library reads the checked bytes themselves, as the game hands them over: a buffer of
    // the file's exact size, so that a read past its end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    CalByteSource file(bytes);
    CalLoader::setLoadingMode(LOADER_ROTATE_X_AXIS);
    if (kind == 2) {
        int bones = 0;
        if (!checkCalSkeleton(bytes.data(), bytes.size(), &bones).empty()) return;
        CalCoreSkeletonPtr skeleton = CalLoader::loadCoreSkeleton(file);
        if (!skeleton) return;
        if (int(skeleton->getVectorCoreBone().size()) != bones) std::abort();
        CalCoreModel core("fuzz");
        core.setCoreSkeleton(skeleton.get());
        animate(core, -1, false);
        return;
    }
    CalCoreModel core("fuzz");
    core.setCoreSkeleton(fuzzSkeleton());
    if (kind == 3) {
        if (!checkCalAnimation(bytes.data(), bytes.size(), fuzzBones).empty()) return;
        CalCoreAnimationPtr animation = CalLoader::loadCoreAnimation(file, fuzzSkeleton());
        if (!animation) return;
        animate(core, core.addCoreAnimation(animation.get()), false);
        releaseCoreAnimationTracks(animation.get());
    } else {
        if (!checkCalMesh(bytes.data(), bytes.size(), fuzzBones).empty()) return;
        CalCoreMeshPtr mesh = CalLoader::loadCoreMesh(file);
        if (!mesh) return;
        core.addCoreMesh(mesh.get());
        animate(core, -1, true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int kind = data[0] % 5;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (kind) {
    case 0: checkRootTrack(rest); break;
    case 1: checkLists(rest); break;
    default: checkLibraryFile(kind, data + 1, size - 1); break;
    }
    return 0;
}

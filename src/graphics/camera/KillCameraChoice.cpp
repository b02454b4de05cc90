/*
 * Turns shot offsets into world points and picks the sequence to show by casting a ray for each
 * shot from the look-at point to the eye. Selection works on the same points and the same pull-in
 * as placement, so its scores describe the eyes that placeKillCameraShot later produces. The only
 * state changed is the winner's useCount, which rotates the unobstructed sequences.
 */
#include "graphics/camera/KillCameraChoice.h"

#include <vector>

#include "core/DebugOutput.h"

namespace {

Vector3 xyz(const Vector4& v) { return Vector3(v.x, v.y, v.z); }

float distanceSq(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return vec3LengthSq(&d);
}

}  // namespace

// Each coordinate is a dot product with one row, not the usual row-vector product, so the offsets
// in the data only fit this form. The offset's w is ignored.
Vector4 killCameraPoint(const Vector4& o, const Matrix& m) {
    auto row = [&m](int i) { return Vector3(m.m[i][0], m.m[i][1], m.m[i][2]); };
    const Vector3 offset = xyz(o), r0 = row(0), r1 = row(1), r2 = row(2);
    return Vector4(vec3Dot(&offset, &r0) + m.m[3][0], vec3Dot(&offset, &r1) + m.m[3][1],
                   vec3Dot(&offset, &r2) + m.m[3][2], 0);
}

RailPose placeKillCameraShot(const KillCameraShot& shot, const Matrix& player, const CameraRayCast& ray) {
    RailPose pose;
    pose.lookAt = killCameraPoint(shot.lookAtOffset, player);
    pose.eye = killCameraPoint(shot.eyeOffset, player);
    Vector3 hit;
    // With the look-at point at 0 and the wall at 10 along the ray, the eye lands at 7.
    // selectKillCameraSequence repeats this formula; change both together.
    if (ray(xyz(pose.lookAt), xyz(pose.eye), hit)) pose.eye = Vector4(hit + (xyz(pose.lookAt) - hit) * 0.3f, 0);
    return pose;
}

KillCameraSequence* selectKillCameraSequence(const KillCameraMap& cameras, const std::string& name,
                                             const Matrix& player, const CameraRayCast& ray) {
    auto found = cameras.find(name);
    if (found == cameras.end() || !found->second) {
        debugPrintf("No kill camera named \"%s\"; the gameplay camera stays\n", name.c_str());
        return nullptr;
    }
    const Vector3 playerPosition(player.m[3][0], player.m[3][1], player.m[3][2]);
    KillCameraSequence* best = nullptr;
    float bestPull = 3.4028235e38f;
    std::vector<KillCameraSequence*> unobstructed;
    for (const auto& sequence : found->second->sequences) {
        // A sequence without shots would otherwise never be blocked and would count as
        // unobstructed.
        if (sequence->shots.empty()) continue;
        // The fallback: the first sequence with shots is returned when each one is blocked and too
        // close, so null is left for cameras without shots.
        if (!best) best = sequence.get();
        bool blocked = false, tooClose = false;
        float pull = 0;
        for (const KillCameraShot& shot : sequence->shots) {
            const Vector3 look = xyz(killCameraPoint(shot.lookAtOffset, player));
            const Vector3 eye = xyz(killCameraPoint(shot.eyeOffset, player));
            Vector3 hit;
            if (!ray(look, eye, hit)) continue;
            const Vector3 pulled = hit + (look - hit) * 0.3f;
            blocked = true;
            pull += distanceSq(pulled, eye);
            // Compared squared, so the limit is about 1.41 units from the player matrix's
            // translation. One such shot rules out the whole sequence as a scored choice.
            if (distanceSq(pulled, playerPosition) < 2.0f) tooClose = true;
        }
        if (!blocked) {
            unobstructed.push_back(sequence.get());
        } else if (pull < bestPull && !tooClose) {
            best = sequence.get();
            bestPull = pull;
        }
    }
    if (!best) {
        debugPrintf("Kill camera \"%s\" has no shots; the gameplay camera stays\n", name.c_str());
        return nullptr;
    }
    if (unobstructed.empty()) return best;
    KillCameraSequence* winner = unobstructed.front();
    // Strictly less keeps the earliest on ties: counts 2, 1, 1 pick the second, which then stands
    // at 2.
    for (KillCameraSequence* sequence : unobstructed)
        if (sequence->useCount < winner->useCount) winner = sequence;
    ++winner->useCount;
    return winner;
}

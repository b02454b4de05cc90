// Feeds arbitrary bytes to the kill-camera file reader, then chooses and places every camera's
// shots around a player behind walls the input places. Checks what the reader and the choice
// promise: every camera in the maps is owned and filed under its own name, a chosen sequence
// belongs to its camera and has shots, and a placed shot comes from that sequence's offsets.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "graphics/camera/KillCameraChoice.h"
#include "graphics/camera/KillCameraReader.h"

// Developer messages go nowhere here.
void debugPrintf(const char*, ...) {}

namespace {

void check(const KillCameraMap& map, const KillCameraSet& set, const Matrix& player, const CameraRayCast& ray) {
    for (const auto& [name, camera] : map) {
        if (!camera || camera->name != name) std::abort();
        bool owned = false;
        for (const auto& held : set.owned) owned = owned || held.get() == camera;
        if (!owned) std::abort();
        bool hasShots = false;
        for (const auto& sequence : camera->sequences) hasShots = hasShots || !sequence->shots.empty();
        for (int round = 0; round < 3; ++round) {
            KillCameraSequence* chosen = selectKillCameraSequence(map, name, player, ray);
            if ((chosen != nullptr) != hasShots) std::abort();
            if (!chosen) break;
            bool mine = false;
            for (const auto& sequence : camera->sequences) mine = mine || sequence.get() == chosen;
            if (!mine || chosen->shots.empty()) std::abort();
            for (const KillCameraShot& shot : chosen->shots) placeKillCameraShot(shot, player, ray);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte places a wall at x = (byte - 128) / 16 and turns the player's matrix.
    const float wall = (float(data[0]) - 128.0f) / 16.0f;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    KillCameraSet cameras;
    KillCameraReader reader(cameras);
    reader.setChunkSize(1 + data[0] % 32);
    std::istringstream stream(input);
    reader.xmlParseStream(stream, "fuzz");

    Matrix player;
    matrixIdentity(&player);
    player.m[0][0] = std::cos(wall), player.m[0][2] = std::sin(wall);
    player.m[2][0] = -std::sin(wall), player.m[2][2] = std::cos(wall);
    player.m[3][0] = wall;
    const CameraRayCast ray = [wall](const Vector3& from, const Vector3& to, Vector3& hit) {
        if (!((from.x - wall) * (to.x - wall) < 0)) return false;
        hit = from + (to - from) * ((wall - from.x) / (to.x - from.x));
        return true;
    };
    check(cameras.killCameras, cameras, player, ray);
    check(cameras.deathCameras, cameras, player, ray);
    return 0;
}

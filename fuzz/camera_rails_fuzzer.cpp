// Feeds arbitrary bytes to the camera-rail reader as a level file, then plays every rail it
// read from a gameplay view, with frame lengths taken from the input. Checks what the rails
// promise: a rail starts exactly when it has a timing and four eye and look-at points once its
// gameplay ends are joined, a started rail plays lists of at least four points, playing never
// changes the stored lists, and no stored point or timing holds a value that is not finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "graphics/camera/CameraRailReader.h"
#include "graphics/camera/CameraRails.h"

// Developer messages go nowhere here.
void debugPrintf(const char*, ...) {}

namespace {

bool same(const CameraRails::Points& a, const CameraRails::Points& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(Vector4)) != 0) return false;
    return true;
}

// The size a list has once the gameplay ends are joined, or 0 when they cannot be.
std::size_t joinedSize(std::size_t stored, const RailEnds& ends) {
    std::size_t n = stored;
    for (bool joined : {ends.fromPlayer, ends.toPlayer}) {
        if (!joined) continue;
        n = (n > 0 ? n - 1 : 0) + 1;
        if (n < 2) return 0;
        n += 1;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const float frame = float(data[0]) / 64.0f;  // 0 to 4 s: gaps over 2 s are the caller's to drop
    std::string input(reinterpret_cast<const char*>(data + 2), size - 2);

    CameraRails rails;
    CameraRailReader reader(rails);
    reader.setChunkSize(1 + data[1] % 32);
    std::istringstream stream(input);
    reader.xmlParseStream(stream, "fuzz");

    // Nothing that is not a number is stored: the camera would be sent nowhere, or never end.
    for (const auto* lists : {&rails.railPositions, &rails.railLookAts})
        for (const auto& [id, points] : *lists)
            for (const Vector4& p : points)
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || p.w != 0) std::abort();
    for (const auto& [id, timing] : rails.railTimings)
        if (!std::isfinite(timing.duration) || !std::isfinite(timing.startDelay) || !std::isfinite(timing.finishDelay))
            std::abort();

    const GameplayView view{Vector4(1, 2, 3, 0), Vector4(0, 0, -1, 0)};
    for (const auto& [id, timing] : std::map<int, RailTiming>(rails.railTimings)) {
        const CameraRails::Points eyes = rails.railPositions[id];
        const CameraRails::Points looks = rails.railLookAts[id];
        const RailEnds ends = rails.railEnds[id];
        const bool playable = joinedSize(eyes.size(), ends) >= 4 && joinedSize(looks.size(), ends) >= 4;
        RailPose pose;
        if (rails.start(id, &view, pose) != playable) std::abort();
        if (!playable) {
            if (rails.currentRailId != -1) std::abort();
            continue;
        }
        if (rails.playedPositions().size() < 4 || rails.playedLookAts().size() < 4) std::abort();
        for (int i = 0; i < 2000 && rails.update(frame, pose) != CameraRails::Step::Finished; ++i) {}
        rails.currentRailId = -1;
        rails.railTime = 0;
        if (!same(eyes, rails.railPositions[id]) || !same(looks, rails.railLookAts[id])) std::abort();
    }
    return 0;
}

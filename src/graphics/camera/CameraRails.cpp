/*
 * Keeps rail points and timings by id and plays one rail as a small state machine: start copies
 * and joins the lists and works out the rates, then update passes through the start delay, the run
 * and the finish delay. A railTime of 0 marks the start delay, and a currentDelay of -1 means no
 * delay is being counted. Both curves share railTime but have their own rates, so lists of
 * different lengths end together.
 */
#include "graphics/camera/CameraRails.h"

#include <cmath>

#include "core/DebugOutput.h"

namespace {

// One Catmull-Rom segment needs the two points it runs between and a neighbour on either side.
constexpr std::size_t leastPoints = 4;

Vector3 xyz(const Vector4& v) { return Vector3(v.x, v.y, v.z); }

// Puts the gameplay point in place of the first stored point, with a lead-in point before it
// that continues the line from the next point through it. False when no next point exists.
bool joinFront(CameraRails::Points& points, const Vector4& gameplayPoint) {
    // Points A, B, C, D and gameplay point G become 2G - B, G, B, C, D. The curve begins at the
    // second point, so it now begins exactly at G.
    if (!points.empty()) points.pop_front();
    points.push_front(gameplayPoint);
    if (points.size() < 2) return false;
    points.push_front(points[0] + (points[0] - points[1]));
    return true;
}

bool joinBack(CameraRails::Points& points, const Vector4& gameplayPoint) {
    // The mirror of joinFront: the curve ends at the last point but one, which becomes the
    // gameplay point.
    if (!points.empty()) points.pop_back();
    points.push_back(gameplayPoint);
    const std::size_t n = points.size();
    if (n < 2) return false;
    points.push_back(points[n - 1] + (points[n - 1] - points[n - 2]));
    return true;
}

}  // namespace

Vector4 railCurvePoint(const CameraRails::Points& points, float rate, float time) {
    const std::size_t n = points.size();
    const float x = rate * time;
    // Needs n of at least 4, or the unsigned subtraction wraps. With 6 points and a rate of 1,
    // time 1.5 gives segment 1 at s = 0.5, halfway between points[2] and points[3]; time 3 is past
    // the last segment and keeps these defaults.
    std::size_t i = n - 4;
    float s = 0.9999f;
    // i is x truncated toward zero; a NaN or endless x falls to the last segment.
    if (std::isfinite(x) && x > -1.0f && x < float(n - 3)) {
        i = std::size_t(int(x));
        s = x - float(i);
    }
    const Vector3 p0 = xyz(points[i]), p1 = xyz(points[i + 1]), p2 = xyz(points[i + 2]), p3 = xyz(points[i + 3]);
    Vector3 out;
    vec3CatmullRom(&out, &p0, &p1, &p2, &p3, s);
    return Vector4(out, 0);
}

void CameraRails::addRailPosition(int railId, const Vector4& point) { railPositions[railId].push_back(point); }

void CameraRails::addRailLookAt(int railId, const Vector4& point) { railLookAts[railId].push_back(point); }

void CameraRails::setRailTiming(int railId, const RailTiming& timing, bool fromPlayer, bool toPlayer) {
    railTimings[railId] = timing;
    railEnds.emplace(railId, RailEnds{fromPlayer, toPlayer});
}

void CameraRails::clear() {
    railPositions.clear();
    railLookAts.clear();
    railTimings.clear();
    railEnds.clear();
    playedPositions_.clear();
    playedLookAts_.clear();
    currentDelay = -1;
    delayTimer = 0;
    railTime = 0;
    currentRailId = -1;
}

bool CameraRails::start(int railId, const GameplayView* gameplay, RailPose& pose) {
    auto timing = railTimings.find(railId);
    if (timing == railTimings.end()) {
        debugPrintf("Camera rail %d has no timing; skipped\n", railId);
        return false;
    }
    // Copies, so the joins below leave the stored lists alone. An id without points gets an empty
    // list here and fails the size test.
    Points positions = railPositions[railId];
    Points lookAts = railLookAts[railId];
    const RailEnds ends = railEnds[railId];
    bool joined = true;
    if (gameplay) {
        const Vector4 ahead = gameplay->eye + gameplay->forward;
        if (ends.fromPlayer) joined = joinFront(positions, gameplay->eye) && joinFront(lookAts, ahead) && joined;
        if (ends.toPlayer) joined = joinBack(positions, gameplay->eye) && joinBack(lookAts, ahead) && joined;
    }
    if (!joined || positions.size() < leastPoints || lookAts.size() < leastPoints) {
        debugPrintf("Camera rail %d has %zu eye and %zu look-at points, fewer than %zu; skipped\n", railId,
                    positions.size(), lookAts.size(), leastPoints);
        return false;
    }

    // The playing state changes only from here on, so a refused rail leaves a running one as it
    // was.
    currentRailId = railId;
    railDuration = timing->second.duration;
    finishDelay_ = timing->second.finishDelay;
    playedPositions_ = std::move(positions);
    playedLookAts_ = std::move(lookAts);
    // n points make n - 3 segments: 7 points over 2 s give 2 segments per second.
    positionRate = float(playedPositions_.size() - 3) / railDuration;
    lookAtRate = float(playedLookAts_.size() - 3) / railDuration;
    currentDelay = timing->second.startDelay;
    delayTimer = 0;
    railTime = 0;
    pose.eye = playedPositions_[1];
    pose.lookAt = playedLookAts_[1];
    return true;
}

CameraRails::Step CameraRails::update(float dt, RailPose& pose) {
    if (currentRailId == -1) return Step::Finished;
    if (railTime == 0) {
        delayTimer += dt;
        if (delayTimer >= currentDelay) {
            currentDelay = -1;
            // The frame that ends the delay still reports Waiting; the first Moved comes a frame
            // later. A dt of 0 leaves railTime at 0, so the rail goes on waiting.
            railTime = dt;
        }
        return Step::Waiting;
    }
    if (railTime + dt > railDuration) {
        // True only on the first frame past the end, so the finish delay is loaded once. That
        // frame's dt already counts, and a delay of 0 finishes at once.
        if (currentDelay == -1) {
            currentDelay = finishDelay_;
            delayTimer = 0;
        }
        delayTimer += dt;
        if (delayTimer < currentDelay) return Step::Waiting;
        currentDelay = -1;
        railTime = 0;
        currentRailId = -1;
        return Step::Finished;
    }
    railTime += dt;
    pose.lookAt = railCurvePoint(playedLookAts_, lookAtRate, railTime);
    pose.eye = railCurvePoint(playedPositions_, positionRate, railTime);
    return Step::Moved;
}

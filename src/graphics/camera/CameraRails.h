#pragma once
// Cinematic camera rails: per integer id, a list of eye control points, a list of look-at
// control points, a timing and whether the rail starts from or ends at the gameplay camera.
// One rail plays at a time: a start delay holding the first curve point, the run along two
// uniform Catmull-Rom curves (each list spread evenly over the duration), and a finish delay
// holding the last pose.
//
// The stored lists are never changed by playing: a rail that starts from or ends at the gameplay
// camera plays a copy with the gameplay pose put in, so every replay starts from the stored points.
#include <deque>
#include <map>

#include "platform/math/Math3D.h"

struct RailTiming {
    float duration = 0;
    float startDelay = 0;
    float finishDelay = 0;
    float unused = 0;
};

struct RailEnds {
    bool fromPlayer = false;
    bool toPlayer = false;
};

// Where a camera stands and what it looks at.
struct RailPose {
    Vector4 eye;
    Vector4 lookAt;
};

// Where the gameplay camera stands and the unit direction it looks along.
struct GameplayView {
    Vector4 eye;
    Vector4 forward;
};

class CameraRails {
public:
    using Points = std::deque<Vector4>;
    enum class Step { Waiting, Moved, Finished };

    void addRailPosition(int railId, const Vector4& point);
    void addRailLookAt(int railId, const Vector4& point);
    // Replaces the timing of the id; the two flags are kept from the first timing of the id.
    void setRailTiming(int railId, const RailTiming& timing, bool fromPlayer, bool toPlayer);
    // Forgets every rail and stops the one running.
    void clear();

    // Starts the rail of that id; a rail that starts from or ends at the gameplay camera is
    // joined to its eye and to the point one unit ahead of it (not joined without a view). The
    // pose is the first point of the curves. False, with a debug message, when the id has no
    // timing or either list has fewer than four points once the ends are joined; nothing runs.
    bool start(int railId, const GameplayView* gameplay, RailPose& pose);
    // One frame of dt seconds of the running rail. Moved gives the new pose; Finished means the
    // finish delay is over and no rail runs any more.
    Step update(float dt, RailPose& pose);

    bool hasRail(int railId) const { return railTimings.count(railId) != 0; }
    // The lists the running rail plays (the stored ones with the gameplay ends put in).
    const Points& playedPositions() const { return playedPositions_; }
    const Points& playedLookAts() const { return playedLookAts_; }

    std::map<int, Points> railPositions;
    std::map<int, Points> railLookAts;
    std::map<int, RailTiming> railTimings;
    std::map<int, RailEnds> railEnds;
    float delayTimer = 0;
    float currentDelay = -1;
    float railTime = 0;
    float railDuration = 0;
    float positionRate = 0;
    float lookAtRate = 0;
    int currentRailId = -1;

private:
    Points playedPositions_;
    Points playedLookAts_;
    float finishDelay_ = 0;
};

// The point at `time` seconds along a curve through the points (at least four), advancing
// `rate` segments per second: segment i runs from point i + 1 to point i + 2; past the last
// segment the curve stands just short of its end (s = 0.9999).
Vector4 railCurvePoint(const CameraRails::Points& points, float rate, float time);

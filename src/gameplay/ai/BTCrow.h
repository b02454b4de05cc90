#pragma once
// The crow the player summons to show the way. It shows up beside the player in a burst of
// feathers with a whoosh, turns toward the way, flies a smooth curve over the first points of
// the path toward the level's final waypoint with its cawing loop following it, and vanishes
// again. Its appearance and flight run on the World's real seconds between updates.
//
// A level without a final waypoint, or whose path from the player is too short to fly, hides
// the crow again before it appears; the next summons tries anew.
//
// The flight curve runs through the control points (BTCrowFlightPath.cpp): segment i from point
// i + 1 to point i + 2, shaped by points i and i + 3.
#include <LinearMath/btVector3.h>

#include <deque>

#include "gameplay/ai/BehaviourTree.h"
#include "gameplay/ai/TreeTimer.h"
#include "platform/math/Matrix.h"

class ParticleEffectComponent;
class SoundInstance;
class TransformComponent;

class BTCrow : public BehaviourTree {
public:
    // The crow's tree and its feather effect, stopped until the crow appears.
    explicit BTCrow(Entity* owner);

    // While the crow is out: its state, its flight curve and its axes.
    void renderDebug() override;
    // The next tick builds a new flight from the player's place.
    void reset() override;

    // The control points from the player's position toward the final waypoint. False when the
    // level has no final waypoint or the path is too short to fly; the crow is then hidden.
    bool buildFlightPath();
    // The point at s (0 to 1) of the segment.
    btVector3 curvePoint(int segment, float s) const;
    // The crow faces along the direction (given as the tree code's facings are, x negated) and
    // stands 0.7 above the position.
    void orientModel(const btVector3& direction, const btVector3& position);

    int appear();
    int rotate();
    int trackNextPoint();
    int disappear();

    std::deque<btVector3> flightPoints;
    TransformComponent* transform = nullptr;
    TreeTimer appearTimer;
    // Curve segments per second.
    float speed = 0.2f;
    // Whole part: the segment; fraction: the place within it.
    float pathParameter = 0.0f;
    btVector3 previousPoint{0, 0, 0};
    btVector3 flightDirection{0, 0, 0};
    btVector3 currentPoint{0, 0, 0};
    SoundInstance* loopSound = nullptr;
    // Raises every orientation the crow is given by 0.7.
    Matrix modelOffset;
    ParticleEffectComponent* particles = nullptr;

private:
    void buildTree();
    // The burst of feathers of the appearance and the vanishing, below the crow.
    void burst();
    // Their whoosh, at the first point of the curve.
    void whoosh();
};

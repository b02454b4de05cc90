#pragma once
// Places the middle joint of a two-bone limb (shoulder, elbow, hand) so that the limb reaches
// from a start point to an end point, bending about the limb's present bend axis.
#include <cal3d/vector.h>

struct TwoBoneIkSolver {
    enum Status { Solved = 0, OutOfReach = 1, ZeroDistance = 2 };

    // Takes the limb's present pose: bone lengths, bend axis (perpendicular to both bones; any
    // perpendicular of the limb when it is straight) and the present elbow as the joint.
    void setup(const CalVector& upper, const CalVector& middle, const CalVector& lower);
    // The joint for start and end. Out of reach: the joint stays where setup found it. An end
    // nearer to the start than the limb can fold is reached as near as it can fold.
    void solve();

    float upperLength = 0.0f;
    float lowerLength = 0.0f;
    float distance = 0.0f;
    float along = 0.0f;   // from the start, on the start-end line
    float offset = 0.0f;  // of the joint from that line
    int status = Solved;
    CalVector start, joint, end;
    CalVector bendAxis{0.0f, 0.0f, 1.0f};
};

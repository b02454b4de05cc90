#pragma once
// The six planes of a camera's view volume, taken from its view-projection matrix, and the test
// of a box against them (the renderer's culling, the animation and particle systems).
#include "platform/math/Math3D.h"

// An axis-aligned box as a centre and half extents.
struct FrustumBox {
    Vector3 centre;
    Vector3 halfExtents;
};

class Frustum {
public:
    enum PlaneIndex { Right, Left, Bottom, Top, Far, Near, PlaneCount };
    enum Classification { Inside = 0, Outside = 1, Intersecting = 2 };

    // Each plane normalised, the inside on its positive side.
    void setFromMatrix(const Matrix& viewProjection);
    // Inside, Outside as soon as one plane has the whole box behind it, else Intersecting when a
    // plane cuts it.
    int classifyBox(const FrustumBox& box) const;

    Plane planes[PlaneCount];
};

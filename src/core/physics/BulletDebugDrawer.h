#pragma once
// Draws the physics world's debug view (wireframes, bounding boxes) as coloured lines on the
// application's device, in the current transforms. Boxes, spheres and the rest reach it as
// lines through the library's own reductions. The lines of one debug drawing of the world are
// gathered and drawn together when the world ends it (flushLines).
#include <LinearMath/btIDebugDraw.h>

#include <cstdint>

#include "core/DebugLineBatch.h"

class BulletDebugDrawer : public btIDebugDraw {
public:
    // An opaque 32-bit colour of a colour given as 0..1 floats: each channel scaled to 0..255
    // and then made an integer.
    static uint32_t toColour(const btVector3& colour);

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) override;
    // Draws the lines gathered since the last call; the world calls it at the end of its debug
    // drawing.
    void flushLines() override;
    // Contact points and text are not drawn.
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance, int lifeTime,
                          const btVector3& colour) override;
    void draw3dText(const btVector3& location, const char* text) override;
    // The library's warnings go to standard output as they are.
    void reportErrorWarning(const char* warning) override;

    void setDebugMode(int mode) override { debugMode = mode; }
    int getDebugMode() const override { return debugMode; }

    int debugMode = 0;

private:
    DebugLineBatch lines_;
};

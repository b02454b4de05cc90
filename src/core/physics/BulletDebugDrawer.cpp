/*
 * Packs each line's colour into 32 bits and hands the line to a batch, which is drawn only when
 * the world calls flushLines.
 */
#include "core/physics/BulletDebugDrawer.h"

#include <cstdio>

namespace {

// Scaled before the conversion, so that 0.5 gives 127 and not 0.
uint32_t channel(btScalar value) { return uint32_t(int(value * 255.0f)) & 0xFFu; }

}  // namespace

uint32_t BulletDebugDrawer::toColour(const btVector3& colour) {
    // Alpha is the top byte, then x, y and z downwards: (1, 0.5, 0) becomes 0xFFFF7F00.
    return 0xFF000000u | channel(colour.x()) << 16 | channel(colour.y()) << 8 | channel(colour.z());
}

void BulletDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) {
    lines_.add(Vector3(from.x(), from.y(), from.z()), Vector3(to.x(), to.y(), to.z()), toColour(colour));
}

void BulletDebugDrawer::flushLines() { lines_.flush(); }

// The library declares this pure virtual, so an empty body is needed for the class to be
// instantiated.
void BulletDebugDrawer::drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) {}

void BulletDebugDrawer::draw3dText(const btVector3&, const char*) {}

void BulletDebugDrawer::reportErrorWarning(const char* warning) { std::fputs(warning, stdout); }

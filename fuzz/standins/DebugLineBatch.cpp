// A stand-in line batch for the fuzz targets that load levels: nothing is drawn in their runs, so
// a line gathered or drawn is a fault; the physics bridge's drawer still makes and drops one.
#include <cstdlib>

#include "core/DebugLineBatch.h"

DebugLineBatch::~DebugLineBatch() = default;
void DebugLineBatch::add(const Vector3&, const Vector3&, uint32_t) { std::abort(); }
void DebugLineBatch::flush() { std::abort(); }

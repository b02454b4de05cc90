#pragma once
// Coloured debug lines gathered while a debug view draws itself and then drawn together, in the
// order they came, in one draw from a vertex buffer that is kept and refilled frame after frame.
// A view of a thousand lines thus costs one upload into the same storage each frame, instead of
// a thousand draws that each ask the driver for fresh storage.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/Math3D.h"

namespace platform::gfx {
class VertexBuffer;
}

class DebugLineBatch {
public:
    DebugLineBatch() = default;
    ~DebugLineBatch();
    DebugLineBatch(const DebugLineBatch&) = delete;
    DebugLineBatch& operator=(const DebugLineBatch&) = delete;

    // One line, both ends in one colour.
    void add(const Vector3& from, const Vector3& to, uint32_t colour);
    // Draws the gathered lines on the application's device in its current transforms and states
    // (as each line drawn at once would have been), then forgets them.
    void flush();
    size_t pendingLines() const { return vertices_.size() / 2; }

private:
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    // A buffer of the current device with room for `bytes`, or null when none can be made.
    platform::gfx::VertexBuffer* bufferFor(size_t bytes);
    void releaseBuffer();

    std::vector<Vertex> vertices_;
    platform::gfx::VertexBuffer* buffer_ = nullptr;
};

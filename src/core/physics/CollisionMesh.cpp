/*
 * Copies positions out of interleaved vertex data, then the triangles whose corners all exist, and
 * last describes both arrays to the physics library. That description holds bare pointers into the
 * two vectors, so they must not change once it is built.
 */
#include "core/physics/CollisionMesh.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t readIndex(const unsigned char* indices, uint32_t i, bool wide) {
    // Copied byte by byte because the index data is a plain byte pointer and need not be aligned
    // for a wider read.
    if (wide) {
        uint32_t index;
        std::memcpy(&index, indices + size_t(i) * 4, 4);
        return index;
    }
    uint16_t index;
    std::memcpy(&index, indices + size_t(i) * 2, 2);
    return index;
}

}  // namespace

CollisionMesh::CollisionMesh(const Source& source) {
    // A stride too small for three floats leaves the positions empty, so no triangle survives and
    // getArray returns null.
    if (source.vertices && source.stride >= 3 * sizeof(float)) {
        positions_.resize(size_t(source.vertexCount) * 3);
        for (uint32_t v = 0; v < source.vertexCount; ++v)
            std::memcpy(&positions_[size_t(v) * 3], source.vertices + size_t(v) * source.stride, 3 * sizeof(float));
    }
    uint32_t vertices = uint32_t(positions_.size() / 3);

    // As many whole triangles as the index data (or, without it, the vertices) hold.
    bool indexed = source.indices && source.indexCount > 0;
    // Rounds down: 10 indices hold 3 whole triangles, so a header that counts 4 gets 3 and a
    // problem text.
    uint32_t available = (indexed ? source.indexCount : vertices) / 3;
    uint32_t triangles = std::min(source.triangleCount, available);
    if (triangles < source.triangleCount) problem_ = "the mesh holds fewer triangles than its header counts";

    bool wide = source.indexSize != 2;
    indices_.reserve(size_t(triangles) * 3);
    bool dropped = false;
    for (uint32_t t = 0; t < triangles; ++t) {
        uint32_t corner[3];
        for (uint32_t c = 0; c < 3; ++c)
            corner[c] = indexed ? readIndex(source.indices, t * 3 + c, wide) : t * 3 + c;
        // Checked before any corner is stored, so indices_ grows by whole triangles and its size
        // stays a multiple of three.
        if (corner[0] >= vertices || corner[1] >= vertices || corner[2] >= vertices) {
            dropped = true;
            continue;
        }
        for (uint32_t c = 0; c < 3; ++c) indices_.push_back(int(corner[c]));
    }
    if (dropped) problem_ = "a triangle names a vertex the mesh does not have";

    if (!indices_.empty())
        array_ = std::make_unique<btTriangleIndexVertexArray>(triangleCount(), indices_.data(), int(3 * sizeof(int)),
                                                              vertexCount(), positions_.data(),
                                                              int(3 * sizeof(float)));
}

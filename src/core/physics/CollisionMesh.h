#pragma once
// The triangles of a render mesh copied for the physics library: positions as three floats and
// indices widened to 32 bits, described as one indexed mesh. The copy never reads past the
// bytes it is given, and a triangle that names a missing vertex is dropped.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CollisionMesh {
public:
    // Where the triangles are read from. Each vertex starts with its position (three floats).
    // Indices are 16-bit for an index size of 2, 32-bit otherwise; without index data the
    // vertices are taken three by three.
    struct Source {
        const unsigned char* vertices = nullptr;
        uint32_t vertexCount = 0;
        uint32_t stride = 0;
        const unsigned char* indices = nullptr;
        uint32_t indexCount = 0;
        uint32_t indexSize = 4;
        uint32_t triangleCount = 0;
    };

    explicit CollisionMesh(const Source& source);

    CollisionMesh(const CollisionMesh&) = delete;
    CollisionMesh& operator=(const CollisionMesh&) = delete;

    int triangleCount() const { return int(indices_.size() / 3); }
    int vertexCount() const { return int(positions_.size() / 3); }
    const std::vector<float>& positions() const { return positions_; }
    const std::vector<int>& indices() const { return indices_; }
    // Why fewer triangles were copied than asked for; empty when all were.
    const std::string& problem() const { return problem_; }

    // The copy as the physics library reads it; null when there are no triangles.
    btTriangleIndexVertexArray* getArray() { return array_.get(); }

private:
    std::vector<float> positions_;
    std::vector<int> indices_;
    std::string problem_;
    std::unique_ptr<btTriangleIndexVertexArray> array_;
};

// Copying a render mesh's triangles for collision: both index sizes, strides, and data that
// holds less than its header counts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/physics/CollisionMesh.h"

namespace {

// A row of vertices along x, each `stride` bytes with its position first and filler after.
std::vector<unsigned char> vertexRow(uint32_t count, uint32_t stride) {
    std::vector<unsigned char> bytes(size_t(count) * stride, 0xAB);
    for (uint32_t v = 0; v < count; ++v) {
        const float position[3] = {float(v), float(v % 2), -float(v)};
        std::memcpy(&bytes[size_t(v) * stride], position, sizeof position);
    }
    return bytes;
}

template <class Index>
std::vector<unsigned char> indexBytes(const std::vector<uint32_t>& indices) {
    std::vector<unsigned char> bytes(indices.size() * sizeof(Index));
    for (size_t i = 0; i < indices.size(); ++i) {
        Index value = Index(indices[i]);
        std::memcpy(&bytes[i * sizeof(Index)], &value, sizeof(Index));
    }
    return bytes;
}

}  // namespace

TEST(CollisionMesh, SixteenAndThirtyTwoBitIndicesGiveTheSameTriangles) {
    // More than 256 vertices, so a 16-bit index read a byte or four bytes at a time goes wrong.
    const uint32_t vertexCount = 300;
    std::vector<unsigned char> vertices = vertexRow(vertexCount, 32);
    const std::vector<uint32_t> indices = {0, 1, 2, 257, 299, 3, 298, 256, 1};
    for (uint32_t indexSize : {2u, 4u}) {
        SCOPED_TRACE(testing::Message() << "index size " << indexSize);
        std::vector<unsigned char> data = indexSize == 2 ? indexBytes<uint16_t>(indices) : indexBytes<uint32_t>(indices);
        CollisionMesh::Source source;
        source.vertices = vertices.data();
        source.vertexCount = vertexCount;
        source.stride = 32;
        source.indices = data.data();
        source.indexCount = uint32_t(indices.size());
        source.indexSize = indexSize;
        source.triangleCount = 3;
        CollisionMesh mesh(source);
        EXPECT_TRUE(mesh.problem().empty());
        ASSERT_EQ(mesh.triangleCount(), 3);
        EXPECT_EQ(mesh.indices(), std::vector<int>(indices.begin(), indices.end()));
        // Positions are the first three floats of each vertex, packed.
        ASSERT_EQ(mesh.vertexCount(), 300);
        EXPECT_EQ(mesh.positions()[257 * 3 + 0], 257.0f);
        EXPECT_EQ(mesh.positions()[257 * 3 + 1], 1.0f);
        EXPECT_EQ(mesh.positions()[257 * 3 + 2], -257.0f);
        ASSERT_NE(mesh.getArray(), nullptr);
        EXPECT_EQ(mesh.getArray()->getIndexedMeshArray()[0].m_numTriangles, 3);
    }
}

TEST(CollisionMesh, NeverReadsPastTheDataItIsGiven) {
    struct Case {
        const char* name;
        uint32_t triangleCount;
        std::vector<uint32_t> indices;
        uint32_t vertexCount;
        bool indexed;
        std::vector<int> expected;
        bool problem;
    };
    const Case cases[] = {
        {"header counts more triangles than the indices hold", 4, {0, 1, 2, 2, 1, 3, 3}, 4, true, {0, 1, 2, 2, 1, 3}, true},
        {"a triangle names a vertex past the end", 2, {0, 1, 2, 1, 2, 9}, 4, true, {0, 1, 2}, true},
        {"no index data: the vertices three by three", 2, {}, 7, false, {0, 1, 2, 3, 4, 5}, false},
        {"no index data and too few vertices", 3, {}, 7, false, {0, 1, 2, 3, 4, 5}, true},
        {"no triangles at all", 0, {0, 1, 2}, 3, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> vertices = vertexRow(c.vertexCount, 12);
        // The index data exactly as long as its count, so an over-read leaves the block.
        std::vector<unsigned char> data = indexBytes<uint16_t>(c.indices);
        CollisionMesh::Source source;
        source.vertices = vertices.data();
        source.vertexCount = c.vertexCount;
        source.stride = 12;
        source.indices = c.indexed ? data.data() : nullptr;
        source.indexCount = uint32_t(c.indices.size());
        source.indexSize = 2;
        source.triangleCount = c.triangleCount;
        CollisionMesh mesh(source);
        EXPECT_EQ(mesh.indices(), c.expected);
        EXPECT_EQ(!mesh.problem().empty(), c.problem) << mesh.problem();
        EXPECT_EQ(mesh.getArray() != nullptr, !c.expected.empty());
    }
}

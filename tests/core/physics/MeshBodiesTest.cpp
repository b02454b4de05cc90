// Bodies made from real meshes on the device: the static triangle mesh and the convex hull.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/physics/PhysicsSystem.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/mesh/DataProvider.h"
#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/Mesh.h"

namespace {

// Builds physics bodies from small meshes and probes them with downward rays. MeshData is written
// to a mesh stream in memory by load, read back as a CMesh, and handed to a body maker; the mesh
// is then dropped before the rays are cast, so a body that still leaned on it would be found out.
// Both tests repeat this for 2-byte and 4-byte indices. The bodies live in the shared physics
// system, which is cleared before each round and again at teardown.
struct MeshData {
    std::vector<float> vertices;  // position, normal, texture coordinates: 8 floats a vertex
    std::vector<uint32_t> indices;
};

// A floor of two triangles over x and z in [-1, 1] at height 0.
MeshData floorQuad() {
    MeshData d;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Corner values go to x and z; the height is 0, the normal points up and the texture
    // coordinates stay 0.
    for (const auto& c : corners) d.vertices.insert(d.vertices.end(), {c[0], 0, c[1], 0, 1, 0, 0, 0});
    d.indices = {0, 1, 2, 0, 2, 3};
    return d;
}

// A cube of half extent 1 about the origin.
MeshData cube() {
    MeshData d;
    // The bits of i pick the signs: bit 0 for x, bit 1 for y, bit 2 for z. Vertex 5 is therefore
    // (1, -1, 1).
    for (int i = 0; i < 8; ++i)
        d.vertices.insert(d.vertices.end(),
                          {i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f, 0, 0, 0, 0, 0});
    // Two triangles a face, twelve in total; the first pair, on vertices 0 to 3, is the face at z
    // = -1.
    d.indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return d;
}

// The ".mesh" stream of the data: vertex type 1002 (stride 32), indices of the given size.
std::unique_ptr<CMesh> load(const MeshData& data, uint32_t indexSize) {
    CMemoryDataSaver out;
    uint32_t vertexCount = uint32_t(data.vertices.size() / 8);
    uint32_t indexCount = uint32_t(data.indices.size());
    // The counts must agree with the data written below. The floor has 6 indices and 32 floats,
    // which gives 2 triangles and 4 vertices; the stride of 32 is 8 floats of 4 bytes.
    const uint32_t header[12] = {MeshMagic, 4, indexCount / 3, vertexCount, VertexPositionNormalTex, 32, indexSize, 4,
                                 indexCount, 0, 1, MeshMagic};
    for (uint32_t word : header) out.writeWord(word);
    out.writeWord(0);
    out.writeWord(indexCount);
    out.writeWord(0);
    out.write(data.vertices.data(), data.vertices.size() * sizeof(float));
    for (uint32_t index : data.indices) {
        if (indexSize == 2) {
            // Narrowing loses nothing here, as the highest index in these meshes is 7.
            uint16_t narrow = uint16_t(index);
            out.write(&narrow, 2);
        } else {
            out.write(&index, 4);
        }
    }
    out.writeWord(MeshMagic);
    CMemoryDataProvider in(out.getData().data(), out.getData().size());
    auto mesh = std::make_unique<CMesh>();
    // A stream that is refused gives null, which the tests assert on before they use the mesh.
    if (!mesh->load(in)) return nullptr;
    return mesh;
}

class MeshBodies : public GraphicsTestDevice {
protected:
    void TearDown() override {
        // Goes before the base teardown, so the singleton holds no bodies from this test when the
        // fixture is gone.
        physics.clear();
        GraphicsTestDevice::TearDown();
    }
    static btTransform at(float x, float y, float z) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(x, y, z));
        return t;
    }
    // Casts from y = 50 down to y = -50 and reports the closest hit. The height is written only on
    // a hit, so after a miss the caller's value is unchanged.
    bool hitsDownAt(float x, float z, float* height = nullptr) {
        btCollisionWorld::ClosestRayResultCallback ray(btVector3(x, 50, z), btVector3(x, -50, z));
        physics.getWorld()->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
        if (height && ray.hasHit()) *height = ray.m_hitPointWorld.y();
        return ray.hasHit();
    }
    PhysicsSystem& physics = PhysicsSystem::getInstance();
};

}  // namespace

TEST_F(MeshBodies, ATriangleMeshCollidesWhereItsTrianglesAreForEitherIndexSize) {
    for (uint32_t indexSize : {2u, 4u}) {
        SCOPED_TRACE(testing::Message() << "index size " << indexSize);
        // The body of the previous round stands in the same place and would answer the rays for a
        // broken new one.
        physics.clear();
        std::unique_ptr<CMesh> mesh = load(floorQuad(), indexSize);
        ASSERT_NE(mesh, nullptr);
        // Placed here, the floor covers x from 9 to 11 and z from -1 to 1 at height 2.
        btRigidBody* body = physics.createStaticTriangleMesh(at(10, 2, 0), *mesh, 0);
        EXPECT_EQ(body->getCollisionShape()->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);
        EXPECT_EQ(body->getActivationState(), ISLAND_SLEEPING);
        EXPECT_FLOAT_EQ(body->getLinearSleepingThreshold(), 1.0f);
        EXPECT_FLOAT_EQ(body->getAngularSleepingThreshold(), 1.0f);
        // Group 2 is Bullet's static filter, which a body of mass 0 gets by default.
        EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterGroup, 2);

        // The shape keeps its own copy: the render mesh may go.
        mesh.reset();
        float height = 0;
        // x = 10.5 is 0.5 in the mesh's own coordinates, well inside its edge at 1.
        EXPECT_TRUE(hitsDownAt(10.5f, 0.5f, &height));
        EXPECT_NEAR(height, 2.0f, 1e-4f);
        EXPECT_TRUE(hitsDownAt(9.2f, -0.8f));
        EXPECT_FALSE(hitsDownAt(11.5f, 0));
        // The floor would be hit here if the body's transform were not applied to the triangles.
        EXPECT_FALSE(hitsDownAt(0, 0));
    }
}

TEST_F(MeshBodies, AConvexHullWrapsTheMeshWithTheInertiaOfItsMass) {
    for (uint32_t indexSize : {2u, 4u}) {
        SCOPED_TRACE(testing::Message() << "index size " << indexSize);
        physics.clear();
        std::unique_ptr<CMesh> mesh = load(cube(), indexSize);
        ASSERT_NE(mesh, nullptr);
        btRigidBody* body = physics.createConvexHull(at(0, 3, 0), *mesh, 2);
        auto* hull = static_cast<btConvexHullShape*>(body->getCollisionShape());
        // Has to hold before the hull is used, since the static cast above checks nothing.
        ASSERT_EQ(hull->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
        EXPECT_GE(hull->getNumPoints(), 8);
        btVector3 low, high;
        // The identity transform gives the bounds in the shape's own space, without the body's
        // height of 3.
        hull->getAabb(btTransform::getIdentity(), low, high);
        for (int axis = 0; axis < 3; ++axis) {
            // The cube's extent, grown by no more than the collision margins.
            EXPECT_NEAR(low[axis], -1.0f, 0.15f);
            EXPECT_NEAR(high[axis], 1.0f, 0.15f);
        }
        // A zero here would mean that the body cannot be turned, as for a static one.
        EXPECT_GT(body->getInvInertiaDiagLocal().x(), 0);
        EXPECT_EQ(body->getActivationState(), ISLAND_SLEEPING);
        mesh.reset();
        float height = 0;
        ASSERT_TRUE(hitsDownAt(0.5f, 0.5f, &height));
        // Centre at 3 plus half extent 1 puts the top at 4; the tolerance leaves room for the
        // collision margin.
        EXPECT_NEAR(height, 4.0f, 0.15f);
        EXPECT_FALSE(hitsDownAt(1.5f, 0));
    }
}

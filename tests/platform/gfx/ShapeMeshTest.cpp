// The box and the sphere: their sizes, and every face clockwise when seen from outside, so the
// device's default culling keeps the outside and culling clockwise faces shows the inside.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/GfxTestDevice.h"
#include "platform/gfx/ShapeMesh.h"

namespace gfx = platform::gfx;

namespace {

struct Triangle {
    float a[3], b[3], c[3];
};

std::vector<Triangle> trianglesOf(gfx::Mesh* mesh, float& extent) {
    gfx::VertexBuffer* vertices = nullptr;
    gfx::IndexBuffer* indices = nullptr;
    mesh->getVertexBuffer(&vertices);
    mesh->getIndexBuffer(&indices);
    const float* v = reinterpret_cast<const float*>(vertices->bytes());
    const uint16_t* i = reinterpret_cast<const uint16_t*>(indices->bytes());
    std::vector<Triangle> out;
    extent = 0;
    for (unsigned f = 0; f < mesh->getNumFaces(); ++f) {
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            float* corner = k == 0 ? t.a : k == 1 ? t.b : t.c;
            for (int axis = 0; axis < 3; ++axis) {
                corner[axis] = v[i[f * 3 + k] * 6 + axis];
                extent = std::fmax(extent, std::fabs(corner[axis]));
            }
        }
        out.push_back(t);
    }
    vertices->release();
    indices->release();
    return out;
}

// Seen from outside (the triangle's side away from the centre), clockwise on the screen.
bool clockwiseFromOutside(const Triangle& t) {
    float u[3], w[3], n[3], centre[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = t.b[k] - t.a[k];
        w[k] = t.c[k] - t.a[k];
        centre[k] = t.a[k] + t.b[k] + t.c[k];
    }
    n[0] = u[1] * w[2] - u[2] * w[1];
    n[1] = u[2] * w[0] - u[0] * w[2];
    n[2] = u[0] * w[1] - u[1] * w[0];
    return n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2] > 0;
}

}  // namespace

using ShapeMeshes = GfxTestDevice;

TEST_F(ShapeMeshes, BoxAndSphereHaveTheirSizesAndOutwardFacesClockwise) {
    gfx::Mesh* box = nullptr;
    gfx::Mesh* sphere = nullptr;
    ASSERT_TRUE(gfx::succeeded(gfx::createBox(device, 10, 10, 10, &box, nullptr)));
    ASSERT_TRUE(gfx::succeeded(gfx::createSphere(device, 5.0f, 10, 10, &sphere, nullptr)));
    EXPECT_EQ(box->getNumVertices(), 24u);
    EXPECT_EQ(box->getNumFaces(), 12u);
    EXPECT_EQ(sphere->getNumVertices(), 92u);
    EXPECT_EQ(sphere->getNumFaces(), 180u);
    for (gfx::Mesh* mesh : {box, sphere}) {
        float extent = 0;
        std::vector<Triangle> triangles = trianglesOf(mesh, extent);
        EXPECT_NEAR(extent, 5.0f, 1e-5f);
        for (const Triangle& t : triangles) EXPECT_TRUE(clockwiseFromOutside(t));
    }
    box->release();
    sphere->release();
}

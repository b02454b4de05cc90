// The box and the sphere: their sizes, and their faces clockwise when seen from outside, so the
// device's default culling keeps the outside and culling clockwise faces shows the inside; seen
// on real pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/gfx/Effect.h"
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

}  // namespace

class ShapeMeshes : public GfxTestDevice {
protected:
    // Draws a mesh shrunk to a tenth and moved to depth 0.5, each pixel coloured by its normal, and
    // gives the pixel at the screen's centre.
    uint32_t normalAtCentre(gfx::Mesh* mesh, unsigned cull) {
        static const char* const source =
            "float4x4 Place;\n"
            "technique normals { pass { ZEnable = false; AlphaBlendEnable = false;\n"
            "  vertex { out vec3 vNormal; void main() { vNormal = inNormal.xyz;\n"
            "    gl_Position = vec4(inPosition.xyz, 1.0) * Place; } }\n"
            "  fragment { in vec3 vNormal; void main() { outColor0 = vec4(normalize(vNormal) * 0.5 + 0.5, 1.0); } } } }\n";
        gfx::Effect* effect = nullptr;
        EXPECT_TRUE(gfx::succeeded(gfx::createEffect(device, source, unsigned(std::strlen(source)), nullptr, nullptr,
                                                     0, nullptr, &effect, nullptr)));
        if (!effect) return 0;
        Matrix scale, move, place;
        matrixScaling(&scale, 0.1f, 0.1f, 0.1f);
        matrixTranslation(&move, 0.0f, 0.0f, 0.5f);
        matrixMultiply(&place, &scale, &move);
        effect->setMatrix("Place", &place);
        device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
        device->setRenderState(gfx::RsCullMode, cull);
        effect->begin(nullptr, 0);
        effect->beginPass(0);
        mesh->drawSubset(0);
        effect->endPass();
        effect->end();
        effect->release();
        return at(read(), width / 2, height / 2);
    }
};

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
        trianglesOf(mesh, extent);
        EXPECT_NEAR(extent, 5.0f, 1e-5f);
    }
    // The viewer looks along +z. With the default culling (counter-clockwise away) the face
    // toward the viewer shows, its normal (0, 0, -1); culling clockwise faces instead shows
    // the inside of the far face, whose outward normal is (0, 0, 1).
    for (gfx::Mesh* mesh : {box, sphere}) {
        const char* name = mesh == box ? "box" : "sphere";
        EXPECT_LE(colourDistance(normalAtCentre(mesh, gfx::CullCounterClockwise), 0xFF808000u), 3) << name;
        EXPECT_LE(colourDistance(normalAtCentre(mesh, gfx::CullClockwise), 0xFF8080FFu), 3) << name;
    }
    box->release();
    sphere->release();
}

#pragma once
// Simple meshes made by the layer: a box and a sphere with positions and normals, indexed,
// their outward faces clockwise as the device's default culling expects.
#include "platform/gfx/Buffer.h"
#include "platform/gfx/Device.h"

namespace platform::gfx {

class Mesh {
public:
    // Draws the triangles of one attribute group; every shape has only group 0.
    Result drawSubset(unsigned attribute);
    unsigned getNumFaces() const { return faces_; }
    unsigned getNumVertices() const { return vertices_; }
    unsigned getFVF() const { return FvfXyz | FvfNormal; }
    Result getVertexBuffer(VertexBuffer** buffer);
    Result getIndexBuffer(IndexBuffer** buffer);
    unsigned long release();

private:
    friend Result createBox(Device*, float, float, float, Mesh**, Buffer**);
    friend Result createSphere(Device*, float, unsigned, unsigned, Mesh**, Buffer**);
    Mesh(Device* device, const std::vector<float>& vertices, const std::vector<uint16_t>& indices);
    ~Mesh();

    Device* device_;
    VertexBuffer* vertexBuffer_ = nullptr;
    IndexBuffer* indexBuffer_ = nullptr;
    unsigned faces_ = 0, vertices_ = 0;
};

// A box centred on the origin; width along x, height along y, depth along z.
Result createBox(Device* device, float width, float height, float depth, Mesh** mesh, Buffer** adjacency);
// A sphere centred on the origin, its poles on the z axis.
Result createSphere(Device* device, float radius, unsigned slices, unsigned stacks, Mesh** mesh, Buffer** adjacency);

}  // namespace platform::gfx

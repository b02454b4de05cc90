/*
 * Builds box and sphere geometry in memory and uploads it to device buffers for drawing. createBox
 * and createSphere fill an array of six floats per vertex, position then normal, plus 16-bit index
 * triples; faceOutward settles the winding and the Mesh constructor copies both arrays into
 * managed buffers. The winding test measures outward from the origin, so a shape has to be convex
 * around it. The mesh takes no reference on the device, which must outlive any drawing.
 */
#include "platform/gfx/ShapeMesh.h"

#include <cmath>
#include <cstring>

namespace platform::gfx {
namespace {

struct V3 {
    float x, y, z;
};
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Six floats per vertex, so index 2 reads elements 12 to 14 and skips the normal behind them.
V3 vertexAt(const std::vector<float>& v, uint16_t i) { return {v[i * 6u], v[i * 6u + 1], v[i * 6u + 2]}; }

// Orders each triangle so that, seen from outside, it runs clockwise on the screen.
void faceOutward(const std::vector<float>& vertices, std::vector<uint16_t>& indices) {
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        V3 a = vertexAt(vertices, indices[t]), b = vertexAt(vertices, indices[t + 1]), c = vertexAt(vertices, indices[t + 2]);
        V3 outward = {a.x + b.x + c.x, a.y + b.y + c.y, a.z + b.z + c.z};
        // The corner sum points away from the origin, so a negative product means the cross
        // product faces inward, and swapping two corners reverses it. On a box of side 2, the
        // first triangle at x = -1 has cross product (4, 0, 0) and a corner sum of -3 in x, giving
        // -12, so it is swapped; its twin at x = +1 gives +12 and stays.
        if (dot(cross(sub(b, a), sub(c, a)), outward) < 0) std::swap(indices[t + 1], indices[t + 2]);
    }
}

}  // namespace

Mesh::Mesh(Device* device, const std::vector<float>& vertices, const std::vector<uint16_t>& indices) : device_(device) {
    vertices_ = unsigned(vertices.size() / 6);
    faces_ = unsigned(indices.size() / 3);
    void* data = nullptr;
    device->createVertexBuffer(unsigned(vertices.size() * 4), 0, getFVF(), PoolManaged, &vertexBuffer_, nullptr);
    // Size 0 locks the whole buffer, and the unlock sends the copied bytes to its storage.
    vertexBuffer_->lock(0, 0, &data, 0);
    std::memcpy(data, vertices.data(), vertices.size() * 4);
    vertexBuffer_->unlock();
    device->createIndexBuffer(unsigned(indices.size() * 2), 0, FormatIndex16, PoolManaged, &indexBuffer_, nullptr);
    indexBuffer_->lock(0, 0, &data, 0);
    std::memcpy(data, indices.data(), indices.size() * 2);
    indexBuffer_->unlock();
}

Mesh::~Mesh() {
    // Drops the creation reference; a buffer handed out by a getter lives on under its holder's
    // own reference.
    if (vertexBuffer_) vertexBuffer_->release();
    if (indexBuffer_) indexBuffer_->release();
}

// Not counted: the first call destroys the mesh, whoever else still points at it.
unsigned long Mesh::release() {
    delete this;
    return 0;
}

Result Mesh::drawSubset(unsigned attribute) {
    // Other groups are empty, so drawing one succeeds without touching the device.
    if (attribute != 0) return Ok;
    device_->setStreamSource(0, vertexBuffer_, 0, 24);
    device_->setFVF(getFVF());
    device_->setIndices(indexBuffer_);
    return device_->drawIndexedPrimitive(PtTriangleList, 0, 0, vertices_, 0, faces_);
}

Result Mesh::getVertexBuffer(VertexBuffer** buffer) {
    if (!buffer) return ErrorInvalidCall;
    vertexBuffer_->addRef();
    *buffer = vertexBuffer_;
    return Ok;
}

Result Mesh::getIndexBuffer(IndexBuffer** buffer) {
    if (!buffer) return ErrorInvalidCall;
    indexBuffer_->addRef();
    *buffer = indexBuffer_;
    return Ok;
}

Result createBox(Device* device, float width, float height, float depth, Mesh** mesh, Buffer** adjacency) {
    if (!device || !mesh || width < 0 || height < 0 || depth < 0) return ErrorInvalidCall;
    if (adjacency) *adjacency = nullptr;
    const float h[3] = {width / 2, height / 2, depth / 2};
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            // The face whose outward normal points along +-axis; its corners go round it.
            int a = (axis + 1) % 3, b = (axis + 2) % 3;
            // Faces share no vertices, because a corner needs a different normal on each face it
            // belongs to. That makes 24 vertices and 12 triangles, with first running 0, 4, up to
            // 20.
            uint16_t first = uint16_t(vertices.size() / 6);
            const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corner) {
                float p[3], n[3] = {0, 0, 0};
                p[axis] = sign * h[axis];
                p[a] = c[0] * h[a];
                p[b] = c[1] * h[b];
                n[axis] = float(sign);
                vertices.insert(vertices.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
            }
            indices.insert(indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), first, uint16_t(first + 2),
                                           uint16_t(first + 3)});
        }
    faceOutward(vertices, indices);
    *mesh = new Mesh(device, vertices, indices);
    return Ok;
}

Result createSphere(Device* device, float radius, unsigned slices, unsigned stacks, Mesh** mesh, Buffer** adjacency) {
    if (!device || !mesh || radius < 0 || slices < 2 || stacks < 2) return ErrorInvalidCall;
    if (adjacency) *adjacency = nullptr;
    std::vector<float> vertices = {0, 0, radius, 0, 0, 1};
    const float pi = 3.14159265358979f;
    for (unsigned stack = 1; stack < stacks; ++stack) {
        float phi = pi * float(stack) / float(stacks);
        for (unsigned slice = 0; slice < slices; ++slice) {
            float theta = 2 * pi * float(slice) / float(slices);
            float n[3] = {std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi)};
            vertices.insert(vertices.end(), {n[0] * radius, n[1] * radius, n[2] * radius, n[0], n[1], n[2]});
        }
    }
    vertices.insert(vertices.end(), {0, 0, -radius, 0, 0, -1});
    uint16_t bottom = uint16_t(vertices.size() / 6 - 1);
    // Vertex 0 is the top pole and the rings follow from 1; the modulo closes each ring. With 4
    // slices, ring(2, 3) is 8 and ring(1, 4) wraps to 1.
    auto ring = [&](unsigned stack, unsigned slice) { return uint16_t(1 + (stack - 1) * slices + slice % slices); };
    std::vector<uint16_t> indices;
    for (unsigned slice = 0; slice < slices; ++slice) indices.insert(indices.end(), {0, ring(1, slice), ring(1, slice + 1)});
    // With 2 stacks there is a single ring, so no bands are made and the two pole fans share it.
    for (unsigned stack = 1; stack + 1 < stacks; ++stack)
        for (unsigned slice = 0; slice < slices; ++slice) {
            uint16_t a = ring(stack, slice), b = ring(stack, slice + 1), c = ring(stack + 1, slice), d = ring(stack + 1, slice + 1);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    for (unsigned slice = 0; slice < slices; ++slice)
        indices.insert(indices.end(), {bottom, ring(stacks - 1, slice + 1), ring(stacks - 1, slice)});
    faceOutward(vertices, indices);
    *mesh = new Mesh(device, vertices, indices);
    return Ok;
}

}  // namespace platform::gfx

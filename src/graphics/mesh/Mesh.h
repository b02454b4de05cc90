#pragma once
// One GPU mesh read from a ".mesh" stream: its header, groups, vertex and index buffers. The
// buffers keep their bytes in memory, so the physics bridge can read them and a device reset
// can give them back.
#include <vector>

#include "graphics/mesh/DataProvider.h"
#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/MeshFormat.h"
#include "platform/gfx/Device.h"
#include "platform/math/Vectors.h"

class CMesh {
public:
    CMesh();
    ~CMesh();
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;

    // Reads one ".mesh" stream. Every count is checked against the vertex type and the bytes the
    // stream holds; a bad stream is rejected with a message and nothing past its data is read.
    bool load(CDataProvider& in);
    // The whole mesh with the current effect state.
    void render();
    // One group, after committing the effect's pending parameters. A group index outside the
    // list draws nothing.
    void renderGroup(int group);

    const MeshHeader& getHeader() const { return header; }
    const std::vector<MeshGroup>& getGroups() const { return groups; }
    unsigned getFVF() const { return fvf; }
    platform::gfx::VertexDeclaration* getDeclaration() const { return declaration; }
    platform::gfx::VertexBuffer* getVertexBuffer() const { return vertexBuffer; }
    platform::gfx::IndexBuffer* getIndexBuffer() const { return indexBuffer; }
    // The vertex and index bytes, also while the buffers are released for a reset.
    const unsigned char* getVertexData() const;
    const unsigned char* getIndexData() const;

    // Around a device reset: every mesh gives up its buffers, keeping their bytes, and gets
    // them back afterwards with the same contents.
    static void releaseAllBuffers();
    static bool restoreAllBuffers();
    void releaseBuffers();
    bool restoreBuffers();

    Vector3 boundsCentre{0.0f, 0.0f, 0.0f};
    Vector3 boundsHalfExtents{1.0f, 1.0f, 1.0f};

private:
    bool createBuffers();

    MeshHeader header;
    std::vector<MeshGroup> groups;
    unsigned fvf = 0;
    platform::gfx::VertexDeclaration* declaration = nullptr;  // shared, not owned
    platform::gfx::VertexBuffer* vertexBuffer = nullptr;
    platform::gfx::IndexBuffer* indexBuffer = nullptr;
    std::vector<unsigned char> keptVertices, keptIndices;  // only while released
    bool loaded = false;
};

// Writes the built-in particle quad: 4 vertices of type 1001, 6 indices, one group.
void writeParticleQuadMesh(CDataSaver& out);

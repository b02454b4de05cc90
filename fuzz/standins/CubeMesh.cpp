// A stand-in mesh for the fuzz targets that load levels: every mesh is a cube of half extent 1,
// eight corners and twelve triangles with 32-bit indices, so that nothing is read from disk.
#include <cstdint>

#include "graphics/mesh/Mesh.h"

namespace {

const float cubeCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
const uint32_t cubeIndices[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};

}  // namespace

CMesh::CMesh() {
    header.vertexCount = 8;
    header.stride = sizeof cubeCorners[0];
    header.indexSize = 4;
    header.indexCount = 36;
    header.primitiveCount = 12;
}
CMesh::~CMesh() = default;
const unsigned char* CMesh::getVertexData() const { return reinterpret_cast<const unsigned char*>(cubeCorners); }
const unsigned char* CMesh::getIndexData() const { return reinterpret_cast<const unsigned char*>(cubeIndices); }

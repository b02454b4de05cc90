#pragma once
// The ".mesh" file: a 48-byte header, the group records, the vertex bytes, the index bytes and a
// trailing magic. All words are little-endian unsigned 32-bit integers.
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t MeshMagic = 0x2233EE11u;
constexpr uint32_t MeshWrittenVersion = 4;

struct MeshHeader {
    uint32_t magic = MeshMagic;
    uint32_t version = MeshWrittenVersion;
    uint32_t primitiveCount = 0;
    uint32_t vertexCount = 0;
    uint32_t vertexType = 0;
    uint32_t stride = 0;
    uint32_t indexSize = 2;
    uint32_t primitiveType = 4;
    uint32_t indexCount = 0;
    uint32_t reserved = 0;
    uint32_t groupCount = 0;
    uint32_t magic2 = MeshMagic;
};
static_assert(sizeof(MeshHeader) == 48, "the header is twelve words");

struct MeshGroup {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    std::vector<uint32_t> bones;
};

enum MeshVertexType : uint32_t {
    VertexPosition = 1000,
    VertexPositionTex = 1001,
    VertexPositionNormalTex = 1002,
    VertexPositionNormalTex2 = 1003,
    VertexSkinned = 1004,
    VertexPositionNormalTexTex4 = 1010,
    VertexPositionNormalTex2Tex4 = 1011,
    VertexPositionNormalTex3Tex4 = 1012,
    VertexPositionNormal = 1099,
};

struct MeshVertexFormat {
    uint32_t vertexType;
    uint32_t fvf;   // 0 for the skinned type, which uses a vertex declaration
    uint32_t size;  // bytes the layout occupies
};

// The format of a vertex type, or null for a code outside the table.
const MeshVertexFormat* findMeshVertexFormat(uint32_t vertexType);
const std::vector<MeshVertexFormat>& meshVertexFormats();

// Bytes a group's index count stands for: 16-bit indices for an index size of 2, else 32-bit.
inline uint32_t meshIndexBytes(const MeshHeader& header) { return header.indexSize == 2 ? 2 : 4; }

// Vertices (or indices) that `primitives` primitives of a Direct3D primitive type consume; 0 for
// an unknown type.
uint64_t verticesForPrimitives(uint32_t primitiveType, uint64_t primitives);
// Primitives that `vertices` vertices (or indices) make under a primitive type.
uint32_t primitivesForVertices(uint32_t primitiveType, uint32_t vertices);

// Checks the counts of a header against the vertex type and against the bytes that follow the
// group records (`available`, -1 when unknown). Returns an empty text when they agree, else why not.
std::string checkMeshHeader(const MeshHeader& header, long long available);
// Checks that every group's range lies inside the index data (or the vertices, for a mesh
// without indices) and that every index names a vertex.
std::string checkMeshContents(const MeshHeader& header, const std::vector<MeshGroup>& groups,
                              const void* indices);

/*
 * Describes the vertex types and decides whether a mesh's counts and contents agree with each
 * other. checkMeshHeader needs only the header and can run before vertex or index bytes are read,
 * while checkMeshContents needs the group records and the index bytes. The two conversions between
 * primitives and vertices serve different ends: one bounds the header's primitive count, the other
 * turns a group's range into a draw count.
 */
#include "graphics/mesh/MeshFormat.h"

#include <cstring>

const std::vector<MeshVertexFormat>& meshVertexFormats() {
    // Built once and never changed, so pointers that findMeshVertexFormat returns into it stay
    // good.
    static const std::vector<MeshVertexFormat> formats = {
        {VertexPosition, 0x002, 12},
        {VertexPositionTex, 0x102, 20},
        {VertexPositionNormalTex, 0x112, 32},
        {VertexPositionNormalTex2, 0x212, 40},
        {VertexSkinned, 0, 56},
        {VertexPositionNormalTexTex4, 0x80212, 48},
        {VertexPositionNormalTex2Tex4, 0x200312, 56},
        {VertexPositionNormalTex3Tex4, 0x800412, 64},
        {VertexPositionNormal, 0x012, 24},
    };
    return formats;
}

const MeshVertexFormat* findMeshVertexFormat(uint32_t vertexType) {
    for (const MeshVertexFormat& format : meshVertexFormats())
        if (format.vertexType == vertexType) return &format;
    return nullptr;
}

uint64_t verticesForPrimitives(uint32_t primitiveType, uint64_t primitives) {
    // Without this, strips and fans would ask for 1 or 2 vertices to draw nothing.
    if (primitives == 0) return 0;
    switch (primitiveType) {
    case 1: return primitives;          // point list
    case 2: return primitives * 2;      // line list
    case 3: return primitives + 1;      // line strip
    case 4: return primitives * 3;      // triangle list
    case 5: case 6: return primitives + 2;  // triangle strip, fan
    default: return 0;
    }
}

// Leftover vertices are dropped: 7 vertices make 2 triangles as a list and 5 as a strip. The strip
// cases test the count first because the subtraction is unsigned and would wrap for 0 or 1
// vertices.
uint32_t primitivesForVertices(uint32_t primitiveType, uint32_t vertices) {
    switch (primitiveType) {
    case 1: return vertices;
    case 2: return vertices / 2;
    case 3: return vertices >= 2 ? vertices - 1 : 0;
    case 4: return vertices / 3;
    case 5: case 6: return vertices >= 3 ? vertices - 2 : 0;
    default: return 0;
    }
}

std::string checkMeshHeader(const MeshHeader& header, long long available) {
    const MeshVertexFormat* format = findMeshVertexFormat(header.vertexType);
    if (!format) return "unknown vertex type";
    // A larger stride is accepted; the extra bytes are then padding after each vertex.
    if (header.stride < format->size) return "stride smaller than the vertex type";
    if (header.primitiveType < 1 || header.primitiveType > 6) return "unknown primitive type";
    if (header.vertexCount == 0) return "no vertices";
    // The products are taken in 64 bits, since 65536 * 65536 would come out as 0 in 32.
    uint64_t vertexBytes = uint64_t(header.vertexCount) * header.stride;
    uint64_t indexBytes = uint64_t(header.indexCount) * meshIndexBytes(header);
    uint64_t needed = verticesForPrimitives(header.primitiveType, header.primitiveCount);
    // An indexed mesh draws from its indices, so they set the limit, and vertices may be shared
    // between primitives.
    uint64_t drawable = header.indexCount ? header.indexCount : header.vertexCount;
    if (needed > drawable) return "primitive count exceeds the vertex or index data";
    if (available >= 0) {
        // Vertices, indices and the trailer must fit in what follows the group records.
        if (vertexBytes + indexBytes + 4 > uint64_t(available))
            return "counts exceed the file size";
    } else if (vertexBytes > (1ull << 31) || indexBytes > (1ull << 31)) {
        return "counts too large";
    }
    return {};
}

std::string checkMeshContents(const MeshHeader& header, const std::vector<MeshGroup>& groups,
                              const void* indices) {
    uint64_t limit = header.indexCount ? header.indexCount : header.vertexCount;
    // The sum is widened so that a firstIndex near the 32-bit limit cannot wrap round to a small
    // end.
    for (const MeshGroup& group : groups)
        if (uint64_t(group.firstIndex) + group.indexCount > limit) return "group range outside the data";
    if (header.indexCount && indices) {
        const unsigned char* bytes = static_cast<const unsigned char*>(indices);
        bool wide = meshIndexBytes(header) == 4;
        for (uint32_t i = 0; i < header.indexCount; ++i) {
            uint32_t index;
            if (wide) {
                // Copied bytewise because the caller's memory need not be aligned for a 32-bit
                // read.
                std::memcpy(&index, bytes + 4 * i, 4);
            } else {
                uint16_t narrow;
                std::memcpy(&narrow, bytes + 2 * i, 2);
                index = narrow;
            }
            if (index >= header.vertexCount) return "index outside the vertices";
        }
    }
    return {};
}

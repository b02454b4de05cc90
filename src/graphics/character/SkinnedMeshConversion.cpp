/*
 * Splits each submesh into groups of faces whose bones fit one palette, then emits vertices and
 * indices group by group. The kept influences of a face give its bone set, and the first group
 * with room takes the face. A second pass writes each vertex once per group, with palette
 * positions in place of skeleton bone ids, so a vertex shared by two groups is written twice.
 * Everything is gathered in memory before the output is touched, because the header needs the
 * totals and the vertex limit may still fail the mesh.
 */
#include "graphics/character/SkinnedMeshConversion.h"

#include <cal3d/coremesh.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/MeshFormat.h"

// The missing bones are gathered before anything changes, so a refusal needs no undoing, and the
// set counts a repeated id once. With 62 bones in the palette, a face that brings two new ones
// fits and a face that brings three is refused.
bool BoneGroup::addTriangle(int face, const std::vector<int>& faceBones) {
    std::set<int> missing;
    for (int bone : faceBones)
        if (!paletteIndex.count(bone)) missing.insert(bone);
    if (palette.size() + missing.size() > maxPaletteBones) return false;
    triangles.push_back(face);
    for (int bone : missing) {
        // The size before the push is the position the bone is about to take, so these two lines
        // must keep their order.
        paletteIndex[bone] = int(palette.size());
        palette.push_back(bone);
    }
    return true;
}

std::vector<CalCoreSubmesh::Influence> keptInfluences(const CalCoreSubmesh::Vertex& vertex) {
    std::vector<CalCoreSubmesh::Influence> kept = vertex.vectorInfluence;
    // The negated comparison also catches NaN, which would otherwise spread through the sum into
    // every weight of the vertex.
    for (auto& influence : kept)
        if (!(influence.weight > 0.0f) || !std::isfinite(influence.weight)) influence.weight = 0.0f;
    if (kept.size() > 4) {
        // Drop the lightest until four remain; among equals the later goes first.
        while (kept.size() > 4) {
            auto lightest = kept.begin();
            for (auto it = kept.begin(); it != kept.end(); ++it)
                if (it->weight <= lightest->weight) lightest = it;
            kept.erase(lightest);
        }
    }
    // Weights of 0.4, 0.3, 0.1, 0.1 and 0.1 lose the last one, leaving a sum of 0.9, so the first
    // becomes about 0.444. When the sum is 0 the division is skipped and the weights stay 0.
    float sum = 0.0f;
    for (const auto& influence : kept) sum += influence.weight;
    if (sum > 0.0f)
        for (auto& influence : kept) influence.weight /= sum;
    return kept;
}

void skinWeightBytes(const std::vector<CalCoreSubmesh::Influence>& influences, unsigned char bytes[4]) {
    std::memset(bytes, 0, 4);
    int sum = 0;
    for (size_t i = 0; i < influences.size() && i < 4; ++i) {
        // Weights 0.5, 0.25 and 0.25 truncate to 127, 63 and 63. Their sum is 253, so the first
        // byte gains 2 and ends at 129.
        int byte = std::clamp(int(influences[i].weight * 255.0f), 0, 255);
        bytes[i] = static_cast<unsigned char>(byte);
        sum += byte;
    }
    // Normalised weights truncate to at most 255 in all, so the first byte never wraps.
    bytes[0] = static_cast<unsigned char>(bytes[0] + (255 - sum));
}

namespace {

// Appends the float's four bytes as they lie in memory, in the byte order of the machine.
void putFloat(CMemoryDataSaver& out, float value) {
    unsigned char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.write(bytes, 4);
}

// What the file stores for one group. Both numbers count indices, not triangles, and the bones
// must keep palette order because the vertices' bone bytes are positions in that list.
struct GroupRecord {
    uint32_t firstIndex;
    uint32_t indexCount;
    std::vector<int> bones;
};

// The distinct bones of a face's kept influences, in ascending order.
std::vector<int> faceBones(const std::vector<std::vector<CalCoreSubmesh::Influence>>& influences,
                           const CalCoreSubmesh::Face& face) {
    std::set<int> bones;
    for (int corner = 0; corner < 3; ++corner)
        for (const auto& influence : influences[size_t(face.vertexId[corner])]) bones.insert(influence.boneId);
    return std::vector<int>(bones.begin(), bones.end());
}

}  // namespace

bool writeSkinnedMesh(CalCoreMesh& mesh, CDataSaver& out, std::string& error) {
    // Vertex and index bytes are gathered first: the header needs their counts.
    CMemoryDataSaver vertexData;
    // Indices and vertex numbers run on through all groups and submeshes, so the 16-bit limit
    // applies to the mesh as a whole.
    std::vector<uint16_t> indices;
    std::vector<GroupRecord> records;
    size_t vertexCount = 0;

    for (int s = 0; s < mesh.getCoreSubmeshCount(); ++s) {
        CalCoreSubmesh* submesh = mesh.getCoreSubmesh(s);
        if (!submesh) continue;
        std::vector<CalCoreSubmesh::Vertex>& vertices = submesh->getVectorVertex();
        std::vector<CalCoreSubmesh::Face>& faces = submesh->getVectorFace();
        auto& coordinateSets = submesh->getVectorVectorTextureCoordinate();
        // Only the first texture coordinate set is used; a vertex it does not cover gets 0, 0.
        const std::vector<CalCoreSubmesh::TextureCoordinate>* coordinates =
            coordinateSets.empty() ? nullptr : &coordinateSets[0];

        // Worked out once per vertex and used for both grouping and writing. The two passes must
        // see the same influences, or the palette lookup below would throw for a bone the group
        // never took in.
        std::vector<std::vector<CalCoreSubmesh::Influence>> influences;
        influences.reserve(vertices.size());
        for (const auto& vertex : vertices) influences.push_back(keptInfluences(vertex));

        std::vector<BoneGroup> groups;
        for (size_t f = 0; f < faces.size(); ++f) {
            const CalCoreSubmesh::Face& face = faces[f];
            // A face with a corner outside the vertex list is left out, since its ids index the
            // influences and vertices directly.
            bool inside = true;
            for (int corner = 0; corner < 3; ++corner)
                if (face.vertexId[corner] < 0 || size_t(face.vertexId[corner]) >= vertices.size()) inside = false;
            if (!inside) continue;
            std::vector<int> bones = faceBones(influences, face);
            bool taken = false;
            // The assignment inside the condition is intended: it records the success and stops at
            // the first group that accepts the face.
            for (BoneGroup& group : groups)
                if ((taken = group.addTriangle(int(f), bones))) break;
            if (!taken) {
                groups.emplace_back();
                // A new group cannot refuse: three corners with four influences each bring at most
                // 12 bones, well under the palette limit.
                groups.back().addTriangle(int(f), bones);
            }
        }

        for (const BoneGroup& group : groups) {
            // The record starts where the index list ends at present: after a first group of 10
            // triangles, the next one starts at index 30.
            GroupRecord record{uint32_t(indices.size()), uint32_t(group.triangles.size() * 3), group.palette};
            const size_t groupStart = vertexCount;
            // Made afresh for each group, because the same source vertex needs other bone bytes
            // under another palette.
            std::map<int, size_t> written;  // source vertex -> output index
            for (int f : group.triangles) {
                for (int corner = 0; corner < 3; ++corner) {
                    int source = faces[size_t(f)].vertexId[corner];
                    auto found = written.find(source);
                    size_t index;
                    if (found != written.end()) {
                        index = found->second;
                    } else {
                        // The map's size is read before the insertion, so the first vertex of a
                        // group gets groupStart itself.
                        index = groupStart + written.size();
                        written[source] = index;
                        const CalCoreSubmesh::Vertex& vertex = vertices[size_t(source)];
                        const auto& kept = influences[size_t(source)];
                        // Slots beyond the kept influences stay at palette position 0.
                        unsigned char weights[4], bones[4] = {0, 0, 0, 0};
                        skinWeightBytes(kept, weights);
                        for (size_t i = 0; i < kept.size() && i < 4; ++i)
                            bones[i] = static_cast<unsigned char>(group.paletteIndex.at(kept[i].boneId));
                        float u = 0.0f, v = 0.0f;
                        if (coordinates && size_t(source) < coordinates->size()) {
                            u = (*coordinates)[size_t(source)].u;
                            v = (*coordinates)[size_t(source)].v;
                        }
                        // The write order is the vertex layout: position 12 bytes, weights 4,
                        // bones 4, texture coordinates 8, normal 12 and zeros 16. These add up to
                        // the 56 of skinnedVertexStride, and the two must change together.
                        putFloat(vertexData, vertex.position.x);
                        putFloat(vertexData, vertex.position.y);
                        putFloat(vertexData, vertex.position.z);
                        vertexData.write(weights, 4);
                        vertexData.write(bones, 4);
                        putFloat(vertexData, u);
                        putFloat(vertexData, v);
                        putFloat(vertexData, vertex.normal.x);
                        putFloat(vertexData, vertex.normal.y);
                        putFloat(vertexData, vertex.normal.z);
                        const unsigned char zeros[16] = {};
                        vertexData.write(zeros, 16);
                    }
                    // Index 65535 still passes and 65536 fails. Without this check the cast below
                    // would wrap and join triangles to the wrong vertices.
                    if (index > 0xFFFF) {
                        error = "more vertices than 16-bit indices can address";
                        return false;
                    }
                    indices.push_back(uint16_t(index));
                }
            }
            vertexCount += written.size();
            records.push_back(std::move(record));
        }
    }

    CMemoryDataSaver indexData;
    for (uint16_t index : indices) {
        // The low byte goes first whatever the byte order of the machine.
        unsigned char bytes[2] = {static_cast<unsigned char>(index), static_cast<unsigned char>(index >> 8)};
        indexData.write(bytes, 2);
    }

    // Triangles and indices are both stored: 30 indices give 10 in the third word and 30 in the
    // ninth.
    const uint32_t header[12] = {MeshMagic,
                                 MeshWrittenVersion,
                                 uint32_t(indices.size() / 3),
                                 uint32_t(vertexCount),
                                 VertexSkinned,
                                 uint32_t(skinnedVertexStride),
                                 2,
                                 4,
                                 uint32_t(indices.size()),
                                 0,
                                 uint32_t(records.size()),
                                 MeshMagic};
    for (uint32_t word : header) out.writeWord(word);
    // Records vary in length: three words and then one per bone, so a palette of 5 bones takes 8
    // words. The bone count has to come before the list for a reader to find the next record.
    for (const GroupRecord& record : records) {
        out.writeWord(record.firstIndex);
        out.writeWord(record.indexCount);
        out.writeWord(uint32_t(record.bones.size()));
        for (int bone : record.bones) out.writeWord(uint32_t(bone));
    }
    // A mesh without faces has no vertex or index bytes, yet still gets its header and trailer.
    if (!vertexData.getData().empty()) out.write(vertexData.getData().data(), vertexData.getData().size());
    if (!indexData.getData().empty()) out.write(indexData.getData().data(), indexData.getData().size());
    out.writeWord(MeshMagic);
    return true;
}

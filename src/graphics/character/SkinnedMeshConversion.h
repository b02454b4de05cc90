#pragma once
// Turns a skeletal mesh of the animation library into the program's ".mesh" format: skinned
// vertices (type 1004, 56 bytes) with four bone weights and four indices into a bone palette of
// at most 64 bones, drawn group by group, one group per palette.
#include <map>
#include <string>
#include <vector>

#include <cal3d/coresubmesh.h>

class CalCoreMesh;
class CDataSaver;

constexpr size_t maxPaletteBones = 64;
constexpr size_t skinnedVertexStride = 56;

// The faces of a submesh that share one bone palette.
struct BoneGroup {
    // Takes the face when the palette can hold its bones (at most 64 in all): the bones it
    // lacks join the palette in ascending id order. Otherwise the group stays as it was.
    bool addTriangle(int face, const std::vector<int>& faceBones);

    std::map<int, int> paletteIndex;  // core bone id -> position in the palette
    std::vector<int> palette;         // core bone ids, in palette order
    std::vector<int> triangles;       // face indices of the submesh
};

// The influences a vertex keeps: the four heaviest (in their own order), negative or unreadable
// weights taken as 0, scaled to add up to 1 when they add up to anything.
std::vector<CalCoreSubmesh::Influence> keptInfluences(const CalCoreSubmesh::Vertex& vertex);

// Weight bytes of kept influences: each weight x 255 truncated, the first taking what the
// truncation lost so that the bytes add up to 255; a vertex without influences is all first bone.
void skinWeightBytes(const std::vector<CalCoreSubmesh::Influence>& influences, unsigned char bytes[4]);

// Writes the whole mesh: header, one group record per palette, the vertex and index bytes and
// the trailer. False with the reason, and nothing written, for a mesh whose vertices do not fit
// 16-bit indices.
bool writeSkinnedMesh(CalCoreMesh& mesh, CDataSaver& out, std::string& error);

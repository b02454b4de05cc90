// Turning the library's skinned meshes into ".mesh" files: the exact bytes of a small mesh,
// palettes split at 64 bones, skin weights that always add up to 255.
#include <gtest/gtest.h>

#include <cal3d/coremesh.h>

#include <cstring>
#include <set>

#include "graphics/character/CharacterTestData.h"
#include "graphics/character/SkinnedMeshConversion.h"
#include "graphics/mesh/DataProvider.h"
#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/MeshFormat.h"
#include "graphics/mesh/MeshReader.h"

namespace {

// Builds small meshes in memory, converts them and checks the result either against bytes
// assembled by hand or by reading it back through the mesh reader. This builder appends values in
// file order, low byte first, so a test spells out header, groups, vertices and indices in the
// sequence the writer must follow. Weight rules are tested apart from the file, through the two
// functions that choose influences and turn them into bytes. Skinned vertices store palette
// entries, not bone numbers, so each bone index has to be read through its group's bone list.
struct Expected {
    std::vector<unsigned char> bytes;
    void word(uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(w >> (8 * i)));
    }
    void real(float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        word(w);
    }
    // One vertex takes 56 bytes: position 12, weights 4, palette entries 4, texture coordinates 8,
    // normal 12 and four zero floats 16. The weights thus start at byte 12 and the palette entries
    // at byte 16. The normal is fixed at (0, 0, 1), so it fits only vertices made with `up`.
    void vertex(float x, float y, float z, std::array<int, 4> weights, std::array<int, 4> bones, float u, float v) {
        real(x), real(y), real(z);
        for (int w : weights) bytes.push_back(static_cast<unsigned char>(w));
        for (int b : bones) bytes.push_back(static_cast<unsigned char>(b));
        real(u), real(v);
        real(0), real(0), real(1);
        for (int i = 0; i < 4; ++i) real(0);
    }
    void index(uint16_t i) {
        bytes.push_back(static_cast<unsigned char>(i));
        bytes.push_back(static_cast<unsigned char>(i >> 8));
    }
};

// A failed conversion is reported without stopping the test, and whatever was written is still
// returned.
std::vector<unsigned char> convert(CalCoreMesh& mesh) {
    CMemoryDataSaver out;
    std::string error;
    EXPECT_TRUE(writeSkinnedMesh(mesh, out, error)) << error;
    return out.getData();
}

const CalVector up(0, 0, 1);

// keptInfluences runs first because skinWeightBytes fills just four bytes, while a vertex may list
// more influences than that.
std::vector<int> weightBytes(std::vector<std::pair<int, float>> influences) {
    CalCoreSubmesh::Vertex vertex;
    for (auto [bone, weight] : influences) vertex.vectorInfluence.push_back({bone, weight});
    unsigned char bytes[4];
    skinWeightBytes(keptInfluences(vertex), bytes);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

}  // namespace

TEST(SkinnedMeshConversion, ASmallMeshIsWrittenByteForByte) {
    CalCoreMeshPtr mesh = makeMesh({{{0, 0, 0}, up, {{0, 1.0f}}, 0, 0},
                                    {{1, 0, 0}, up, {{1, 0.5f}, {2, 0.5f}}, 1, 0},
                                    {{1, 1, 0}, up, {{2, 1.0f}}, 1, 1},
                                    {{0, 1, 0}, up, {}, 0, 1}},
                                   {{0, 1, 2}, {0, 2, 3}});
    // A second submesh of one face on bone 2 alone gets its own group and vertices.
    CalCoreMeshPtr second = makeMesh({{{5, 0, 0}, up, {{2, 1.0f}}, 0.5f, 0.5f},
                                      {{6, 0, 0}, up, {{2, 1.0f}}, 0.5f, 0.5f},
                                      {{6, 1, 0}, up, {{2, 1.0f}}, 0.5f, 0.5f}},
                                     {{0, 1, 2}}, false);
    mesh->addCoreSubmesh(second->getCoreSubmesh(0));
    // The submesh now belongs to the first mesh. Emptying the second one's list leaves a single
    // owner, so it is not destroyed twice.
    second->getVectorCoreSubmesh().clear();

    Expected e;
    // Among these are the totals over both submeshes: 7 vertices (4 + 3) of 56 bytes each, and 9
    // indices (6 + 3).
    for (uint32_t w : {MeshMagic, 4u, 3u, 7u, 1004u, 56u, 2u, 4u, 9u, 0u, 2u, MeshMagic}) e.word(w);
    // A group is its first index, its index count, its bone count and then its bones: here 6
    // indices from 0 on, with bones 0, 1 and 2. The next group starts at index 6 with bone 2
    // alone.
    for (uint32_t w : {0u, 6u, 3u, 0u, 1u, 2u}) e.word(w);
    for (uint32_t w : {6u, 3u, 1u, 2u}) e.word(w);
    e.vertex(0, 0, 0, {255, 0, 0, 0}, {0, 0, 0, 0}, 0, 0);
    // Half of 255 is 127.5, so two equal weights cannot have equal bytes; the first takes the odd
    // one.
    e.vertex(1, 0, 0, {128, 127, 0, 0}, {1, 2, 0, 0}, 1, 0);
    e.vertex(1, 1, 0, {255, 0, 0, 0}, {2, 0, 0, 0}, 1, 1);
    e.vertex(0, 1, 0, {255, 0, 0, 0}, {0, 0, 0, 0}, 0, 1);
    // Without texture coordinates the vertices get (0, 0); bone 2 is palette entry 0 here.
    e.vertex(5, 0, 0, {255, 0, 0, 0}, {0, 0, 0, 0}, 0, 0);
    e.vertex(6, 0, 0, {255, 0, 0, 0}, {0, 0, 0, 0}, 0, 0);
    e.vertex(6, 1, 0, {255, 0, 0, 0}, {0, 0, 0, 0}, 0, 0);
    // The second group's indices go on at 4 rather than restarting at 0, as they count through the
    // vertices of the whole file.
    for (uint16_t i : {0, 1, 2, 0, 2, 3, 4, 5, 6}) e.index(i);
    e.word(MeshMagic);
    EXPECT_EQ(convert(*mesh), e.bytes);
}

TEST(SkinnedMeshConversion, PalettesSplitBeforeTheSixtyFifthBoneAndEveryGroupOwnsItsVertices) {
    // Face i uses bones 3i, 3i + 1, 3i + 2; the last face reuses the first three bones.
    std::vector<TestVertex> vertices;
    std::vector<std::array<int, 3>> faces;
    for (int f = 0; f < 30; ++f) {
        // x holds the face number, which lets the check below recover the right bone: 3f + c
        // divided by 3 is f again.
        for (int c = 0; c < 3; ++c) vertices.push_back({{float(f), float(c), 0}, up, {{3 * f + c, 1.0f}}});
        faces.push_back({3 * f, 3 * f + 1, 3 * f + 2});
    }
    // By now the second group is open, so this face shows whether earlier groups are still
    // considered when their palette already has the bones.
    faces.push_back({0, 1, 2});
    CalCoreMeshPtr mesh = makeMesh(vertices, faces);
    std::vector<unsigned char> bytes = convert(*mesh);

    CMemoryDataProvider in(bytes.data(), bytes.size());
    MeshHeader header;
    std::vector<MeshGroup> groups;
    MemoryMeshSink sink;
    std::string message;
    ASSERT_EQ(readMesh(in, header, groups, sink, message), MeshReadResult::Ok) << message;
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].bones.size(), 63u) << "21 faces fit, the 22nd would make 66";
    EXPECT_EQ(groups[0].indexCount, 22u * 3) << "the last face joins the first group again";
    EXPECT_EQ(groups[1].bones.size(), 27u);
    EXPECT_EQ(groups[1].firstIndex, groups[0].indexCount);
    // There are 93 indices but 90 vertices, because the last face points at the three vertices its
    // group already has.
    EXPECT_EQ(header.vertexCount, 90u) << "the reused vertices are written once, in their group";

    const uint16_t* indices = reinterpret_cast<const uint16_t*>(sink.indices.data());
    std::set<int> seen[2];
    for (int g = 0; g < 2; ++g) {
        for (uint32_t i = groups[size_t(g)].firstIndex; i < groups[size_t(g)].firstIndex + groups[size_t(g)].indexCount; ++i) {
            // Byte 16 of a 56-byte vertex is its first palette entry, the one that carries the
            // full weight here.
            const unsigned char* vertex = sink.vertices.data() + size_t(indices[i]) * 56;
            EXPECT_LT(vertex[16], groups[size_t(g)].bones.size()) << "palette index inside the group's palette";
            int bone = int(groups[size_t(g)].bones[vertex[16]]);
            float x;
            std::memcpy(&x, vertex, 4);
            EXPECT_EQ(bone / 3, int(x)) << "the vertex is skinned to its own bone";
            seen[g].insert(indices[i]);
        }
    }
    // A palette entry means a different bone in another group, so a shared vertex would follow the
    // wrong bone in one of them.
    for (int v : seen[0]) EXPECT_EQ(seen[1].count(v), 0u) << "groups share no vertex";
}

// In the expected bytes each weight after the first is its share of 255 rounded down, and the
// first takes what is left. For 0.3, 0.9, 0.9 the sum is 2.1: the last two get 109 each (from
// 109.28) and the first 255 - 218 = 37. A negative weight counts as 0, and with no positive weight
// the first entry gets all 255.
TEST(SkinnedMeshConversion, WeightsAreNormalisedSoTheirBytesAlwaysAddUpTo255) {
    const struct {
        std::vector<std::pair<int, float>> influences;
        std::vector<int> bytes;
    } cases[] = {
        {{{0, 0.5f}, {1, 0.5f}}, {128, 127, 0, 0}},
        {{{0, 1.0f}}, {255, 0, 0, 0}},
        {{}, {255, 0, 0, 0}},
        // Over 1 in all: kept in proportion rather than wrapped round.
        {{{0, 0.3f}, {1, 0.9f}, {2, 0.9f}}, {37, 109, 109, 0}},
        // Under 1 in all: scaled up, not all given to the first.
        {{{0, 0.25f}, {1, 0.25f}}, {128, 127, 0, 0}},
        {{{0, -1.0f}, {1, 0.5f}}, {0, 255, 0, 0}},
        {{{0, 0.0f}, {1, 0.0f}}, {255, 0, 0, 0}},
        // Five influences: the lightest goes, the rest are scaled to 1.
        {{{0, 0.1f}, {1, 0.3f}, {2, 0.2f}, {3, 0.25f}, {4, 0.15f}}, {87, 56, 70, 42}},
    };
    for (const auto& c : cases) {
        std::vector<int> bytes = weightBytes(c.influences);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(bytes[0] + bytes[1] + bytes[2] + bytes[3], 255);
    }
    // The lightest influence stands first, so dropping it moves the others down one place: bones 1
    // to 4 end up in slots 0 to 3.
    CalCoreSubmesh::Vertex five;
    for (int b = 0; b < 5; ++b) five.vectorInfluence.push_back({b, b == 0 ? 0.1f : 0.2f});
    std::vector<CalCoreSubmesh::Influence> kept = keptInfluences(five);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].boneId, 1) << "the lightest (bone 0) is left out, the order kept";
    EXPECT_EQ(kept[3].boneId, 4);
}

TEST(SkinnedMeshConversion, AMeshBeyondSixteenBitIndicesIsRefusedAndNothingWritten) {
    // The faces use vertices 0 to 65537, while a 16-bit index ends at 65535. A single bone serves
    // them all, so the palette limit plays no part.
    std::vector<TestVertex> vertices(65539, TestVertex{{0, 0, 0}, up, {{0, 1.0f}}});
    std::vector<std::array<int, 3>> faces;
    for (int f = 0; f < 65539 / 3; ++f) faces.push_back({3 * f, 3 * f + 1, 3 * f + 2});
    CalCoreMeshPtr mesh = makeMesh(vertices, faces);
    CMemoryDataSaver out;
    std::string error;
    EXPECT_FALSE(writeSkinnedMesh(*mesh, out, error));
    EXPECT_NE(error, "");
    // The size has to be checked before the first byte goes out, or a refused mesh would leave a
    // partial file behind.
    EXPECT_TRUE(out.getData().empty());
}

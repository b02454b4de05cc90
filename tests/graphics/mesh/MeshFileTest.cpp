// The ".mesh" format: the particle quad byte for byte, every vertex type through a write and a
// read, and damaged files rejected with their messages.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/GraphicsTestDevice.h"
#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/mesh/MeshReader.h"
#include "support/MappedMemoryPeak.h"

namespace {

// Describes a mesh file field by field. The defaults make a valid quad, so a test changes just
// what it is about. Nothing ties the fields together: changing one leaves the others as they are,
// which is how damaged files are made.
struct MeshPlan {
    uint32_t version = 4;
    uint32_t vertexType = 1001;
    uint32_t stride = 20;
    uint32_t vertexCount = 4;
    uint32_t indexSize = 2;
    uint32_t primitiveType = 4;
    std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3};
    std::vector<MeshGroup> groups = {MeshGroup{0, 6, {}}};
    uint32_t primitiveCount = 2;
    uint32_t trailer = MeshMagic;
};

// Fills the vertices with a pattern instead of real coordinates: byte 0 is 11, byte 1 is 48, byte
// 7 is 270 cut to 14. As 37 is odd, the pattern repeats only after 256 bytes, so shifted data
// shows. Tests call it again to get the expected bytes.
std::vector<unsigned char> vertexBytes(const MeshPlan& plan) {
    std::vector<unsigned char> bytes(size_t(plan.vertexCount) * plan.stride);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    return bytes;
}

// Writes header, groups, vertices, indices and trailer in file order, without checking the plan,
// so a contradictory plan comes out as a damaged file.
std::vector<unsigned char> meshFile(const MeshPlan& plan) {
    CMemoryDataSaver out;
    // Tests patch these words by byte offset: the vertex count is at 12, the stride at 20 and the
    // group count at 40. Moving a word here means changing those offsets too.
    const uint32_t header[12] = {MeshMagic, plan.version, plan.primitiveCount, plan.vertexCount, plan.vertexType,
                                 plan.stride, plan.indexSize, plan.primitiveType, uint32_t(plan.indices.size()), 0,
                                 uint32_t(plan.groups.size()), MeshMagic};
    for (uint32_t word : header) out.writeWord(word);
    for (const MeshGroup& group : plan.groups) {
        out.writeWord(group.firstIndex);
        out.writeWord(group.indexCount);
        // Bone lists exist from version 4 on; in a version 3 file a group is just its two words.
        if (plan.version > 3) {
            out.writeWord(uint32_t(group.bones.size()));
            for (uint32_t bone : group.bones) out.writeWord(bone);
        }
    }
    std::vector<unsigned char> vertices = vertexBytes(plan);
    out.write(vertices.data(), vertices.size());
    for (uint32_t index : plan.indices) {
        if (plan.indexSize == 2) {
            uint16_t narrow = uint16_t(index);
            out.write(&narrow, 2);
        } else {
            out.writeWord(index);
        }
    }
    out.writeWord(plan.trailer);
    return out.getData();
}

// Loads from memory under the name "test.mesh", which the header message repeats. Stderr is
// captured around the load alone and always collected before returning, since a capture must end
// before the next begins. The messages replace what the string held.
bool load(CMesh& mesh, const std::vector<unsigned char>& bytes, std::string* messages = nullptr) {
    CMemoryDataProvider in(bytes.data(), bytes.size(), "test.mesh");
    testing::internal::CaptureStderr();
    bool ok = mesh.load(in);
    std::string text = testing::internal::GetCapturedStderr();
    if (messages) *messages = text;
    return ok;
}

}  // namespace

TEST(ParticleQuadMesh, IsWrittenByteForByte) {
    CMemoryDataSaver out;
    writeParticleQuadMesh(out);
    const std::vector<unsigned char>& bytes = out.getData();
    ASSERT_EQ(bytes.size(), 156u);
    // Words 0 to 11 are the header and 12 to 14 the only group. The magic is spelled out rather
    // than taken from MeshMagic, so a changed constant would fail here.
    const uint32_t words[15] = {0x2233EE11, 4, 2, 4, 1001, 20, 2, 4, 6, 0, 1, 0x2233EE11, 0, 6, 0};
    for (int i = 0; i < 15; ++i) {
        uint32_t word;
        std::memcpy(&word, bytes.data() + 4 * i, 4);
        EXPECT_EQ(word, words[i]) << "word " << i;
    }
    // Four vertices of five floats, a position and a texture coordinate, fill 80 bytes from offset
    // 60. The indices therefore start at 140 and the trailer at 152.
    const float vertices[20] = {0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(bytes.data() + 60, vertices, 80), 0);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(std::memcmp(bytes.data() + 140, indices, 12), 0);
    // The magic in little-endian order, lowest byte first.
    const unsigned char trailer[4] = {0x11, 0xEE, 0x33, 0x22};
    EXPECT_EQ(std::memcmp(bytes.data() + 152, trailer, 4), 0);
}

using MeshFile = GraphicsTestDevice;

TEST_F(MeshFile, TheParticleQuadReadsBackAsFourVerticesSixIndicesOneGroup) {
    CMemoryDataSaver out;
    writeParticleQuadMesh(out);
    CMesh mesh;
    ASSERT_TRUE(load(mesh, out.getData()));
    EXPECT_EQ(mesh.getHeader().vertexCount, 4u);
    EXPECT_EQ(mesh.getHeader().indexCount, 6u);
    ASSERT_EQ(mesh.getGroups().size(), 1u);
    EXPECT_TRUE(mesh.getGroups()[0].bones.empty());
    // In Direct3D's vertex format flags this is a position (0x002) plus one set of texture
    // coordinates (0x100).
    EXPECT_EQ(mesh.getFVF(), 0x102u);
}

TEST_F(MeshFile, EveryVertexTypeRoundTrips) {
    for (const MeshVertexFormat& format : meshVertexFormats()) {
        for (uint32_t indexSize : {2u, 4u}) {
            MeshPlan plan;
            plan.vertexType = format.vertexType;
            plan.stride = format.size + (indexSize == 4 ? 4 : 0);  // a stride may exceed the layout
            plan.indexSize = indexSize;
            // The first list is out of order, to show that bones are kept as written. The second
            // is empty and follows a filled one, so a wrong length for the first would spoil the
            // second group.
            plan.groups = {MeshGroup{0, 3, {7, 2}}, MeshGroup{3, 3, {}}};
            std::vector<unsigned char> bytes = meshFile(plan);
            CMesh mesh;
            ASSERT_TRUE(load(mesh, bytes)) << format.vertexType;
            EXPECT_EQ(mesh.getHeader().vertexType, format.vertexType);
            EXPECT_EQ(mesh.getHeader().stride, plan.stride);
            EXPECT_EQ(mesh.getFVF(), format.fvf);
            EXPECT_EQ(mesh.getDeclaration() != nullptr, format.vertexType == 1004);
            std::vector<unsigned char> vertices = vertexBytes(plan);
            // Compares whole strides, so with 4-byte indices the extra 4 bytes behind each vertex
            // must survive as well.
            EXPECT_EQ(std::memcmp(mesh.getVertexData(), vertices.data(), vertices.size()), 0);
            EXPECT_EQ(mesh.getIndexBuffer()->format(), indexSize == 2 ? platform::gfx::FormatIndex16 : platform::gfx::FormatIndex32);
            // Six indices take 12 bytes when narrow and 24 when wide.
            EXPECT_EQ(mesh.getIndexBuffer()->length(), 6 * indexSize);
            ASSERT_EQ(mesh.getGroups().size(), 2u);
            EXPECT_EQ(mesh.getGroups()[0].bones, (std::vector<uint32_t>{7, 2}));
            EXPECT_EQ(mesh.getGroups()[1].firstIndex, 3u);
        }
    }
}

// If the reader looked for a bone count here, it would take the first vertex bytes for one and
// lose its place in the file.
TEST_F(MeshFile, AVersionThreeFileHasNoBoneLists) {
    MeshPlan plan;
    plan.version = 3;
    CMesh mesh;
    ASSERT_TRUE(load(mesh, meshFile(plan)));
    EXPECT_TRUE(mesh.getGroups()[0].bones.empty());
}

TEST_F(MeshFile, DamagedFilesAreRejectedWithTheirMessages) {
    struct Case {
        const char* what;
        std::function<void(MeshPlan&)> change;
        const char* message;
    };
    // Each change breaks one rule of the valid quad: its type needs a stride of 20, not 12; four
    // vertices allow indices up to 3; a group of 9 overruns six indices; three triangles would
    // need nine.
    const std::vector<Case> cases = {
        {"version 2", [](MeshPlan& s) { s.version = 2; }, "Header of mesh test.mesh is invalid\n"},
        {"unknown vertex type", [](MeshPlan& s) { s.vertexType = 1005; }, "Invalid vertex type 1005\n"},
        {"stride below the layout", [](MeshPlan& s) { s.stride = 12; }, "stride smaller than the vertex type"},
        {"index past the vertices", [](MeshPlan& s) { s.indices[4] = 4; }, "index outside the vertices"},
        {"group past the indices", [](MeshPlan& s) { s.groups[0].indexCount = 9; }, "group range outside the data"},
        {"primitives beyond the indices", [](MeshPlan& s) { s.primitiveCount = 3; }, "primitive count exceeds"},
        {"unknown primitive type", [](MeshPlan& s) { s.primitiveType = 9; }, "unknown primitive type"},
        {"wrong trailer", [](MeshPlan& s) { s.trailer = 0x12345678; }, ""},
    };
    for (const Case& c : cases) {
        MeshPlan plan;
        c.change(plan);
        CMesh mesh;
        std::string messages;
        EXPECT_FALSE(load(mesh, meshFile(plan), &messages)) << c.what;
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.what << ": " << messages;
    }

    // Counts that promise more than the file holds are refused before anything is allocated.
    std::vector<unsigned char> huge = meshFile(MeshPlan{});
    // Times the stride of 20 this is exactly five times 2 to the 32nd, so a product kept in 32
    // bits would wrap to 0 and look harmless.
    const uint32_t manyVertices = 0x40000000;
    std::memcpy(huge.data() + 12, &manyVertices, 4);
    CMesh mesh;
    std::string messages;
    EXPECT_FALSE(load(mesh, huge, &messages));
    EXPECT_NE(messages.find("counts exceed the file size"), std::string::npos) << messages;
    const uint32_t manyGroups = 0xFFFFFFF0;
    std::vector<unsigned char> groups = meshFile(MeshPlan{});
    std::memcpy(groups.data() + 40, &manyGroups, 4);
    EXPECT_FALSE(load(mesh, groups, &messages));
}

// A stream that cannot tell how many bytes it has left, like a pipe.
class SizelessProvider : public CDataProvider {
public:
    explicit SizelessProvider(const std::vector<unsigned char>& bytes) : memory_(bytes.data(), bytes.size(), "pipe") {}
    // Reads pass straight through, but nothing here reports how many bytes remain, so the reader
    // learns the end only by reaching it.
    size_t read(void* buffer, size_t size) override { return memory_.read(buffer, size); }
    bool isValid() const override { return true; }
    const char* getName() const override { return "pipe"; }

private:
    CMemoryDataProvider memory_;
};

TEST(MeshStreams, CountsAreCheckedAgainstWhatAStreamOfUnknownSizeHoldsBeforeRoomIsMade) {
    // A header promising a gigabyte of vertices, and the rest of a small mesh.
    std::vector<unsigned char> bytes = meshFile(MeshPlan{});
    // 2 to the 25th vertices of 32 bytes make 2 to the 30th bytes. The stride is above the type's
    // 20, so it is the count that gets the file refused.
    const uint32_t manyVertices = 1u << 25;
    const uint32_t wideStride = 32;
    std::memcpy(bytes.data() + 12, &manyVertices, 4);
    std::memcpy(bytes.data() + 20, &wideStride, 4);
    SizelessProvider in(bytes);
    MeshHeader header;
    std::vector<MeshGroup> groups;
    MemoryMeshSink sink;
    std::string message;
    // The peak is measured because memory taken and freed again inside readMesh would not show
    // afterwards. Growth must stay under 16 MiB, far below the promised gigabyte.
    size_t before = mappedMemoryPeak();
    EXPECT_EQ(readMesh(in, header, groups, sink, message), MeshReadResult::Invalid);
    EXPECT_LT(mappedMemoryPeak() - before, size_t(16) << 20);
    EXPECT_NE(message.find("counts exceed the file size"), std::string::npos) << message;

    // The same stream with honest counts reads whole.
    std::vector<unsigned char> small = meshFile(MeshPlan{});
    SizelessProvider honest(small);
    MemoryMeshSink kept;
    ASSERT_EQ(readMesh(honest, header, groups, kept, message), MeshReadResult::Ok) << message;
    EXPECT_EQ(kept.vertices, vertexBytes(MeshPlan{}));
}

TEST_F(MeshFile, EveryTruncationFailsWithoutReadingPastTheData) {
    MeshPlan plan;
    // Three bones make the file 168 bytes long and let some of the cuts fall inside a bone list.
    plan.groups = {MeshGroup{0, 6, {1, 2, 3}}};
    std::vector<unsigned char> bytes = meshFile(plan);
    for (size_t length = 0; length < bytes.size(); ++length) {
        // Each cut gets a vector of exactly its own length, so a read beyond it would leave the
        // data instead of finding the rest of the file.
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(length));
        CMesh mesh;
        EXPECT_FALSE(load(mesh, cut)) << length;
    }
    // The uncut file loads, so the failures above come from the cutting and not from the plan.
    CMesh whole;
    EXPECT_TRUE(load(whole, bytes));
}

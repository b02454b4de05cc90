// Meshes on the device: drawing whole and by group, with and without indices, the caches, and a
// device reset that gives the buffers back.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/Application.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/RendererSystem.h"
#include "graphics/render/TextureManager.h"
#include "platform/gfx/DeviceTestHooks.h"
#include "platform/gfx/Effect.h"
#include "support/LevelFolder.h"

namespace gfx = platform::gfx;
namespace fs = std::filesystem;

namespace {

// A mesh of coloured-position vertices (type 1000, drawn white by the device's own stages)
// covering the left half of the screen in device coordinates, as two triangles.
std::vector<unsigned char> halfScreenMesh(bool indexed, uint32_t primitiveType = 4) {
    CMemoryDataSaver out;
    // The corners run clockwise from the top left, with x from -1 to 0 and y from 1 to -1, so the
    // quad ends at the middle of the screen. The other branches rely on this ring order.
    const float corners[4][3] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {0, -1, 0.5f}, {-1, -1, 0.5f}};
    std::vector<std::array<float, 3>> vertices;
    std::vector<uint16_t> indices;
    if (indexed) {
        for (const auto& c : corners) vertices.push_back({c[0], c[1], c[2]});
        // Both triangles share the diagonal from corner 0 to corner 2.
        indices = {0, 1, 2, 0, 2, 3};
    } else if (primitiveType == 6) {
        // Type 6 is a triangle fan: corners 0, 1, 2, 3 already give the triangles 0-1-2 and 0-2-3,
        // so four vertices are enough without indices.
        for (const auto& c : corners) vertices.push_back({c[0], c[1], c[2]});
    } else {
        // A plain list has nothing to share corners with, so corners 0 and 2 are written twice and
        // the mesh has six vertices.
        for (int i : {0, 1, 2, 0, 2, 3}) vertices.push_back({corners[i][0], corners[i][1], corners[i][2]});
    }
    // The group counts indices when there are any, otherwise vertices: 6 for the indexed quad
    // though it has 4 vertices, 6 for the plain list, 4 for the fan.
    uint32_t count = indexed ? 6 : uint32_t(vertices.size());
    // Twelve words, 48 bytes, with the magic at both ends. Between them stand version 4, two
    // primitives, the vertex count, type and stride, the index size, the primitive type, the index
    // count, a zero and one group.
    const uint32_t header[12] = {MeshMagic, 4, 2, uint32_t(vertices.size()), 1000, 12, 2, primitiveType,
                                 uint32_t(indices.size()), 0, 1, MeshMagic};
    for (uint32_t word : header) out.writeWord(word);
    // The single group takes three words: it starts at 0, spans the count, and lists no bones. The
    // bone count has to be there because the version is above 3.
    out.writeWord(0);
    out.writeWord(count);
    out.writeWord(0);
    out.write(vertices.data(), vertices.size() * 12);
    if (!indices.empty()) out.write(indices.data(), indices.size() * 2);
    out.writeWord(MeshMagic);
    return out.getData();
}

// Makes the folders first, since opening a stream does not create them. The stream is a temporary,
// so it is flushed and closed at the end of the statement and the file can be loaded straight
// after the call.
void writeFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

// Draws the half-screen quad under fixed render states and judges it by reading pixels back, so a
// test needs no reference picture.
class MeshDrawing : public GraphicsTestDevice {
protected:
    // The base goes first because the states are set on its device. The vertices carry only
    // positions, so lighting is off; culling is off so that winding cannot hide a triangle;
    // blending is off so that white lands unchanged.
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        device->setRenderState(gfx::RsLighting, 0);
        device->setRenderState(gfx::RsCullMode, gfx::CullNone);
        device->setRenderState(gfx::RsAlphaBlendEnable, 0);
    }
    // Samples two points near opposite corners of the left half and one just right of the middle.
    // The points keep at least two pixels from the quad's edges, so rounding in rasterization does
    // not decide the result.
    bool leftHalfIsWhite() {
        std::vector<uint32_t> pixels = read();
        return at(pixels, 10, 10) == 0xFFFFFFFFu && at(pixels, width / 2 - 2, height - 2) == 0xFFFFFFFFu &&
               at(pixels, width / 2 + 2, 10) == 0xFF000000u;
    }
    // Opaque black is the colour the tests compare against, and depth 1 lies behind the quad's
    // 0.5. Clearing before each draw keeps the white of the previous one from passing for a
    // result.
    void clear() { device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, 0xFF000000, 1.0f, 0); }
};

TEST_F(MeshDrawing, MeshesWithAndWithoutIndicesDrawWholeAndByGroup) {
    const std::pair<bool, uint32_t> kinds[] = {{true, 4}, {false, 4}, {false, 6}};
    for (const auto& kind : kinds) {
        std::vector<unsigned char> bytes = halfScreenMesh(kind.first, kind.second);
        CMemoryDataProvider in(bytes.data(), bytes.size());
        CMesh mesh;
        ASSERT_TRUE(mesh.load(in));
        // An index buffer is expected exactly when the file's index count is not zero.
        EXPECT_EQ(mesh.getIndexBuffer() != nullptr, kind.first);
        clear();
        mesh.render();
        EXPECT_TRUE(leftHalfIsWhite()) << kind.first << " " << kind.second;
        clear();
        mesh.renderGroup(0);
        EXPECT_TRUE(leftHalfIsWhite()) << "group of " << kind.first << " " << kind.second;
        clear();
        mesh.renderGroup(1);  // outside the list: nothing
        EXPECT_EQ(at(read(), 10, 10), 0xFF000000u);
    }
}

TEST_F(MeshDrawing, AResetReleasesTheMeshBuffersAndGivesThemBackWithTheirContents) {
    // The test's own meshes and textures go into a folder of its own, beside the build's data.
    LevelFolder folder;
    // No effect is present while the default-pool resources are counted; one is loaded further
    // down.
    application.effect = nullptr;
    std::vector<unsigned char> bytes = halfScreenMesh(true);
    writeFile("data/meshes/test_reset_half.mesh", bytes);
    CMesh* mesh = MeshCache::getInstance().getMesh("test_reset_half");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(gfx::defaultPoolResources(device), 2) << "the mesh's vertex and index buffers";
    // Called for its side effect: creating the renderer adds ten resources to the mesh's two,
    // which makes twelve.
    RendererSystem::getInstance();
    EXPECT_EQ(gfx::defaultPoolResources(device), 12) << "and the renderer's nine render targets and stereo texture";
    // A render target the renderer released, still held by an effect parameter and bound to a
    // stage, as after a frame: the effect's lost-device call and the reset let go of it.
    application.loadEffect("data/shaders/shaders.fx");
    gfx::Texture* target = nullptr;
    device->createTexture(width, height, 1, gfx::UsageRenderTarget, gfx::FormatA8R8G8B8, gfx::PoolDefault, &target,
                          nullptr);
    application.effect->setTexture("FinalRT", target);
    device->setTexture(0, target);
    // Drops the test's own reference, so that only the effect parameter and the texture stage keep
    // the target alive.
    target->release();

    // With false the device is lost and cannot be reset yet. With true, below, it is ready for a
    // reset, which checkDevice then carries out.
    gfx::simulateDeviceLoss(device, false);
    EXPECT_FALSE(application.checkDevice()) << "lost: the pass is skipped";
    gfx::simulateDeviceLoss(device, true);
    ASSERT_TRUE(application.checkDevice()) << "reset with every default-pool resource released";
    EXPECT_EQ(application.device, device);
    ASSERT_NE(mesh->getVertexBuffer(), nullptr);
    // The indices start after 60 bytes of header and group and 48 bytes of vertices (4 of 12
    // bytes), and six of 2 bytes make 12.
    EXPECT_EQ(std::memcmp(mesh->getIndexData(), bytes.data() + 60 + 48, 12), 0);
    // SetUp had chosen CullNone, so reading another value shows that the states were set anew
    // after the reset.
    unsigned cull = 0;
    device->getRenderState(gfx::RsCullMode, &cull);
    EXPECT_EQ(cull, unsigned(gfx::CullClockwise)) << "the default states are set again";

    // Puts back the fixture's culling and blending, which the reset replaced, before the quad is
    // drawn again.
    device->setRenderState(gfx::RsCullMode, gfx::CullNone);
    device->setRenderState(gfx::RsAlphaBlendEnable, 0);
    clear();
    mesh->render();
    EXPECT_TRUE(leftHalfIsWhite());
    gfx::BaseTexture* held = nullptr;
    application.effect->getTexture("FinalRT", &held);
    EXPECT_EQ(held, nullptr);
    application.releaseEffect();
    fs::remove("data/meshes/test_reset_half.mesh");
}

TEST_F(MeshDrawing, AResetWithADefaultPoolResourceStillAliveFailsAndEndsTheGame) {
    gfx::Texture* target = nullptr;
    // No manager knows this target, so nobody releases it when the device is lost, and Direct3D
    // refuses a reset while a default-pool resource is alive.
    device->createTexture(16, 16, 1, gfx::UsageRenderTarget, gfx::FormatA8R8G8B8, gfx::PoolDefault, &target, nullptr);
    // Set to true first, so that false afterwards can only come from the failed check.
    application.gameRunning = true;
    application.direct3D = direct3D;  // released with the device, as the game's own
    gfx::simulateDeviceLoss(device, true);
    EXPECT_FALSE(application.checkDevice());
    EXPECT_FALSE(application.gameRunning);
    EXPECT_EQ(application.device, nullptr) << "the graphics were released";
    device = nullptr;  // already released with the graphics
    direct3D = nullptr;
    target->release();  // it outlives its device, as the game's own would
}

TEST_F(MeshDrawing, AMissingMeshIsTriedAgainAndAMissingTextureIsNot) {
    // The test's own meshes and textures go into a folder of its own, beside the build's data.
    LevelFolder folder;
    fs::remove("data/meshes/test_late.mesh");
    EXPECT_EQ(MeshCache::getInstance().getMesh("test_late"), nullptr);
    writeFile("data/meshes/test_late.mesh", halfScreenMesh(true));
    EXPECT_NE(MeshCache::getInstance().getMesh("test_late"), nullptr);
    fs::remove("data/meshes/test_late.mesh");

    TextureManager& textures = TextureManager::getInstance();
    fs::create_directories("data/textures");
    fs::remove("data/textures/test_late.png");
    EXPECT_EQ(textures.getTexture("test_late"), nullptr);
    // Taken after the failed lookup, so the later comparison shows whether the second lookup went
    // to the disk again.
    int loads = textures.diskLoads();
    fs::copy_file(DUSKWEND_SOURCE_DIR "/tests/graphics/render/red.png", "data/textures/test_late.png",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(textures.getTexture("test_late"), nullptr) << "remembered as no texture";
    EXPECT_EQ(textures.diskLoads(), loads);
    fs::remove("data/textures/test_late.png");
}

TEST_F(MeshDrawing, MeshCacheAddKeepsTheFirstMesh) {
    auto* first = new CMesh;
    auto* second = new CMesh;
    MeshCache::getInstance().add("shared_name", first);
    MeshCache::getInstance().add("shared_name", second);
    // The cache kept the first mesh under the name and did not take the second, so the test still
    // owns that one and deletes it.
    EXPECT_EQ(MeshCache::getInstance().find("shared_name"), first);
    delete second;
}

TEST_F(MeshDrawing, TheRendererWritesTheParticleQuadAtStart) {
    // In a folder of its own: every start of the game, in any test, writes the file anew.
    LevelFolder folder;
    // With any earlier copy gone, the file's existence proves that the renderer's start wrote it.
    fs::remove("data/meshes/particle.mesh");
    RendererSystem::getInstance();
    ASSERT_TRUE(fs::exists("data/meshes/particle.mesh"));
    // 48 bytes of header, 12 of group, 4 vertices of 20 bytes, 6 indices of 2 and a 4-byte trailer
    // make 156.
    EXPECT_EQ(fs::file_size("data/meshes/particle.mesh"), 156u);
    CMesh* quad = MeshCache::getInstance().getMesh("particle");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->getHeader().vertexType, 1001u);
}

TEST_F(MeshDrawing, ATextureUnderSeveralExtensionsLoadsFromTheFirstInOrder) {
    // The test's own meshes and textures go into a folder of its own, beside the build's data.
    LevelFolder folder;
    fs::create_directories("data/textures");
    fs::copy_file(DUSKWEND_SOURCE_DIR "/tests/graphics/render/green.tga", "data/textures/test_order.tga",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(DUSKWEND_SOURCE_DIR "/tests/graphics/render/red.png", "data/textures/test_order.png",
                  fs::copy_options::overwrite_existing);
    gfx::Texture* texture = TextureManager::getInstance().getTexture("test_order");
    ASSERT_NE(texture, nullptr);
    gfx::LockedRect locked;
    texture->lockRect(0, &locked, nullptr, gfx::LockReadOnly);
    // The first pixel tells the files apart: opaque green comes from the .tga, while the .png is
    // red.
    EXPECT_EQ(*static_cast<uint32_t*>(locked.bits), 0xFF00FF00u) << "the .tga, not the .png";
    texture->unlockRect(0);
    gfx::Texture* sized = TextureManager::getInstance().getTextureEx("test_order_sized", 32, 16);
    EXPECT_EQ(sized, nullptr) << "no file under any extension";
    fs::copy_file(DUSKWEND_SOURCE_DIR "/tests/graphics/render/red.png", "data/textures/test_sized.png",
                  fs::copy_options::overwrite_existing);
    // Fractions of the requested size are dropped: 32.9 by 16.2 becomes 32 by 16.
    sized = TextureManager::getInstance().getTextureEx("test_sized", 32.9f, 16.2f);
    ASSERT_NE(sized, nullptr);
    gfx::SurfaceDesc desc;
    sized->getLevelDesc(0, &desc);
    EXPECT_EQ(desc.width, 32u);
    EXPECT_EQ(desc.height, 16u);
    // Halving the longer side gives 32, 16, 8, 4, 2, 1, which is six levels.
    EXPECT_EQ(sized->getLevelCount(), 6u) << "a full mip chain";
    EXPECT_EQ(TextureManager::getInstance().getTexture("test_sized"), sized) << "one map for both";
    for (const char* file : {"test_order.tga", "test_order.png", "test_sized.png"}) fs::remove(fs::path("data/textures") / file);
}

TEST_F(MeshDrawing, MeshesAndTexturesOutlivingTheDeviceAreReleasedSafely) {
    // At program exit the caches empty after the graphics were released.
    std::vector<unsigned char> bytes = halfScreenMesh(true);
    CMemoryDataProvider in(bytes.data(), bytes.size());
    auto* mesh = new CMesh;
    ASSERT_TRUE(mesh->load(in));
    gfx::Texture* texture = makeTexture(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    // The device goes first while the mesh and the texture still hold their resources; both are
    // let go only afterwards.
    close();
    application.device = nullptr;
    EXPECT_NE(mesh->getVertexData(), nullptr) << "the bytes stay readable";
    delete mesh;
    texture->release();
}

// Mesh and texture names as the data writes them, with backslashes between folders, find their
// files under "/" folders, while the caches keep the names as asked for.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/GraphicsTestDevice.h"
#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/TextureManager.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;

class ResourceNames : public GraphicsTestDevice {};

TEST_F(ResourceNames, BackslashesInMeshAndTextureNamesAreFolders) {
    TemporaryFolder folder;
    fs::create_directories(folder.path() / "data/meshes/cementerio/detalle");
    fs::create_directories(folder.path() / "data/textures/escenario");
    {
        CFileDataSaver out((folder.path() / "data/meshes/cementerio/detalle/lapida alta.mesh").string());
        writeParticleQuadMesh(out);
    }
    fs::copy_file(fs::path(DUSKWEND_SOURCE_DIR) / "tests/graphics/render/green.tga",
                  folder.path() / "data/textures/escenario/Musgo.tga");

    MeshCache& meshes = MeshCache::getInstance();
    CMesh* mesh = meshes.getMesh("cementerio\\detalle\\lapida alta");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getHeader().vertexCount, 4u);
    EXPECT_EQ(meshes.find("cementerio\\detalle\\lapida alta"), mesh);
    // The same file asked for with "/" is another name in the cache.
    EXPECT_EQ(meshes.find("cementerio/detalle/lapida alta"), nullptr);

    TextureManager& textures = TextureManager::getInstance();
    EXPECT_NE(textures.getTexture("escenario\\Musgo"), nullptr);
    // Names stay case-sensitive.
    EXPECT_EQ(textures.getTexture("escenario\\musgo"), nullptr);
}

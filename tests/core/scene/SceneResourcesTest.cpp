// The level reader with a graphics device: meshes from the scene's folder and their low-detail
// versions, bounds on the shared mesh, textures into their material slots, and missing files
// reported once while the level loads on.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/entity/EntityManager.h"
#include "core/scene/TSceneManager.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/TextureManager.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

// Fixture for levels read from real files. A test puts meshes and textures under the temporary
// folder, passes level XML to load(), then looks at the models by entity name and at the text the
// read wrote to stderr. SetUp and TearDown clear the entities on both sides, so names from one
// test cannot answer lookups in the next.
class SceneResources : public GraphicsTestDevice {
protected:
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        EntityManager::getInstance().destroyAllEntities();
        folder = std::make_unique<TemporaryFolder>();
        // The levels read whole, without a word, name this waypoint graph.
        fs::create_directories(folder->path() / "data/scenes");
        folder->write("data/scenes/test_nav.xml",
                      "<navigation><node id=\"1\" pos_x=\"0\" pos_y=\"0\" pos_z=\"0\"/></navigation>");
    }
    // Undoes SetUp in reverse: the entities and their models go first, while the base fixture's
    // setup still stands, and the base is torn down last.
    void TearDown() override {
        EntityManager::getInstance().destroyAllEntities();
        folder.reset();
        GraphicsTestDevice::TearDown();
    }

    // Takes a path with forward slashes and no extension: "aldea/casa" becomes
    // data/meshes/aldea/casa.mesh. Every mesh is written with the same quad, so tests tell meshes
    // apart by pointer and not by content.
    void addMesh(const std::string& path) {
        fs::path file = folder->path() / "data/meshes" / (path + ".mesh");
        fs::create_directories(file.parent_path());
        CFileDataSaver out(file.string());
        writeParticleQuadMesh(out);
    }
    // Every texture is a copy of the same picture. The copy has no overwrite option and throws if
    // the target exists, so a path can be added only once per test.
    void addTexture(const std::string& path) {
        fs::path file = folder->path() / "data/textures" / (path + ".tga");
        fs::create_directories(file.parent_path());
        fs::copy_file(fs::path(DUSKWEND_SOURCE_DIR) / "tests/graphics/render/green.tga", file);
    }
    // The capture surrounds the parse alone and replaces the earlier text, so counts and
    // comparisons of messages speak of the latest read only. "test.xml" is just the name handed to
    // the reader; the level's text comes from the stream.
    bool load(const std::string& xml) {
        std::istringstream stream(xml);
        testing::internal::CaptureStderr();
        bool ok = TSceneManager::getInstance()->xmlParseStream(stream, "test.xml");
        messages = testing::internal::GetCapturedStderr();
        return ok;
    }
    ModelComponent* model(const std::string& name) {
        EntityManager& entities = EntityManager::getInstance();
        return entities.getComponent<ModelComponent>(entities.findEntityByName(name));
    }
    // Counts occurrences, not lines: two hits in one line count as two.
    size_t count(const std::string& text) const {
        size_t n = 0;
        for (size_t at = messages.find(text); at != std::string::npos; at = messages.find(text, at + 1)) ++n;
        return n;
    }

    std::unique_ptr<TemporaryFolder> folder;
    std::string messages;
};

}  // namespace

TEST_F(SceneResources, MeshesComeFromTheScenesFolderWithTheirLowDetailVersions) {
    addMesh("aldea/casa");
    addMesh("aldea/low_casa");
    addMesh("aldea/pozo");
    ASSERT_TRUE(load("<scene subFile=\"aldea\" nav=\"test_nav.xml\">"
                     "<obj><name>a</name><model><mesh>casa</mesh></model></obj>"
                     "<obj><name>b</name><model><mesh>pozo</mesh></model></obj>"
                     "</scene>"));
    MeshCache& meshes = MeshCache::getInstance();
    // The cache key joins the scene's subFile and the mesh name with a backslash, though the file
    // was written with a forward slash. The null check comes first because two null pointers would
    // pass the comparison below.
    ASSERT_NE(meshes.find("aldea\\casa"), nullptr);
    EXPECT_EQ(model("a")->getMesh(), meshes.find("aldea\\casa"));
    // The low-detail prefix goes on the mesh name, not the folder: casa in aldea gives
    // aldea\low_casa.
    ASSERT_NE(meshes.find("aldea\\low_casa"), nullptr);
    EXPECT_EQ(model("a")->getLowDetailMesh(), meshes.find("aldea\\low_casa"));
    EXPECT_EQ(model("b")->getMesh(), meshes.find("aldea\\pozo"));
    // A mesh without a low-detail file is normal and not worth a message.
    EXPECT_EQ(model("b")->getLowDetailMesh(), nullptr);
    EXPECT_EQ(messages, "");
}

TEST_F(SceneResources, BoundsGoOnTheSharedMesh) {
    addMesh("patio/columna");
    ASSERT_TRUE(load("<scene subFile=\"patio\">"
                     "<obj><name>a</name><model><mesh>columna</mesh><aabb>-1 0 -2 1 4 2</aabb></model></obj>"
                     // Minimum and maximum the wrong way round give the same box.
                     "<obj><name>b</name><model><mesh>columna</mesh><aabb>3 5 1 -1 1 -3 </aabb></model></obj>"
                     "</scene>"));
    CMesh* mesh = model("a")->getMesh();
    ASSERT_NE(mesh, nullptr);
    // Both objects hold one mesh, so the bounds read last stand for both.
    EXPECT_EQ(model("b")->getMesh(), mesh);
    // From b's text the corners sort to (-1, 1, -3) and (3, 5, 1): the centre is (1, 3, -1) and
    // half the size is (2, 2, 2). The box of a alone would have given (0, 2, 0) and (1, 2, 2).
    EXPECT_EQ(mesh->boundsCentre, Vector3(1, 3, -1));
    EXPECT_EQ(mesh->boundsHalfExtents, Vector3(2, 2, 2));
}

TEST_F(SceneResources, TexturesGoIntoTheirSlots) {
    // Each name serves as both the element and the texture's file name, so a texture that lands in
    // the wrong slot shows up as a wrong pointer.
    const char* slots[] = {"diffuse", "diffuse2", "diffuse3", "mask", "normalmap", "bumpmap", "emissive", "lightmap"};
    std::string xml = "<scene nav=\"test_nav.xml\"><obj><name>a</name><model><mat>";
    for (const char* slot : slots) {
        addTexture(std::string("t/") + slot);
        xml += std::string("<") + slot + ">t\\" + slot + "</" + slot + ">";
    }
    xml += "</mat><mat><diffuse2>t\\diffuse2</diffuse2></mat></model></obj></scene>";
    ASSERT_TRUE(load(xml));
    EXPECT_EQ(messages, "");
    TextureManager& textures = TextureManager::getInstance();
    ASSERT_EQ(model("a")->getMaterials().size(), 2u);
    const Material& m = *model("a")->getMaterials()[0];
    const std::pair<const char*, platform::gfx::Texture*> filled[] = {
        {"diffuse", m.diffuse},     {"diffuse2", m.diffuse2},   {"diffuse3", m.diffuse3}, {"mask", m.mask},
        {"normalmap", m.normalmap}, {"bumpmap", m.bumpmap},     {"emissive", m.emissive}, {"lightmap", m.lightmap},
    };
    for (const auto& [slot, texture] : filled) {
        // Checked apart from the comparison, since an empty slot would equal a failed lookup.
        EXPECT_NE(texture, nullptr) << slot;
        EXPECT_EQ(texture, textures.getTexture(std::string("t\\") + slot)) << slot;
    }
    EXPECT_EQ(m.currentDiffuse, m.diffuse);
    // Setting the second diffuse leaves the texture the skinned draws use alone.
    const Material& second = *model("a")->getMaterials()[1];
    EXPECT_NE(second.diffuse2, nullptr);
    EXPECT_EQ(second.diffuse, nullptr);
    EXPECT_EQ(second.currentDiffuse, nullptr);
}

TEST_F(SceneResources, MissingMeshesAndTexturesAreReportedOncePerReadAndTheLevelLoadsOn) {
    addMesh("cementerio/muro");
    const std::string xml =
        "<scene subFile=\"cementerio\">"
        "<obj><name>a</name><model><mesh>nada</mesh><mat><diffuse>escenario\\nada</diffuse></mat></model></obj>"
        "<obj><name>b</name><model><mesh>nada</mesh><mat><diffuse>escenario\\nada</diffuse></mat></model></obj>"
        "<obj><name>c</name><model><mesh>muro</mesh></model></obj>"
        "</scene>";
    ASSERT_TRUE(load(xml));
    // Two objects name the missing mesh, yet one message is expected. The line feed in the
    // searched text pins the message's end.
    EXPECT_EQ(count("Mesh cementerio\\nada could not be loaded\n"), 1u) << messages;
    EXPECT_EQ(count("Texture escenario\\nada could not be loaded\n"), 1u) << messages;
    // One mesh and one texture make two, which leaves no room for a report about a missing
    // low-detail version.
    EXPECT_EQ(count("could not be loaded"), 2u) << messages;
    EXPECT_EQ(model("a")->getMesh(), nullptr);
    // The material is still made and joined to its model; only its slot stays empty.
    EXPECT_EQ(model("b")->getMaterials()[0]->diffuse, nullptr);
    EXPECT_NE(model("c")->getMesh(), nullptr);
    // The next read of a level says it again.
    EntityManager::getInstance().destroyAllEntities();
    ASSERT_TRUE(load(xml));
    // Two again, not four, because load() dropped the first read's text.
    EXPECT_EQ(count("could not be loaded"), 2u) << messages;
}

// A damaged mesh named by many objects is read and reported once in a level's read, not once
// per object; the cache itself tries it again at the next read.
TEST_F(SceneResources, ADamagedMeshIsReadOncePerLevelRead) {
    fs::create_directories(folder->path() / "data/meshes/cementerio");
    folder->write("data/meshes/cementerio/lapida.mesh", "not a mesh at all, only text of some length ...");
    std::string xml = "<scene subFile=\"cementerio\" nav=\"test_nav.xml\">";
    for (int i = 0; i < 24; ++i)
        xml += "<obj><name>stone" + std::to_string(i) + "</name><model><mesh>lapida</mesh></model></obj>";
    xml += "</scene>";
    for (int read = 0; read < 2; ++read) {
        // Without this the second pass would find the first pass's stones by name, as the first
        // entity registered under a name keeps it.
        EntityManager::getInstance().destroyAllEntities();
        ASSERT_TRUE(load(xml));
        // Expected on both passes: had the cache remembered the failure, the second read would not
        // reach the header again.
        EXPECT_EQ(count("Header of mesh data/meshes/cementerio/lapida.mesh is invalid"), 1u) << messages;
        EXPECT_EQ(count("Mesh cementerio\\lapida could not be loaded\n"), 1u) << messages;
        EXPECT_EQ(model("stone23")->getMesh(), nullptr);
    }
    // Mended on disk, it loads at the next read.
    addMesh("cementerio/lapida_ok");
    // The damaged file is still there, so the copy must be told to overwrite it.
    fs::copy_file(folder->path() / "data/meshes/cementerio/lapida_ok.mesh",
                  folder->path() / "data/meshes/cementerio/lapida.mesh", fs::copy_options::overwrite_existing);
    EntityManager::getInstance().destroyAllEntities();
    ASSERT_TRUE(load(xml));
    EXPECT_EQ(messages, "");
    EXPECT_NE(model("stone0")->getMesh(), nullptr);
    EXPECT_EQ(model("stone23")->getMesh(), model("stone0")->getMesh());
}

// Numbers a float cannot hold are refused with the element's name, and the element keeps its
// default: bounds stay as they were (a placement at infinity is the default placement).
TEST_F(SceneResources, NonFiniteNumbersAreRefusedAndTheElementKeepsItsDefault) {
    addMesh("patio/columna");
    ASSERT_TRUE(load("<scene subFile=\"patio\">"
                     "<obj><name>a</name><model><mesh>columna</mesh><aabb>-1 0 -2 1 4 2</aabb>"
                     "<aabb>-1 0 -2 1 1e39 2</aabb><aabb>nan 0 0 1 1 1</aabb></model></obj>"
                     "</scene>"));
    CMesh* mesh = model("a")->getMesh();
    ASSERT_NE(mesh, nullptr);
    // The first box stands: corners (-1, 0, -2) and (1, 4, 2) give centre (0, 2, 0) and half
    // extents (1, 2, 2). The second holds 1e39, beyond a float's largest value of about 3.4e38,
    // and the third holds nan.
    EXPECT_EQ(mesh->boundsCentre, Vector3(0, 2, 0));
    EXPECT_EQ(mesh->boundsHalfExtents, Vector3(1, 2, 2));
    EXPECT_EQ(count("Level element <aabb>"), 2u) << messages;
    EXPECT_EQ(count("not finite"), 2u) << messages;
    // A refused text must not also be reported as one with too few numbers.
    EXPECT_EQ(count("needs six numbers"), 0u) << messages;
}

// The level reader without a graphics device: entities with names, tags, transforms, models,
// materials and flags, the handling of text pieces, elements outside the objects they need,
// and files that are missing, broken or cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/scene/TSceneManager.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "support/TemporaryFolder.h"

namespace {

class SceneLoaderTest : public testing::Test {
protected:
    void SetUp() override { entities.destroyAllEntities(); }
    void TearDown() override { entities.destroyAllEntities(); }

    // Parses the text as a level; the debugger output it wrote is kept in `messages`.
    bool load(const std::string& xml) {
        std::istringstream stream(xml);
        testing::internal::CaptureStderr();
        bool ok = loader.xmlParseStream(stream, "test.xml");
        messages = testing::internal::GetCapturedStderr();
        return ok;
    }
    // The entities in the order they were made.
    std::vector<Entity*> made() {
        std::vector<Entity*> list;
        for (int id = 0; id < EntityManager::idLimit; ++id)
            if (Entity* e = entities.getEntityById(id)) list.push_back(e);
        return list;
    }
    ModelComponent* modelOf(Entity* e) { return entities.getComponent<ModelComponent>(e); }
    TransformComponent* transformOf(Entity* e) { return entities.getComponent<TransformComponent>(e); }

    EntityManager& entities = EntityManager::getInstance();
    TSceneManager& loader = *TSceneManager::getInstance();
    std::string messages;
};

}  // namespace

TEST_F(SceneLoaderTest, ObjectsBecomeEntitiesWithRegisteredNamesAndTags) {
    ASSERT_TRUE(load("<scene subFile=\"aldea\">"
                     "<obj><name>player</name><type>PLAYER</type></obj>"
                     "<obj><name>guard</name><type>ENEMY</type></obj>"
                     "<obj><name>guard</name></obj>"
                     "<obj/>"
                     "</scene>"));
    std::vector<Entity*> list = made();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->name, "player");
    EXPECT_EQ(list[0]->tag, "PLAYER");
    EXPECT_EQ(entities.findEntityByName("player"), list[0]);
    // The first entity registered under a name keeps it.
    EXPECT_EQ(entities.findEntityByName("guard"), list[1]);
    EXPECT_EQ(list[2]->name, "guard");
    EXPECT_EQ(list[2]->tag, "DEFAULT");
    EXPECT_EQ(list[3]->name, "no name");
    EXPECT_TRUE(list[3]->active);
    EXPECT_EQ(loader.getMeshFolder(), "aldea");
    // Everything is closed again at the end of a whole file.
    EXPECT_EQ(loader.getCurrentEntity(), nullptr);
    EXPECT_EQ(loader.getCurrentModel(), nullptr);
    EXPECT_EQ(loader.getCurrentMaterial(), nullptr);
}

TEST_F(SceneLoaderTest, TransformTextsArePlacementsStoredTransposed) {
    ASSERT_TRUE(load("<scene>"
                     "<obj><name>a</name><transform>1 0 0 0 1 0 0 0 1 5 0 -3</transform></obj>"
                     // Turned a quarter about the vertical: it faces +x.
                     "<obj><name>b</name><transform>0 0 -1 0 1 0 1 0 0 2 1 4</transform></obj>"
                     "</scene>"));
    TransformComponent* a = transformOf(entities.findEntityByName("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPosition()->x(), 5.0f);
    EXPECT_EQ(a->getPosition()->y(), 0.0f);
    EXPECT_EQ(a->getPosition()->z(), -3.0f);
    Matrix rotation = *a->local;
    rotation._41 = rotation._42 = rotation._43 = 0;
    EXPECT_TRUE(matrixIsIdentity(&rotation));

    TransformComponent* b = transformOf(entities.findEntityByName("b"));
    ASSERT_NE(b, nullptr);
    const Matrix expected(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 2, 1, 4, 1);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(b->local->m[r][k], expected.m[r][k]) << r << "," << k;
    // The level-start matrix is the same, for respawn.
    EXPECT_EQ(b->initial, expected);
    btVector3 facing;
    b->getFrontFlipX(facing);
    EXPECT_NEAR(facing.x(), 1.0f, 1e-6f);
    EXPECT_NEAR(facing.z(), 0.0f, 1e-6f);
}

TEST_F(SceneLoaderTest, TextIsHandledLineByLineAndLineFeedsAndTabsAloneAreDropped) {
    ASSERT_TRUE(load("<scene>\n\t<obj>\n\t\t<name>\n\t\tlamp\n\t\t</name>\n"
                     "\t\t<transform>1 0 0 0 1 0\n0 0 1 7 8 9</transform>\n"
                     "\t</obj>\n"
                     "<obj><name>   </name></obj>"
                     "</scene>\n"));
    std::vector<Entity*> list = made();
    ASSERT_EQ(list.size(), 2u);
    // The name's line reaches its handler as delivered, tabs and all.
    EXPECT_EQ(list[0]->name, "\t\tlamp");
    // A transform written on two lines makes two transforms; the first is the one found.
    EntityManager::ComponentSet* components = entities.getComponentsOfEntity(list[0]);
    ASSERT_NE(components, nullptr);
    EXPECT_EQ(components->size(), 2u);
    TransformComponent* found = transformOf(list[0]);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getPosition()->x(), 0.0f);
    EXPECT_EQ(found->local->m[1][1], 1.0f);
    // Spaces are text: they reach the handler of the tag.
    EXPECT_EQ(list[1]->name, "   ");
}

TEST_F(SceneLoaderTest, ModelsGetTheirMaterialsInFileOrderWithTheirTechniques) {
    ASSERT_TRUE(load("<scene><obj><name>house</name><model>"
                     "<mat><material_name>tech_mix</material_name></mat>"
                     "<mat><material_name>undefined</material_name></mat>"
                     "<mat></mat>"
                     "<mat><material_name>tech_lightmap</material_name></mat>"
                     "</model></obj></scene>"));
    ModelComponent* model = modelOf(entities.findEntityByName("house"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->owner, entities.findEntityByName("house"));
    EXPECT_TRUE(model->enabled);
    ASSERT_EQ(model->getMaterials().size(), 4u);
    EXPECT_EQ(model->getMaterials()[0]->technique, "tech_mix");
    EXPECT_EQ(model->getMaterials()[1]->technique, "tech_basic");
    EXPECT_EQ(model->getMaterials()[2]->technique, "tech_basic");
    EXPECT_EQ(model->getMaterials()[3]->technique, "tech_lightmap");
    // No device here: a texture slot that names a file stays empty and says so once.
    for (const Material* material : model->getMaterials()) EXPECT_EQ(material->diffuse, nullptr);
}

TEST_F(SceneLoaderTest, RenderFlagsAndVisibilityTakeOnlyTrueOrFalse) {
    ASSERT_TRUE(load("<scene><obj><name>m</name><model>"
                     "<no_cull>yes</no_cull><additive>true</additive><forward>false</forward>"
                     "<before_outline>TRUE</before_outline><visible>false</visible>"
                     "</model></obj>"
                     "<obj><name>n</name><model><visible>true</visible><forward>true</forward><forward>maybe</forward>"
                     "</model></obj></scene>"));
    ModelComponent* m = modelOf(entities.findEntityByName("m"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flags.count("no_cull"), 0u);
    EXPECT_FALSE(m->hasFlag("no_cull"));
    EXPECT_TRUE(m->hasFlag("additive"));
    ASSERT_EQ(m->flags.count("forward"), 1u);
    EXPECT_FALSE(m->flags.at("forward"));
    EXPECT_EQ(m->flags.count("before_outline"), 0u);
    EXPECT_FALSE(m->enabled);
    ModelComponent* n = modelOf(entities.findEntityByName("n"));
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->enabled);
    EXPECT_TRUE(n->hasFlag("forward"));
}

TEST_F(SceneLoaderTest, DisabledMakesTheEntityInactive) {
    ASSERT_TRUE(load("<scene><obj><name>gate</name><disabled/></obj><obj><name>wall</name></obj></scene>"));
    EXPECT_FALSE(entities.findEntityByName("gate")->active);
    EXPECT_TRUE(entities.findEntityByName("wall")->active);
}

TEST_F(SceneLoaderTest, ElementsOutsideTheObjectsTheyNeedAreIgnored) {
    ASSERT_TRUE(load("<scene>"
                     "<name>nobody</name><type>PLAYER</type><transform>1 0 0 0 1 0 0 0 1 1 2 3</transform>"
                     "<disabled/><model/><mat><material_name>tech_x</material_name></mat>"
                     "<mesh>m</mesh><aabb>0 0 0 1 1 1</aabb><visible>false</visible><no_cull>true</no_cull>"
                     "<diffuse>t</diffuse>"
                     "<obj><name>a</name><mesh>m</mesh><mat/><material_name>tech_y</material_name>"
                     "<visible>false</visible><forward>true</forward>"
                     "<model><diffuse>t</diffuse><material_name>tech_z</material_name><aabb>0 0 0 1 1 1</aabb></model>"
                     "</obj>"
                     "</scene>"));
    std::vector<Entity*> list = made();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name, "a");
    EXPECT_EQ(list[0]->tag, "DEFAULT");
    EXPECT_TRUE(list[0]->active);
    EXPECT_EQ(entities.findEntityByName("nobody"), nullptr);
    EXPECT_EQ(transformOf(list[0]), nullptr);
    // The model came after the texts meant for it, and nothing of them reached it.
    ModelComponent* model = modelOf(list[0]);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->enabled);
    EXPECT_TRUE(model->flags.empty());
    EXPECT_EQ(model->getMesh(), nullptr);
    EXPECT_TRUE(model->getMaterials().empty());
}

TEST_F(SceneLoaderTest, AMaterialWhoseModelClosedAroundItBelongsToNoModel) {
    // The second model opens inside the material and closes before it: the material has no
    // model to join when it ends, and the first model is not given it either.
    ASSERT_TRUE(load("<scene><obj><name>a</name><model><mat><model></model></mat></model></obj></scene>"));
    Entity* a = entities.findEntityByName("a");
    EntityManager::ComponentSet* components = entities.getComponentsOfEntity(a);
    ASSERT_NE(components, nullptr);
    ASSERT_EQ(components->size(), 2u);
    for (Component* component : *components)
        EXPECT_TRUE(static_cast<ModelComponent*>(component)->getMaterials().empty());
    EXPECT_EQ(loader.getCurrentMaterial(), nullptr);
}

TEST_F(SceneLoaderTest, AMaterialOpenedInsideAnotherClosesTheOpenOneFirst) {
    ASSERT_TRUE(load("<scene><obj><name>a</name><model>"
                     "<mat><material_name>outer</material_name><mat><material_name>inner</material_name></mat></mat>"
                     "</model></obj></scene>"));
    ModelComponent* model = modelOf(entities.findEntityByName("a"));
    ASSERT_EQ(model->getMaterials().size(), 2u);
    EXPECT_EQ(model->getMaterials()[0]->technique, "outer");
    EXPECT_EQ(model->getMaterials()[1]->technique, "inner");
}

TEST_F(SceneLoaderTest, BoundsWithoutAMeshOrWithTooFewNumbersChangeNothing) {
    ASSERT_TRUE(load("<scene><obj><name>a</name><model><aabb>0 0 0 1 1 1</aabb><aabb>1 2 3</aabb></model></obj></scene>"));
    EXPECT_EQ(modelOf(entities.findEntityByName("a"))->getMesh(), nullptr);
}

TEST_F(SceneLoaderTest, EveryReadStartsWithNothingOpen) {
    // A file cut off inside an object, a model and a material...
    EXPECT_FALSE(load("<scene subFile=\"patio\"><obj><name>first</name><model><mat><material_name>x"));
    EXPECT_NE(loader.getCurrentEntity(), nullptr);
    EXPECT_NE(loader.getCurrentMaterial(), nullptr);
    Entity* first = entities.findEntityByName("first");
    ASSERT_NE(first, nullptr);
    // ...then the level is unloaded, and the next file's texts come before any object.
    entities.destroyAllEntities();
    ASSERT_TRUE(load("<scene><name>stray</name><visible>false</visible><material_name>y</material_name>"
                     "<disabled/><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform></scene>"));
    EXPECT_TRUE(made().empty());
    EXPECT_EQ(loader.getCurrentEntity(), nullptr);
    EXPECT_EQ(loader.getCurrentModel(), nullptr);
    EXPECT_EQ(loader.getCurrentMaterial(), nullptr);
    EXPECT_EQ(loader.getMeshFolder(), "");
}

TEST_F(SceneLoaderTest, BrokenFilesFailWithTheReadersTextAndKeepWhatCameBefore) {
    struct Case {
        const char* xml;
        int entitiesBefore;
    };
    const Case cases[] = {
        {"", 0},
        {"<scene><obj><name>a</name></obj><obj><name>b</name>", 2},
        {"<scene><obj><name>a</name></obj></scene><obj/>", 1},
        {"<scene><obj><name>a</name></oops></scene>", 1},
        {"<scene><obj><name>a & b</name></obj></scene>", 1},
    };
    for (const Case& c : cases) {
        entities.destroyAllEntities();
        EXPECT_FALSE(load(c.xml)) << c.xml;
        EXPECT_EQ(loader.lastError.rfind("XML Parser error '", 0), 0u) << loader.lastError;
        EXPECT_NE(loader.lastError.find("test.xml"), std::string::npos) << loader.lastError;
        EXPECT_EQ(int(made().size()), c.entitiesBefore) << c.xml;
    }
}

TEST_F(SceneLoaderTest, AMissingLevelFileFailsWithItsName) {
    TemporaryFolder folder;
    EXPECT_FALSE(loader.xmlParseFile("data/scenes/nowhere.xml"));
    EXPECT_EQ(loader.lastError, "XML File data/scenes/nowhere.xml not found");
    EXPECT_TRUE(made().empty());
    // A level file read from disk, its folder written with a backslash.
    std::filesystem::create_directories(folder.path() / "data/scenes");
    folder.write("data/scenes/tiny.xml", "<scene><obj><name>only</name></obj></scene>");
    EXPECT_TRUE(loader.xmlParseFile("data\\scenes\\tiny.xml")) << loader.lastError;
    EXPECT_NE(entities.findEntityByName("only"), nullptr);
}

// Until every element has its handler, what the reader skips is said once per read, with the
// file and line where it first stands: each element it does not read, and each attribute it does
// not read of an element it does.
TEST_F(SceneLoaderTest, ElementsAndAttributesNotReadAreReportedOncePerRead) {
    const std::string level =
        "<scene subFile=\"patio\" climate=\"wet\">\n"
        "<obj><name>guard</name><mood kind=\"calm\"/><song/><song/>\n"
        "<hat/><hat_size>3</hat_size><physics shape=\"BOX\" mass=\"2\"/></obj>\n"
        "<obj><name>lamp</name><hat/><hat_size>4</hat_size></obj>\n"
        "<weather id=\"r001\"/><banner id=\"1\"/>\n"
        "</scene>";
    auto lines = [this](const std::string& part) {
        std::istringstream in(messages);
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
        return n;
    };
    const std::pair<const char*, int> elements[] = {{"mood", 2}, {"song", 2}, {"hat", 3},
                                                    {"hat_size", 3}, {"weather", 5}, {"banner", 5}};
    for (int read = 0; read < 2; ++read) {
        entities.destroyAllEntities();
        ASSERT_TRUE(load(level));
        for (const auto& [element, line] : elements)
            EXPECT_EQ(lines("test.xml:" + std::to_string(line) + ": Level element <" + element +
                            ">: not handled yet; skipped"),
                      1)
                << element << "\n" << messages;
        EXPECT_EQ(lines("test.xml:1: Level element <scene>: attribute climate not handled yet; skipped"), 1)
            << messages;
        EXPECT_EQ(lines("test.xml:3: Level element <physics>: attribute mass not handled yet; skipped"), 1)
            << messages;
        // Six elements and two attributes: nothing about what is read.
        EXPECT_EQ(lines("not handled yet"), 8) << messages;
        EXPECT_NE(entities.findEntityByName("lamp"), nullptr) << "the level reads on";
    }
}

// A number a float cannot hold is refused once, naming the file, the line and the element, and
// the placement keeps its default: the entity stands at the origin, unturned, as a player or a
// body needs a place to be made at all.
TEST_F(SceneLoaderTest, APlacementWithNumbersThatAreNotFiniteKeepsTheDefaultPlacement) {
    ASSERT_TRUE(load("<scene>\n"
                     "<obj><name>far</name><transform>0 0 -1 0 1 0 1 0 0 1e39 0 0</transform></obj>\n"
                     "<obj><name>odd</name><transform>1 0 0 0 1 0 0 0 1 0 nan 0</transform></obj>\n"
                     "<obj><name>huge</name><transform>1 0 0 0 1 0 0 0 1 -inf 0 0</transform>\n"
                     "<transform>1 0 0 0 1 0 0 0 1 3e38 2 1</transform></obj>\n"
                     "</scene>"));
    for (const char* name : {"far", "odd", "huge"}) {
        SCOPED_TRACE(name);
        TransformComponent* placed = transformOf(entities.findEntityByName(name));
        ASSERT_NE(placed, nullptr);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(placed->local->m[row][column], row == column ? 1.0f : 0.0f) << row << " " << column;
        EXPECT_EQ(*placed->local, placed->initial) << "respawn comes back to the default placement too";
    }
    // The good placement after a refused one is read as ever: a second transform of the entity.
    EXPECT_EQ(entities.getComponentsOfEntity(entities.findEntityByName("huge"))->size(), 2u);
    std::istringstream in(messages);
    std::vector<std::string> refusals;
    for (std::string line; std::getline(in, line);)
        if (line.find("not finite") != std::string::npos) refusals.push_back(line);
    EXPECT_EQ(refusals, (std::vector<std::string>{
                            "test.xml:2: Level element <transform>: \"0 0 -1 0 1 0 1 0 0 1e39 0 0\" holds a number "
                            "that is not finite; the element keeps its default",
                            "test.xml:3: Level element <transform>: \"1 0 0 0 1 0 0 0 1 0 nan 0\" holds a number "
                            "that is not finite; the element keeps its default",
                            "test.xml:4: Level element <transform>: \"1 0 0 0 1 0 0 0 1 -inf 0 0\" holds a number "
                            "that is not finite; the element keeps its default"}))
        << messages;
}

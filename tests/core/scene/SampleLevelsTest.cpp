// The three levels shipped with the game load through the level reader with every mesh and
// texture found: their players, their named pieces, and bounds that fit their meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include <sstream>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/scene/TSceneManager.h"
#include "core/sound/SoundSystem.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/TextureManager.h"

namespace {

struct NamedPiece {
    const char* name;
    size_t materials;
};

struct SampleLevel {
    const char* level;
    btVector3 playerPosition;
    std::vector<NamedPiece> pieces;
};

class LevelLoading : public GraphicsTestDevice {
protected:
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        EntityManager::getInstance().destroyAllEntities();
        // The levels' sounds start the sound system; what it reports then is not the level's.
        setenv("ALSOFT_DRIVERS", "null", 1);
        testing::internal::CaptureStderr();
        SoundSystem::getInstance();
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        EntityManager::getInstance().destroyAllEntities();
        GraphicsTestDevice::TearDown();
    }
};

// Names the level in test output.
void PrintTo(const SampleLevel& sample, std::ostream* out) { *out << sample.level; }

class SampleLevels : public LevelLoading, public testing::WithParamInterface<SampleLevel> {};

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

size_t occurrences(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

// The smallest box around the mesh's vertex positions (the first three floats of each vertex).
void vertexBox(const CMesh& mesh, float lo[3], float hi[3]) {
    const MeshHeader& header = mesh.getHeader();
    for (int k = 0; k < 3; ++k) lo[k] = 1e30f, hi[k] = -1e30f;
    for (uint32_t i = 0; i < header.vertexCount; ++i) {
        float p[3];
        std::memcpy(p, mesh.getVertexData() + size_t(i) * header.stride, sizeof p);
        for (int k = 0; k < 3; ++k) lo[k] = std::fmin(lo[k], p[k]), hi[k] = std::fmax(hi[k], p[k]);
    }
}

}  // namespace

TEST_P(SampleLevels, LoadWithEveryMeshAndTextureFound) {
    const SampleLevel& sample = GetParam();
    std::string path = std::string("data/scenes/") + sample.level + ".xml";
    EntityManager& entities = EntityManager::getInstance();

    testing::internal::CaptureStderr();
    bool ok = TSceneManager::getInstance()->xmlParseFile(path);
    std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok) << TSceneManager::getInstance()->lastError;
    EXPECT_EQ(messages, "");

    // One entity per object of the file, one per moon, a blob light under each character, a light
    // for each of the 16 fireflies of a swarm, the light of each lantern its guards carry, and
    // the five the player's set-up makes: the aim light, the hand's shadows, the two companions
    // and the shadows around the player.
    const std::string text = fileText(path);
    size_t count = 0, lanterns = 0;
    for (int id = 0; id < EntityManager::idLimit; ++id) count += entities.getEntityById(id) != nullptr;
    for (auto [entity, animation] : entities.getComponents<AnimationComponent>()) lanterns += animation->getLantern() != nullptr;
    EXPECT_EQ(count, occurrences(text, "<obj>") + occurrences(text, "<moon ") + occurrences(text, "shape=\"CHARACTER\"") +
                         16 * occurrences(text, "<particles>fireflies<") + lanterns + 5);
    EXPECT_EQ(occurrences(text, "<moon "), 1u) << "every level has its moon";
    EXPECT_EQ(occurrences(text, "<fog "), 1u) << "and its fog";

    Entity* player = entities.findEntityByName("player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->tag, "PLAYER");
    TransformComponent* placed = entities.getComponent<TransformComponent>(player);
    ASSERT_NE(placed, nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_EQ((*placed->getPosition())[k], sample.playerPosition[k]) << "axis " << k;

    for (const NamedPiece& piece : sample.pieces) {
        Entity* entity = entities.findEntityByName(piece.name);
        ASSERT_NE(entity, nullptr) << piece.name;
        ModelComponent* model = entities.getComponent<ModelComponent>(entity);
        ASSERT_NE(model, nullptr) << piece.name;
        EXPECT_EQ(model->getMaterials().size(), piece.materials) << piece.name;
    }

    // Every model: a mesh, one material per group with its textures, bounds that fit the mesh.
    const std::set<std::string> techniques = {"tech_basic", "tech_mix", "tech_lightmap", "tech_mix_lightmap"};
    auto models = entities.getComponents<ModelComponent>();
    ASSERT_FALSE(models.empty());
    for (auto [entity, model] : models) {
        SCOPED_TRACE(entity->name);
        EXPECT_NE(entities.getComponent<TransformComponent>(entity), nullptr);
        CMesh* mesh = model->getMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(model->getMaterials().size(), mesh->getGroups().size());
        // The player's companions, drawn forward, are the automaton's and not the level's.
        if (entity->tag == "SNAKE") continue;
        // A character's mesh is in its skeleton's frame; the level gives its bounds upright.
        const bool character = model->getCharacter() != nullptr;
        for (const Material* material : model->getMaterials()) {
            EXPECT_NE(material->diffuse, nullptr);
            EXPECT_EQ(material->currentDiffuse, material->diffuse);
            // The goddess's bird form has the look of the crow the player summons.
            const bool raven = model->getMesh() == MeshCache::getInstance().find("raven");
            if (character)
                EXPECT_EQ(material->technique, raven ? "tech_crow" : "tech_skin");
            else
                EXPECT_TRUE(techniques.count(material->technique)) << material->technique;
            if (material->technique == "tech_mix" || material->technique == "tech_mix_lightmap") {
                EXPECT_NE(material->diffuse2, nullptr);
                EXPECT_NE(material->mask, nullptr);
            }
            // The moon's light baked into the ground.
            if (material->technique == "tech_lightmap" || material->technique == "tech_mix_lightmap") {
                EXPECT_NE(material->lightmap, nullptr);
            }
        }
        if (character) continue;
        float lo[3], hi[3];
        vertexBox(*mesh, lo, hi);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(mesh->boundsCentre[k] - mesh->boundsHalfExtents[k], lo[k], 1e-3f) << "axis " << k;
            EXPECT_NEAR(mesh->boundsCentre[k] + mesh->boundsHalfExtents[k], hi[k], 1e-3f) << "axis " << k;
        }
    }

    // The player stands on the level's ground.
    CMesh* ground = MeshCache::getInstance().find(std::string(sample.level) + "\\suelo");
    ASSERT_NE(ground, nullptr);
    for (int k : {0, 2})
        EXPECT_LT(std::fabs(sample.playerPosition[k] - ground->boundsCentre[k]), ground->boundsHalfExtents[k]);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SampleLevels,
    testing::Values(SampleLevel{"cementerio",
                                btVector3(0, 1, 16),
                                {{"verja", 1}, {"door", 1}, {"panteon", 3}, {"assets002_", 3}, {"farol_01", 3},
                                 {"lapida_01", 1}, {"cruz_01", 1}, {"tumba_01", 1}, {"hiedra_01", 1}, {"suelo", 1},
                                 {"volume_light022", 1}, {"volume_light023", 1}, {"goddess_crow", 1}}},
                    SampleLevel{"aldea",
                                btVector3(0, 1, 32),
                                {{"puerta_patio", 1}, {"door", 1}, {"casa_01", 3}, {"casa_03", 3}, {"pozo", 2},
                                 {"valla_paso", 1}, {"muro_patio_01", 1}, {"suelo", 1}, {"farol_01", 3}}},
                    SampleLevel{"patio",
                                btVector3(0, 1, 15),
                                {{"puerta_salida", 1}, {"door", 1}, {"fuente", 1}, {"agua_fuente", 1},
                                 {"columna_01", 1}, {"viga_o1", 1}, {"toldo_01", 1}, {"limite", 1}, {"suelo", 1},
                                 {"brasero_01", 2}}}),
    [](const testing::TestParamInfo<SampleLevel>& info) { return std::string(info.param.level); });

TEST_F(LevelLoading, SamplePiecesCarryTheirFlagsLowDetailAndStartState) {
    EntityManager& entities = EntityManager::getInstance();
    auto model = [&](const char* name) { return entities.getComponent<ModelComponent>(entities.findEntityByName(name)); };
    TSceneManager& loader = *TSceneManager::getInstance();

    ASSERT_TRUE(loader.xmlParseFile("data/scenes/cementerio.xml"));
    EXPECT_EQ(model("lapida_01")->getLowDetailMesh(), MeshCache::getInstance().find("cementerio\\low_lapida"));
    EXPECT_NE(model("lapida_01")->getLowDetailMesh(), nullptr);
    EXPECT_EQ(model("cruz_01")->getLowDetailMesh(), nullptr);
    EXPECT_TRUE(model("hiedra_01")->hasFlag("no_cull"));
    // The lanterns the goddess puts out show their glass through the texture "farol_d", with the
    // put-out glass behind it.
    for (const char* lantern : {"assets002_", "farol_01"}) {
        ASSERT_EQ(model(lantern)->getMaterials().size(), 3u) << lantern;
        EXPECT_EQ(model(lantern)->getMaterials()[1]->diffuse, TextureManager::getInstance().getTexture("farol_d")) << lantern;
        EXPECT_EQ(model(lantern)->getMaterials()[2]->diffuse, TextureManager::getInstance().getTexture("farol_apagado_d"))
            << lantern;
    }
    entities.destroyAllEntities();
    MeshCache::getInstance().clear();

    ASSERT_TRUE(loader.xmlParseFile("data/scenes/aldea.xml"));
    EXPECT_NE(model("casa_01")->getLowDetailMesh(), nullptr);
    EXPECT_FALSE(entities.findEntityByName("valla_paso")->active);
    EXPECT_TRUE(entities.findEntityByName("door")->active);
    entities.destroyAllEntities();
    MeshCache::getInstance().clear();

    ASSERT_TRUE(loader.xmlParseFile("data/scenes/patio.xml"));
    EXPECT_TRUE(model("agua_fuente")->hasFlag("forward"));
    EXPECT_FALSE(model("agua_fuente")->hasFlag("additive"));
    EXPECT_FALSE(model("limite")->enabled);
    EXPECT_TRUE(model("toldo_01")->hasFlag("no_cull"));
}

TEST_F(LevelLoading, TheCemeterysTorchesGoOutAsTheGoddessPutsThemOut) {
    EntityManager& entities = EntityManager::getInstance();
    ASSERT_TRUE(TSceneManager::getInstance()->xmlParseFile("data/scenes/cementerio.xml"));
    auto named = [&](const char* name) { return entities.findEntityByName(name); };
    auto positionOf = [&](const char* name) { return *entities.getComponent<TransformComponent>(named(name))->getPosition(); };
    struct Torch {
        const char* light;
        const char* fireA;
        const char* fireB;
        const char* volume;
    };
    const Torch torches[] = {{"point light025", "fire_008", "fire_014", "volume_light022"},
                             {"point light026", "fire_007", "fire_013", "volume_light023"}};
    SoundSystem& sound = SoundSystem::getInstance();
    std::vector<ModelComponent*> lanterns;
    for (const Torch& torch : torches) {
        SCOPED_TRACE(torch.light);
        for (const char* name : {torch.light, torch.fireA, torch.fireB, torch.volume}) ASSERT_NE(named(name), nullptr) << name;
        LightComponent* light = entities.getComponent<LightComponent>(named(torch.light));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->type, LightComponent::Point);
        EXPECT_GT(light->getRadius(), 0.0f);
        for (const char* fire : {torch.fireA, torch.fireB}) {
            ASSERT_NE(entities.getComponent<ParticleEffectComponent>(named(fire)), nullptr) << fire;
            // Light, fires and glow stand together at one torch.
            const btVector3 gap = positionOf(fire) - positionOf(torch.light);
            EXPECT_LT(std::hypot(gap.x(), gap.z()), 0.01f) << fire;
            EXPECT_LT(std::fabs(gap.y()), 1.0f) << fire;
        }
        const btVector3 gap = positionOf(torch.volume) - positionOf(torch.light);
        EXPECT_LT(std::hypot(gap.x(), gap.z()), 0.01f);
        // Each torch burns in a lantern.
        int lanternsHere = 0;
        for (auto [entity, model] : entities.getComponents<ModelComponent>()) {
            const btVector3 foot = *entities.getComponent<TransformComponent>(entity)->getPosition();
            if (model->getMesh() != MeshCache::getInstance().find("cementerio\\farol") ||
                std::hypot(foot.x() - positionOf(torch.light).x(), foot.z() - positionOf(torch.light).z()) > 0.01f)
                continue;
            ++lanternsHere;
            lanterns.push_back(model);
        }
        EXPECT_EQ(lanternsHere, 1);
        EXPECT_TRUE(entities.getComponent<ModelComponent>(named(torch.volume))->hasFlag("forward"));
        // Fire A carries the torch's crackle, filed under its entity's id; fire B is silent.
        EXPECT_NE(sound.findSoundInstance(std::to_string(named(torch.fireA)->id)), nullptr);
        EXPECT_EQ(sound.findSoundInstance(std::to_string(named(torch.fireB)->id)), nullptr);
    }

    std::vector<LightComponent*> lights;
    std::vector<ParticleEffectComponent*> fires;
    std::vector<std::string> crackles;
    // The fades run at 1 unit a second: the longest takes as many seconds as the largest start.
    float longestFade = 0.0f;
    for (const Torch& torch : torches) {
        lights.push_back(entities.getComponent<LightComponent>(named(torch.light)));
        longestFade = std::max({longestFade, lights.back()->radius, lights.back()->intensity});
        for (const char* fire : {torch.fireA, torch.fireB}) fires.push_back(entities.getComponent<ParticleEffectComponent>(named(fire)));
        crackles.push_back(std::to_string(named(torch.fireA)->id));
        LightManager::getInstance().putOutTorch(torch.light, torch.fireA, torch.fireB, torch.volume, 1.0f);
    }
    for (const Torch& torch : torches) EXPECT_EQ(named(torch.volume), nullptr) << torch.volume;
    for (ParticleEffectComponent* fire : fires) EXPECT_FALSE(fire->emitting);
    for (const std::string& crackle : crackles) EXPECT_EQ(sound.findSoundInstance(crackle)->targetVolume, 0.0f);
    for (int i = 0; i < int(std::ceil(longestFade * 60.0f)) + 10; ++i) LightManager::getInstance().updateLights(1.0f / 60.0f);
    for (LightComponent* light : lights) {
        EXPECT_EQ(light->intensity, 0.0f);
        EXPECT_EQ(light->radius, 0.0f);
    }
    // The lanterns' lit glass goes with them: the put-out glass takes the glass's group.
    ASSERT_EQ(lanterns.size(), 2u);
    for (ModelComponent* model : lanterns) {
        model->removeMaterialByTexture("farol_d");
        ASSERT_EQ(model->getMaterials().size(), 2u);
        EXPECT_NE(model->getMaterials()[0]->diffuse, TextureManager::getInstance().getTexture("farol_d"));
        EXPECT_EQ(model->getMaterials()[1]->diffuse, TextureManager::getInstance().getTexture("farol_apagado_d"));
    }
    // Neither torch's lantern keeps a glow of its own once its flame is out.
    for (ModelComponent* model : lanterns)
        for (const Material* material : model->getMaterials()) EXPECT_EQ(material->emissive, nullptr);
}

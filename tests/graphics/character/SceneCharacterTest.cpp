// A level's "character" text: the entity gets the animated character, and its model draws it
// with the converted body mesh for bounds.
#include <gtest/gtest.h>

#include <sstream>

#include "core/scene/TSceneManager.h"
#include "graphics/character/CCoreModel.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterEntityFixture.h"
#include "graphics/mesh/MeshCache.h"

TEST_F(CharacterEntities, ALevelsCharacterTextAnimatesTheEntityAndItsModelDrawsIt) {
    copySampleCharacter("xu");
    std::istringstream level(
        "<scene subFile='cementerio'><obj><name>guard</name><type>ENEMY</type>"
        "<transform>1 0 0 0 1 0 0 0 1 4 0.9 -2</transform>"
        "<model><character>xu</character><aabb>-0.4 -0.9 -0.4 0.4 0.9 0.4</aabb></model></obj>"
        "<obj><name>loose</name><character>xu</character></obj></scene>");
    ASSERT_TRUE(TSceneManager::getInstance()->xmlParseStream(level, "level.xml"));

    EntityManager& entities = EntityManager::getInstance();
    Entity* guard = entities.findEntityByName("guard");
    ASSERT_NE(guard, nullptr);
    auto* animation = entities.getComponent<AnimationComponent>(guard);
    auto* model = entities.getComponent<ModelComponent>(guard);
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(animation->getModelName(), "xu");
    EXPECT_EQ(animation->getLookAt().bones.size(), 4u) << "the tag came before the character";
    EXPECT_EQ(model->getCharacter(), animation->getCharacter());
    ASSERT_NE(model->getMesh(), nullptr);
    EXPECT_EQ(model->getMesh(), MeshCache::getInstance().find("xu"));
    EXPECT_EQ(model->getMesh(), animation->getCoreModel()->getMeshes().back()) << "the converted body";
    EXPECT_FLOAT_EQ(model->getMesh()->boundsHalfExtents.y, 0.9f);

    // The skeleton stands at the entity's feet: half the model's height below its position.
    animation->blendCycle("idle", 1.0f, 0.0f);
    AnimationSystem::getInstance().update(1.0f / 60.0f);
    EXPECT_NEAR(animation->getCharacter()->getMixer()->getRootTranslation().y, 0.0f, 1e-5f);
    EXPECT_NEAR(animation->getCharacter()->getMixer()->getRootTranslation().x, 4.0f, 1e-5f);

    // Outside a model the entity is animated all the same, with nothing to draw it.
    Entity* loose = entities.findEntityByName("loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_NE(entities.getComponent<AnimationComponent>(loose), nullptr);
    EXPECT_EQ(entities.getComponent<ModelComponent>(loose), nullptr);
}

// Tutorial signs fading in and out over a second of game time, the billboards advanced on the
// same update, and signs whose entities went away.
#include <gtest/gtest.h>

#include "core/entity/EntityManager.h"
#include "core/script/FadeManager.h"
#include "graphics/render/BillboardComponent.h"
#include "graphics/render/ModelComponent.h"

namespace {

constexpr float step = 1.0f / 60.0f;

class FadeManagerTest : public testing::Test {
protected:
    void SetUp() override {
        entities.destroyAllEntities();
        fades.clear();
    }
    void TearDown() override {
        fades.clear();
        entities.destroyAllEntities();
    }

    // A sign entity with a model at the given alpha, registered as the level loader does.
    ModelComponent* sign(float alpha) {
        Entity* entity = entities.createEntity();
        entity->tag = "TUTORIAL";
        auto* model = new ModelComponent(entity);
        model->tint.w = alpha;
        entities.addComponent(model, entity);
        fades.addSign(entity);
        return model;
    }
    // Updates until the condition holds (at most 200); returns how many it took.
    template <class Condition>
    int updatesUntil(Condition done) {
        for (int n = 1; n <= 200; ++n) {
            fades.update(step);
            if (done()) return n;
        }
        return -1;
    }

    EntityManager& entities = EntityManager::getInstance();
    FadeManager& fades = FadeManager::getInstance();
};

}  // namespace

TEST_F(FadeManagerTest, ASignFadesInAndOutOverSixtySteps) {
    ModelComponent* model = sign(0.0f);
    Entity* entity = model->owner;

    fades.fade(entity, true);
    int in = updatesUntil([&] { return model->tint.w >= 1.0f; });
    EXPECT_GE(in, 59);
    EXPECT_LE(in, 61);
    for (int i = 0; i < 30; ++i) fades.update(step);
    EXPECT_EQ(model->tint.w, 1.0f);  // held at full, never past it
    EXPECT_TRUE(entity->active);

    fades.fade(entity, false);
    int out = updatesUntil([&] { return !entity->active; });
    EXPECT_GE(out, 59);
    EXPECT_LE(out, 61);
    // The alpha stays where it fell, just below zero, while the sign is hidden.
    EXPECT_LT(model->tint.w, 0.0f);
    EXPECT_GT(model->tint.w, -step);
    float hidden = model->tint.w;
    for (int i = 0; i < 30; ++i) fades.update(step);
    EXPECT_EQ(model->tint.w, hidden);
    EXPECT_FALSE(entity->active);

    // Fading in again wakes the sign up where it was.
    fades.fade(entity, true);
    EXPECT_TRUE(entity->active);
    fades.update(step);
    EXPECT_NEAR(model->tint.w, hidden + step, 1e-6f);
}

TEST_F(FadeManagerTest, RegisteringKeepsAnEntryAndOnlyFadeWakesASign) {
    ModelComponent* model = sign(0.0f);
    Entity* entity = model->owner;
    // A sign registered at load fades out at once and hides itself.
    fades.update(step);
    EXPECT_FALSE(entity->active);
    EXPECT_FALSE(fades.signs.at(entity->id));

    fades.fade(entity, true);
    fades.addSign(entity);  // a second registration keeps the fade in
    EXPECT_TRUE(fades.signs.at(entity->id));
    EXPECT_EQ(fades.signs.size(), 1u);

    // An entity switched off by other means is not touched until it is faded again.
    for (int i = 0; i < 10; ++i) fades.update(step);
    float alpha = model->tint.w;
    entity->active = false;
    for (int i = 0; i < 10; ++i) fades.update(step);
    EXPECT_EQ(model->tint.w, alpha);

    // Null does nothing; an entity without a model is registered but never faded.
    fades.fade(nullptr, true);
    Entity* bare = entities.createEntity();
    bare->active = false;
    fades.fade(bare, true);
    EXPECT_TRUE(bare->active);
    fades.update(step);
    EXPECT_TRUE(bare->active);
    EXPECT_EQ(fades.signs.size(), 2u);

    fades.clear();
    EXPECT_TRUE(fades.signs.empty());
}

TEST_F(FadeManagerTest, ASignDestroyedBetweenTwoUpdatesIsForgottenAndItsIdNeverTakenForIt) {
    // Past the id limit every new entity takes the lowest free id, so the next entity made
    // after a sign goes gets the sign's id (and most likely its memory).
    while (entities.nextEntityId() < EntityManager::idLimit - 1) {}
    ModelComponent* kept = sign(0.5f);
    ModelComponent* doomed = sign(0.5f);
    fades.fade(kept->owner, true);
    fades.fade(doomed->owner, true);
    int doomedId = doomed->owner->id;
    fades.update(step);

    entities.destroyEntity(doomed->owner, false);
    EXPECT_EQ(fades.signs.count(doomedId), 0u);  // forgotten as it went
    Entity* newcomer = entities.createEntity();
    ASSERT_EQ(newcomer->id, doomedId);
    auto* newModel = new ModelComponent(newcomer);
    newModel->tint.w = 0.25f;
    entities.addComponent(newModel, newcomer);

    for (int i = 0; i < 5; ++i) fades.update(step);
    EXPECT_EQ(newModel->tint.w, 0.25f);
    EXPECT_TRUE(newcomer->active);
    EXPECT_NEAR(kept->tint.w, 0.5f + 6 * step, 1e-5f);

    // Destroying every entity, as a level's unload does, leaves no sign behind.
    entities.destroyAllEntities();
    EXPECT_TRUE(fades.signs.empty());
}

TEST_F(FadeManagerTest, EachUpdateAdvancesTheBillboards) {
    Entity* entity = entities.createEntity();
    auto* model = new ModelComponent(entity);
    model->tint.w = 0.0f;
    entities.addComponent(model, entity);
    auto* billboard = new BillboardComponent(entity, nullptr, model);
    billboard->targetAlpha = 1.0f;
    billboard->alphaRate = 2.0f;
    entities.addComponent(billboard, entity);

    for (int i = 0; i < 15; ++i) fades.update(step);
    EXPECT_NEAR(model->tint.w, 0.5f, 1e-5f);
    EXPECT_TRUE(fades.signs.empty());  // a billboard is no sign
}

// Root motion: an action's root-motion track moves the entity, sample by sample, in the entity's
// own axes, while the skeleton stays over the entity; overlapping and consecutive root-moving
// actions each move it by their own track.
#include <gtest/gtest.h>

#include <cal3d/bone.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <sstream>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "graphics/character/CCoreModel.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/character/CharacterTestData.h"

namespace {

// One update spans exactly one track sample, so the travel expected per update is the track's
// length divided by 30.
constexpr float step = 1.0f / 30.0f;

// The XML of a track that travels `ahead` along +z and `side` along +x over one second.
std::string trackText(float ahead, float side) {
    // Thirty-one points enclose thirty intervals of 1/30 s, which makes one second. With `ahead` 2
    // the last point has y -2 in the file and is read back as z 2.
    std::ostringstream xml;
    xml << "<animation>";
    // Stored upright-z: the game's (x, y, z) is the file's (x, -z, y).
    for (int i = 0; i <= 30; ++i) xml << "<at x='" << side * i / 30.0f << "' y='" << -ahead * i / 30.0f << "'/>";
    xml << "</animation>";
    return xml.str();
}

// Each test gets its own core, entity and character. The character holds a pointer to the core,
// which as a member outlives it.
class RootMotion : public ::testing::Test {
protected:
    void SetUp() override {
        // "Up" and "Ahead" hang one unit from "Root" along y and z, so their offsets from it show
        // how the root is turned wherever it stands.
        core.setCoreSkeleton(makeSkeleton({{"Root", -1, {0, 0, 0}}, {"Up", 0, {0, 1, 0}}, {"Ahead", 0, {0, 0, 1}}}).get());
        // "kill" carries its root 2 units ahead and "kill2" 1 unit aside, each over a second;
        // "idle" moves nothing.
        addAnimation("kill", {0, 0, 2}, trackText(2, 0));
        addAnimation("kill2", {1, 0, 0}, trackText(0, 1));
        addAnimation("idle", {0, 0, 0}, "");
        entity = EntityManager::getInstance().createEntity();
        Matrix identity;
        matrixIdentity(&identity);
        transform = new TransformComponent(entity, identity);
        EntityManager::getInstance().addComponent(transform, entity);
        character = new CharacterInstance(&core, entity);
    }
    void TearDown() override {
        // The character was made with the entity, so it goes first. The entity is left to the
        // manager and is not deleted here.
        delete character;
        EntityManager::getInstance().destroyAllEntities();
    }

    void addAnimation(const std::string& name, CalVector travel, const std::string& track) {
        // The root bone's own keys make the same journey as the track. Unless that travel is taken
        // off the skeleton, the body would move twice as far as the entity.
        int id = core.addCoreAnimation(makeAnimation(1.0f, {{0, {{0, {0, 0, 0}, CalQuaternion()}, {1, travel, CalQuaternion()}}}},
                                                     name).get());
        core.animationIds[name] = id;
        if (!track.empty()) {
            std::istringstream stream(track);
            // A failed assertion here returns from this helper only; SetUp goes on with the next
            // animation.
            ASSERT_TRUE(core.readRootTrackStream(stream, name + ".xml", name));
        }
    }
    // No fades, full weight and not held at the end, so the action leaves the mixer once its
    // second is over. The tests use this to tell when it has finished.
    void play(const std::string& name) { character->getMixer()->executeAction(core.animationIds[name], 0, 0, 1, false); }
    // The entity's world position (x, y, z; w 0).
    btVector3 position() {
        const btVector3& p = *transform->getPosition();
        // Comparing two btVector3 also compares w, so the copy drops whatever the transform keeps
        // there.
        return btVector3(p.x(), p.y(), p.z());
    }
    CalVector bone(const char* name) {
        int id = core.getCoreSkeleton()->getCoreBoneId(name);
        return character->getModel()->getSkeleton()->getBone(id)->getTranslationAbsolute();
    }

    CCoreModel core{"my_core_skel"};
    Entity* entity = nullptr;
    TransformComponent* transform = nullptr;
    CharacterInstance* character = nullptr;
};

}  // namespace

TEST_F(RootMotion, TheEntityFollowsTheTrackOneUpdateBehindAndTheBodyStaysOverIt) {
    play("kill");
    character->update(step, false);
    EXPECT_EQ(position().length(), 0.0f) << "the first update only records the motion";
    for (int update = 2; update <= 16; ++update) {
        character->update(step, false);
        // The entity lags one sample: after update 16 it has travelled 15 samples, 2 * 15 / 30 =
        // 1.
        EXPECT_NEAR(position().z(), 2.0f * float(update - 1) / 30.0f, 1e-4f) << "after update " << update;
        EXPECT_NEAR(bone("Root").z, position().z(), 1e-4f) << "the track's travel is taken off the skeleton";
    }
    // With the 16 updates above this makes 36, or 1.2 seconds, enough for the one-second action to
    // end.
    for (int update = 0; update < 20; ++update) character->update(step, false);
    EXPECT_FALSE(character->getMixer()->actionOn(core.animationIds["kill"]));
    // One sample is 2 / 30 = 0.067, so the tolerance lets at most the last one go missing.
    EXPECT_NEAR(position().z(), 2.0f, 0.07f) << "the whole track, up to its last recorded sample";
    EXPECT_NEAR(position().x(), 0.0f, 1e-5f);
    btVector3 rest = position();
    for (int update = 0; update < 10; ++update) character->update(step, false);
    EXPECT_EQ(position(), rest) << "no root-moving action: no motion";
}

TEST_F(RootMotion, ConsecutiveAndOverlappingActionsEachMoveByTheirOwnTrack) {
    for (bool overlapping : {false, true}) {
        // The same character serves both rounds. The 80 updates, about 2.7 seconds, outlast two
        // one-second actions played in turn, so nothing of the first round is still playing here.
        transform->setPosition(btVector3(0, 0, 0));
        play("kill");
        if (overlapping) play("kill2");
        bool secondStarted = overlapping;
        btVector3 previous = position();
        for (int update = 0; update < 80; ++update) {
            character->update(step, false);
            // The second action starts only once the first has left the mixer. This is where a
            // position taken from the wrong track would throw the entity back or make it jump.
            if (!secondStarted && !character->getMixer()->actionOn(core.animationIds["kill"])) {
                play("kill2");
                secondStarted = true;
            }
            EXPECT_GE(position().z(), previous.z() - 1e-5f) << "never thrown back, update " << update;
            EXPECT_GE(position().x(), previous.x() - 1e-5f) << "never thrown back, update " << update;
            // The faster track moves 2 / 30 per update, so more than that in one update would mean
            // a jump.
            EXPECT_LE(position().z() - previous.z(), 2.0f / 30.0f + 1e-4f) << "no jump, update " << update;
            previous = position();
        }
        EXPECT_NEAR(position().z(), 2.0f, 0.07f) << (overlapping ? "overlapping" : "one after the other");
        // "kill2" travels half as far, so its single sample of 1 / 30 = 0.033 needs a smaller
        // tolerance than the z check.
        EXPECT_NEAR(position().x(), 1.0f, 0.04f) << (overlapping ? "overlapping" : "one after the other");
    }
}

TEST_F(RootMotion, MotionIsInTheEntitysOwnAxesAndTheSkeletonTurnsWithIt) {
    // A quarter turn about y. The expected direction is read from the transform, so the test does
    // not assume which way the turn goes.
    transform->rotateY(1.5707963f);
    btVector3 facing;
    transform->getFrontFlipX(facing);
    // An update of no time places the skeleton by the entity's transform without advancing
    // anything.
    character->update(0.0f, false);
    CalVector ahead = bone("Ahead") - bone("Root");
    EXPECT_NEAR(ahead.x, facing.x(), 1e-4f);
    EXPECT_NEAR(ahead.z, facing.z(), 1e-4f);
    EXPECT_NEAR((bone("Up") - bone("Root")).y, 1.0f, 1e-4f);

    play("kill");
    for (int update = 0; update < 40; ++update) character->update(step, false);
    btVector3 travelled = position();
    // The track itself runs only along z, so travel along the facing shows that each sample is
    // turned by the entity's rotation before it is added.
    EXPECT_NEAR(travelled.x(), 2.0f * facing.x(), 0.07f);
    EXPECT_NEAR(travelled.z(), 2.0f * facing.z(), 0.07f);
    EXPECT_GT(std::fabs(facing.x()), 0.99f) << "the turn really moved the facing off z";
}

TEST_F(RootMotion, SyncingAppliesThePendingMotionAndPlacesTheRoot) {
    play("kill");
    character->update(step, false);
    // A deliberately wrong place for the root, so the checks below pass only if the sync writes it
    // anew.
    character->getMixer()->setRootTransform(CalVector(5, 5, 5), CalQuaternion());
    character->syncRootTransform();
    // The single update recorded one sample without moving the entity, and the sync adds it: 2 /
    // 30 = 0.067.
    EXPECT_NEAR(position().z(), 2.0f / 30.0f, 1e-4f) << "syncing applies the pending motion";
    EXPECT_NEAR(character->getMixer()->getRootTranslation().z, position().z(), 1e-5f) << "and places the root";
    EXPECT_EQ(character->getMixer()->getRootTranslation().x, 0.0f);
}

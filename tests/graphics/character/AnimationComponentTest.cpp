// AnimationComponent: playing the characters by animation name, frames at 30 a second, turns,
// the kill bookkeeping, the set-up by tag and the lantern.
#include <gtest/gtest.h>

#include <cal3d/model.h>

#include "graphics/character/CCoreModel.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterEntityFixture.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/character/CharacterInstance.h"

namespace {

// Counts what the mixer's action list holds, fading and held actions included, so a test that
// wants a clean count must fade everything out and update once first. The cast to int lets the
// result be compared with plain integer literals.
int actionsOf(AnimationComponent* animation) {
    return int(animation->getCharacter()->getMixer()->getAnimationActionList().size());
}

}  // namespace

// Plays each action in steps of a sixtieth of a second and asks after each step whether the wanted
// frames are showing. Frames run at 30 a second, so one frame lasts about two updates and steps
// this small cannot jump over it. Frame 400 of "reborn", for example, comes at 400 / 30 = 13.3 s,
// after about 800 updates.
TEST_F(CharacterEntities, GameplayFramesAreReachedWhileTheirActionsPlay) {
    AnimationComponent* player = makeCharacter("shadow", "PLAYER");
    AnimationComponent* guard = makeCharacter("xu", "ENEMY");
    const struct {
        AnimationComponent* who;
        const char* animation;
        std::vector<int> frames;
    } cases[] = {
        {player, "reborn", {400}},       {player, "decoy", {15}},  {player, "summon", {25}},
        {player, "stop_teleport", {0, 20}}, {player, "recharge", {62, 112}}, {guard, "unsheathe", {56, 63}},
        {guard, "sheathe", {134}},       {guard, "panic_up", {90}},
    };
    for (const auto& c : cases) {
        // An action that is not playing reports time 0, which counts as frame 0. A yes for frame 0
        // therefore means nothing by itself, and a caller has to ask isActionOn as well.
        EXPECT_TRUE(c.who->isActionAtFrame(c.animation, 0)) << "nothing plays: time 0, frame 0";
        ASSERT_TRUE(c.who->executeAction(c.animation, 0.5f, 0.5f, 1.0f, false));
        // One counter for each wanted frame, in the same order as c.frames, since an action such
        // as "recharge" has two of them.
        std::vector<int> updatesAt(c.frames.size(), 0);
        // The limit of 2000 updates is about 33 s of play. It keeps the test from hanging if an
        // action never ends, and the check after the loop then reports it.
        for (int update = 0; c.who->isActionOn(c.animation) && update < 2000; ++update) {
            c.who->updateAnimation(1.0f / 60.0f, false);
            // The test for isActionOn comes before the frame test because the last update may have
            // ended the action. Its time would then read 0 and be counted for frame 0, which
            // "stop_teleport" lists.
            for (size_t f = 0; f < c.frames.size(); ++f)
                if (c.who->isActionOn(c.animation) && c.who->isActionAtFrame(c.animation, c.frames[f])) ++updatesAt[f];
        }
        // At least one hit is asked for, not an exact number, because a frame of 1/30 s can be
        // seen by more than one update of 1/60 s.
        for (size_t f = 0; f < c.frames.size(); ++f)
            EXPECT_GE(updatesAt[f], 1) << c.animation << " frame " << c.frames[f] << " is reached while it plays";
        EXPECT_FALSE(c.who->isActionOn(c.animation)) << c.animation << " ends";
    }
}

TEST_F(CharacterEntities, TimesDurationsAndNamesTheCharacterLacks) {
    AnimationComponent* player = makeCharacter("shadow", "PLAYER");
    EXPECT_FLOAT_EQ(player->getAnimationDuration("summon"), 1.5f);
    // Frame 400 of "reborn" is a gameplay frame, so the animation has to last longer than 400 / 30
    // s or that frame could never be reached.
    EXPECT_GT(player->getAnimationDuration("reborn"), 400.0f / 30.0f);
    EXPECT_EQ(player->getActionTime("summon"), 0.0f);
    player->executeAction("summon", 0, 0, 1, false);
    player->updateAnimation(0.25f, false);
    EXPECT_FLOAT_EQ(player->getActionTime("summon"), 0.25f);
    // 0.25 s at 30 frames a second is 7.5, and the fraction is dropped, so frame 7 is showing.
    EXPECT_TRUE(player->isActionAtFrame("summon", 7));

    // A name the player lacks stands for its first animation, "reborn".
    EXPECT_TRUE(player->executeAction("no_such_animation", 0, 0, 1, false));
    EXPECT_TRUE(player->isActionOn("reborn"));
    // Asking for the unknown name leaves an entry for it in animationIds. Finding a name in that
    // map is therefore no proof that the character really has the animation.
    EXPECT_EQ(player->getCoreModel()->animationIds.count("no_such_animation"), 1u);

    // The return value tells whether the action was taken out at once. With a fade it stays in the
    // mixer for now, so the answer is false although the call has worked.
    EXPECT_FALSE(player->removeAction("summon", 0.5f)) << "fading answers false";
    EXPECT_TRUE(player->removeAction("reborn", 0.0f));
    EXPECT_FALSE(player->isActionOn("reborn"));
    // "summon" is still in the list here. Its fade of length zero takes effect in the update that
    // follows, so the count is read only after that update.
    EXPECT_TRUE(player->fadeOutAllActions(0.0f));
    player->updateAnimation(0.01f, false);
    EXPECT_EQ(actionsOf(player), 0);
}

// Follows a locked action through its stages: not started, still moving, held on the last frame,
// released. releaseAction answers true only in the held stage, so a caller may ask again and again
// until it does.
TEST_F(CharacterEntities, ALockedActionIsReleasedOnlyOnceHeldOnItsLastFrame) {
    AnimationComponent* player = makeCharacter("shadow", "PLAYER");
    EXPECT_FALSE(player->releaseAction("vision")) << "none plays";
    player->executeAction("vision", 0.5f, 0.5f, 1.0f, true);
    run(player, 0.5f);
    EXPECT_FALSE(player->releaseAction("vision")) << "still playing";
    // With the first half second this makes 1.5 s of play, enough for "vision" to have reached its
    // last frame and be held there.
    run(player, 1.0f);
    EXPECT_TRUE(player->releaseAction("vision"));
    EXPECT_TRUE(player->isActionOn("vision")) << "ends at the next update";
    // The release only marks the action to end. It leaves the mixer during this update, whatever
    // the length of the step.
    player->updateAnimation(1.0f / 60.0f, false);
    EXPECT_FALSE(player->isActionOn("vision"));
}

// The sign of the angle, in radians, picks the side: negative is left, positive is right. The size
// picks the action: about 3 gives a half turn, about 1.6 a quarter turn. Angles such as 1.0 and
// 2.5 fit neither and start nothing.
TEST_F(CharacterEntities, TurnsPlayTheActionOfTheirSideAndSize) {
    AnimationComponent* guard = makeCharacter("xu", "ENEMY");
    const std::pair<float, const char*> cases[] = {
        {-3.0f, "turn_around_left"}, {3.2f, "turn_around_right"}, {1.7f, "turn_right"},
        {-1.6f, "turn_left"},        {1.0f, nullptr},             {2.5f, nullptr},
    };
    for (auto [angle, expected] : cases) {
        // Both lines are needed to start each case from an empty list. The fade of length zero is
        // carried out by the update, and without it the previous turn would still be counted.
        guard->fadeOutAllActions(0.0f);
        guard->updateAnimation(0.01f, false);
        guard->playTurn(angle);
        EXPECT_EQ(actionsOf(guard), expected ? 1 : 0) << angle;
        if (expected) {
            EXPECT_TRUE(guard->isActionOn(expected)) << angle;
        }
    }

    AnimationComponent* player = makeCharacter("shadow", "PLAYER");
    player->playTurnAroundWithLegs(-3.1f);
    // The second call comes while both actions are still playing and must not stack another pair
    // on top of them, or the count would be 4.
    player->playTurnAroundWithLegs(-3.1f);
    EXPECT_EQ(actionsOf(player), 2) << "each of the two once";
    EXPECT_TRUE(player->isActionOn("turn_around_left") && player->isActionOn("turn_around_left_legs"));
    // 1.5 is a quarter turn, which this method ignores. The two actions counted are the ones
    // already running.
    player->playTurnAroundWithLegs(1.5f);
    EXPECT_EQ(actionsOf(player), 2) << "only half turns";
}

// Builds the kill lists from camera traits, then checks how a kind of kill is chosen, how kills of
// one kind alternate by use count, and where the killer is placed. The use counts carry over from
// one call to the next, so the names expected further down depend on the order of the calls above
// them.
TEST_F(CharacterEntities, KillsOfOneKindTakeTurnsAndTheKillerStandsByItsCamera) {
    AnimationComponent* player = makeCharacter("shadow", "PLAYER");
    // The entries are out of name order on purpose, to show that the lists get sorted.
    // "kill_panic" sets several flags at once, to show that an entry is filed under one kind only.
    std::vector<KillCameraTraits> cameras = {
        {"kill_shadow2", 1, 0, 0, 0, btVector3(0, 0, 0)}, {"kill2", 0, 0, 0, 0, btVector3(0, 0, 0)},
        {"kill_shadow", 1, 0, 0, 0, btVector3(0.5f, 0, -1.0f)}, {"kill", 0, 0, 0, 0, btVector3(0, 0, 0)},
        {"kill_air", 0, 1, 0, 0, btVector3(0, 0, 0)}, {"kill_panic", 1, 0, 1, 1, btVector3(0, 0, 0)},
    };
    player->buildKillLists(cameras);
    ASSERT_EQ(player->killList(KillShadow).size(), 2u);
    // "kill_shadow2" came first in the input, yet index 0 holds "kill_shadow". "kill_panic" has
    // the shadow flag too but is not in this list, which is why its size is 2.
    EXPECT_EQ(player->killList(KillShadow)[0].name, "kill_shadow") << "in name order";
    EXPECT_EQ(player->killList(KillPanic).size(), 1u) << "panic goes first among the flags";
    EXPECT_EQ(player->killList(KillBlend).size(), 0u);

    std::vector<std::string> chosen;
    // Each choice takes the least used entry and raises its count. The counts go from 0, 0 to 1,
    // 0, then 1, 1, and the tie on the third round goes back to the first entry.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(player->chooseKillOfKind(0, true, true), KillShadow);
        chosen.push_back(player->getKillName());
    }
    EXPECT_EQ(chosen, (std::vector<std::string>{"kill_shadow", "kill_shadow2", "kill_shadow"}));
    // Kind 0 becomes a shadow kill only when both flags are true. With either one false it is a
    // plain kill, as this call and the one with the flags swapped show.
    EXPECT_EQ(player->chooseKillOfKind(0, true, false), KillPlain) << "a lit victim";
    EXPECT_EQ(player->getKillName(), "kill");
    EXPECT_EQ(player->chooseKillOfKind(0, false, true), KillPlain);
    // "kill" was used by the plain choice just before, so "kill2" now has the lower count.
    EXPECT_EQ(player->getKillName(), "kill2");
    EXPECT_EQ(player->chooseKillOfKind(4, false, false), KillPanic);
    EXPECT_EQ(player->getKillName(), "kill_panic");
    // Kind 2 stays an air kill even with both shadow flags true, since those flags turned only
    // kind 0 into a shadow kill.
    EXPECT_EQ(player->chooseKillOfKind(2, true, true), KillAir);
    EXPECT_EQ(player->getKillName(), "kill_air");
    // No blend camera: the plain kills stand in.
    EXPECT_EQ(player->chooseKillOfKind(3, false, false), KillBlend);
    // The answer is still KillBlend although the name comes from the plain list. "kill" and
    // "kill2" have been used once each, so the tie goes to the first.
    EXPECT_EQ(player->getKillName(), "kill");

    std::vector<KillEntry> ties = {{"a", 2}, {"b", 1}, {"c", 1}};
    // "b" and "c" tie at 1 and the earlier one wins, giving index 1. The pick itself raises the
    // count of "b" from 1 to 2, so the caller must not add to it again.
    EXPECT_EQ(AnimationComponent::pickLeastUsedKill(ties), 1);
    EXPECT_EQ(ties[1].useCount, 2);
    std::vector<KillEntry> none;
    // An empty list gives -1, which must be checked before it is used as an index.
    EXPECT_EQ(AnimationComponent::pickLeastUsedKill(none), -1);
    // Built at construction from the kill cameras of "data/kill_cameras.xml".
    AnimationComponent* guard = makeCharacter("xu", "ENEMY");
    EXPECT_EQ(guard->killList(KillPlain).size(), 3u);
    ASSERT_EQ(guard->killList(KillShadow).size(), 2u);
    EXPECT_EQ(guard->killList(KillShadow)[1].name, "kill_shadow2");
    EXPECT_EQ(guard->killList(KillAir).size(), 1u);
    EXPECT_EQ(guard->killList(KillBlend).size(), 1u);
    EXPECT_EQ(guard->killList(KillPanic).size(), 1u);
    EXPECT_TRUE(makeCharacter("raven", "CROW")->killList(KillPlain).empty()) << "the crow kills nobody";
    // Building again replaces the earlier lists, here with empty ones. The kind is still chosen
    // from the flags, and "kill" is the name used when there is no entry to pick.
    guard->buildKillLists({});
    EXPECT_EQ(guard->chooseKillOfKind(0, true, true), KillShadow) << "without any kill camera";
    EXPECT_EQ(guard->getKillName(), "kill");

    // The killer takes the victim's placement, then steps by the camera's offset in its own axes.
    AnimationComponent* victim = makeCharacter("xu", "ENEMY");
    // A quarter turn about y makes the victim's axes differ from the world's. Without it, an
    // offset added in world axes would pass the test as well.
    transformOf(victim)->rotateY(1.5707963f);
    transformOf(victim)->setPosition(btVector3(3, 0, 4));
    player->alignForKill("kill_shadow", transformOf(victim));
    btVector3 expected(3, 0, 4);
    const float(*m)[4] = transformOf(victim)->local->m;
    // The offset of "kill_shadow" is (0.5, 0, -1), so each coordinate takes half of column 0 and
    // subtracts column 2 of the victim's matrix.
    for (int i = 0; i < 3; ++i) expected[i] += m[i][0] * 0.5f - m[i][2] * 1.0f;
    btVector3 at = *transformOf(player)->getPosition();
    EXPECT_NEAR(at.x(), expected.x(), 1e-5f);
    EXPECT_NEAR(at.z(), expected.z(), 1e-5f);
    // An offset left unturned would move x by only 0.5. After the quarter turn the part of length
    // 1 falls along x, so x moves by about 1.
    EXPECT_GT(std::fabs(at.x() - 3.0f), 0.9f) << "the offset was turned with the victim";
    // A name without a kill camera has no offset to apply, so the killer ends up exactly where the
    // victim is. The value read is the x of the position, 3.
    player->alignForKill("no_camera", transformOf(victim));
    EXPECT_EQ(*transformOf(player)->local->m[3], 3.0f) << "only the placement copied";
}

// One component class serves every kind of character, and the tag, the model and the entity's name
// decide what is set up: the look-at bones and their weights, the arm, the first cycle and the
// voice variant.
TEST_F(CharacterEntities, SetUpDependsOnTheTag) {
    AnimationComponent* guard = makeCharacter("xu", "ENEMY");
    ASSERT_EQ(guard->getLookAt().bones.size(), 4u);
    EXPECT_FLOAT_EQ(guard->getLookAt().bones[0].weight, 0.05f);
    EXPECT_FLOAT_EQ(guard->getLookAt().bones[3].weight, 1.0f);
    EXPECT_TRUE(guard->getCharacter()->getMixer()->getAnimationCycle().empty());
    EXPECT_FALSE(guard->getArm().isReady());

    AnimationComponent* player = makeCharacter("shadow", "PLAYER");
    ASSERT_EQ(player->getLookAt().bones.size(), 4u);
    // The player has as many look-at bones as the guard but its own weights, so the two sets must
    // be tuned separately.
    EXPECT_FLOAT_EQ(player->getLookAt().bones[1].weight, 0.025f);
    EXPECT_TRUE(player->getArm().isReady());

    AnimationComponent* crow = makeCharacter("raven", "CROW");
    EXPECT_TRUE(crow->getLookAt().bones.empty());
    EXPECT_TRUE(crow->getCharacter()->getMixer()->getAnimationCycle().empty());
    // The door and the prop share model and tag. Only the third argument differs, and it alone
    // decides whether a cycle starts.
    AnimationComponent* door = makeCharacter("animesh_door", "ANIMATED", "door");
    EXPECT_TRUE(door->getCharacter()->getMixer()->getAnimationCycle().empty()) << "the door waits to be opened";
    AnimationComponent* prop = makeCharacter("animesh_door", "ANIMATED", "gate");
    EXPECT_EQ(prop->getCharacter()->getMixer()->getAnimationCycle().size(), 1u) << "a prop plays its cycle";

    EXPECT_EQ(guard->getVoiceVariant(), "1");
    // The voice follows the model, not the tag: all three guards are "ENEMY", but only the one
    // with the shield gets "2".
    EXPECT_EQ(makeCharacter("xu_shield", "ENEMY")->getVoiceVariant(), "2");
    EXPECT_EQ(makeCharacter("xu_farolillo", "ENEMY")->getVoiceVariant(), "1");
}

// Fills the mixer with two cycles and an action, resets, and expects a single "idle" cycle to be
// left. The lists are read after a further update, once the mixer has carried the changes out.
TEST_F(CharacterEntities, ResetClearsEverythingAndStartsTheIdle) {
    AnimationComponent* player = makeCharacter("shadow", "PLAYER");
    player->blendCycle("walk", 1.0f, 0.0f);
    player->blendCycle("aimming", 1.0f, 0.0f);
    player->executeAction("kill", 0, 0, 1, false);
    player->updateAnimation(0.1f, false);
    player->reset();
    player->updateAnimation(0.1f, false);
    CMixer* mixer = player->getCharacter()->getMixer();
    EXPECT_TRUE(mixer->getAnimationActionList().empty());
    ASSERT_EQ(mixer->getAnimationCycle().size(), 1u);
    EXPECT_EQ(mixer->getAnimationCycle().front()->getCoreAnimation()->getName(), "idle");

    // This clears the cycles without starting "idle" again, unlike reset, so the character is left
    // with no cycle at all.
    EXPECT_TRUE(player->clearAllCycles(0.0f));
    player->updateAnimation(0.1f, false);
    EXPECT_TRUE(mixer->getAnimationCycle().empty());
}

TEST_F(CharacterEntities, ResetShutsADoorAndStartsAPropsCycle) {
    AnimationComponent* door = makeCharacter("animesh_door", "ANIMATED", "door");
    AnimationComponent* prop = makeCharacter("animesh_door", "ANIMATED", "gate");
    for (AnimationComponent* character : {door, prop}) {
        // The last argument locks the action, so "open" would be held on its last frame for good.
        // Only the reset can take it away here.
        character->executeAction("open", 0, 0, 1, true);
        character->updateAnimation(1.0f, false);
        character->reset();
        character->updateAnimation(0.1f, false);
        EXPECT_TRUE(character->getCharacter()->getMixer()->getAnimationActionList().empty()) << character->owner->name;
    }
    EXPECT_TRUE(door->getCharacter()->getMixer()->getAnimationCycle().empty()) << "the door stands shut";
    EXPECT_EQ(prop->getCharacter()->getMixer()->getAnimationCycle().size(), 1u) << "a prop plays its cycle";
}

// While disabled, a plain update does nothing. With the second argument true the skeleton is posed
// at the current place, but the action's time stays where it was.
TEST_F(CharacterEntities, ADisabledComponentHoldsItsTimeAndPosesOnlyWhenAsked) {
    AnimationComponent* player = makeCharacter("shadow", "PLAYER");
    player->executeAction("summon", 0, 0, 1, false);
    player->updateAnimation(0.5f, false);
    player->enabled = false;
    player->updateAnimation(0.5f, false);
    EXPECT_FLOAT_EQ(player->getActionTime("summon"), 0.5f);
    // Moving the entity gives the forced pose something to show: the root bone can only be near z
    // = 7 if the skeleton was placed again after the component was disabled.
    transformOf(player)->setPosition(btVector3(0, 0, 7));
    player->updateAnimation(0.5f, true);
    EXPECT_FLOAT_EQ(player->getActionTime("summon"), 0.5f) << "posed without advancing";
    CalModel* model = player->getCharacter()->getModel();
    // The margin of 0.2 leaves room for the animation's own small shift of the root bone away from
    // the entity.
    EXPECT_NEAR(model->getSkeleton()->getBone(0)->getTranslationAbsolute().z, 7.0f, 0.2f) << "the pose followed";
}

// The lantern is an entity of its own with its own transform and light. The test moves only the
// guard and reads the lantern's place with no update in between, so the lantern has to follow
// through its transform.
TEST_F(CharacterEntities, TheLanternRidesOneUnitAboveItsGuard) {
    AnimationComponent* guard = makeCharacter("xu_farolillo", "ENEMY");
    Entity* lantern = guard->getLantern();
    ASSERT_NE(lantern, nullptr);
    EXPECT_EQ(lantern->name, "light_farolillo");
    EXPECT_EQ(lantern->tag, "LIGHT");
    auto* light = EntityManager::getInstance().getComponent<TransformComponent>(lantern);
    ASSERT_NE(light, nullptr);
    transformOf(guard)->setPosition(btVector3(2, 0, -5));
    btVector3 at = *light->getPosition();
    EXPECT_NEAR(at.x(), 2.0f, 1e-5f);
    EXPECT_NEAR(at.y(), 1.0f, 1e-5f);
    EXPECT_NEAR(at.z(), -5.0f, 1e-5f);
    // Its warm point light is on and lights what stands within 2.5 of it, wherever the guard goes.
    auto* lamp = EntityManager::getInstance().getComponent<LightComponent>(lantern);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->type, 3);
    EXPECT_TRUE(lamp->enabled);
    EXPECT_EQ(lamp->colour, Vector4(255, 164, 98, 255));
    EXPECT_EQ(lamp->intensity, 1.0f);
    EXPECT_EQ(lamp->getRadius(), 2.5f);
    LightManager& lights = LightManager::getInstance();
    // The lantern is at (2, 1, -5). The first point is 2 away and inside the radius of 2.5, the
    // second is 3 away and outside it.
    EXPECT_TRUE(lights.isLitByPointLight(btVector3(2, 1, -3), 0.0f));
    EXPECT_FALSE(lights.isLitByPointLight(btVector3(2, 1, -2), 0.0f));
    EXPECT_EQ(makeCharacter("xu", "ENEMY")->getLantern(), nullptr);
    // Destroying the guard has to take the lantern along. Otherwise its light would stay in the
    // manager's list and go on lighting a place where nobody stands.
    EntityManager::getInstance().destroyEntity(guard->owner, true);
    EXPECT_TRUE(lights.pointLights.empty()) << "the lantern's light goes with its guard";
}

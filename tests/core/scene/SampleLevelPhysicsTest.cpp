// The three levels shipped with the game, loaded with their physics, triggers, signs and
// sounds: solid scenery, a player that stands on the ground, the story's triggers and signs
// under the names the scripts use, the fires heard where they burn, the walk through the
// cemetery that starts the story's sequences one after the other, and levels that a player
// cannot leave, on foot or from the roofs and walls a teleport reaches.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/physics/RigidbodyComponent.h"
#include "core/scene/SampleLevelPhysics.h"
#include "core/scene/TSceneManager.h"
#include "core/script/FadeManager.h"
#include "core/script/LuaManager.h"
#include "core/script/TriggerComponent.h"
#include "core/script/TriggerSystem.h"
#include "core/sound/SoundSystem.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"
#include "support/SteppedMixClock.h"
#include "support/TapCapture.h"
#include "support/WalkableGround.h"

namespace {

struct LevelContents {
    const char* level;
    // Models that are not solid: flat or hanging pieces, water, a fence not yet put up, the
    // door's wings (its gate's body keeps the opening shut).
    std::set<std::string> passable;
    std::vector<const char*> triggers;
    std::vector<const char*> signs;
    // Entities with a looping sound, and its file.
    std::vector<std::pair<const char*, const char*>> sounds;
};

void PrintTo(const LevelContents& contents, std::ostream* out) { *out << contents.level; }

// A few of the places found, and how many there were.
std::string placesOf(const std::vector<btVector3>& places) {
    std::ostringstream text;
    text << places.size() << " places, such as";
    for (size_t i = 0; i < places.size() && i < 8; ++i) text << " (" << places[i].x() << ", " << places[i].z() << ")";
    return text.str();
}

class SampleLevelContents : public SampleLevelPhysics, public testing::WithParamInterface<LevelContents> {};

// The ground a player walks to, on a grid of half a metre keyed by the steps from the start.
using GridKey = std::pair<int, int>;
using GroundGrid = std::map<GridKey, GroundCell>;
constexpr float groundCell = 0.5f;

GroundGrid groundAround(btCollisionWorld& world, const btConvexShape& body, const btVector3& start) {
    world.updateAabbs();
    GroundGrid ground;
    for (const GroundCell& place : walkableGroundFrom(world, body, start, 0.95f, groundCell, 100.0f))
        ground[{int(std::lround((place.x - start.x()) / groundCell)), int(std::lround((place.z - start.z()) / groundCell))}] =
            place;
    return ground;
}

// The ground reached from the start, step by step to the next cell, without setting foot on a
// place where `stops` holds.
std::set<GridKey> reachedWithout(const GroundGrid& ground, const std::function<bool(const GroundCell&)>& stops) {
    std::set<GridKey> reached{{0, 0}};
    std::vector<GridKey> open{{0, 0}};
    while (!open.empty()) {
        const auto [i, j] = open.back();
        open.pop_back();
        for (const GridKey& next : {GridKey{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}}) {
            auto place = ground.find(next);
            if (place == ground.end() || !place->second.onGround || reached.count(next)) continue;
            if (stops(place->second)) continue;
            reached.insert(next);
            open.push_back(next);
        }
    }
    return reached;
}

}  // namespace

TEST_P(SampleLevelContents, SolidSceneryAPlayerOnTheGroundTriggersSignsAndSounds) {
    const LevelContents& contents = GetParam();
    setenv("ALSOFT_DRIVERS", "null", 1);
    load(contents.level);

    // Every model but the passable ones is solid, and so is the ground under the player.
    for (auto [entity, model] : entities.getComponents<ModelComponent>()) {
        SCOPED_TRACE(entity->name);
        // The player's companions are the automaton's, not the level's, and hidden.
        if (entity->tag == "SNAKE") continue;
        bool solid = entities.getComponent<RigidbodyComponent>(entity) ||
                     entities.getComponent<CharacterControllerComponent>(entity);
        bool sign = entity->tag == "TUTORIAL";
        EXPECT_EQ(solid, !sign && !contents.passable.count(entity->name));
    }
    btRigidBody* ground = entities.getComponent<RigidbodyComponent>(named("suelo"))->body;
    EXPECT_EQ(ground->getBroadphaseHandle()->m_collisionFilterGroup, PhysicsSystem::visibleGeometryGroup);
    EXPECT_NE(SoundSystem::getInstance().footstepSounds.count(ground), 0u);

    // The player is a character the World knows, and comes to rest on the ground where it
    // was put: it neither falls through nor rises.
    ASSERT_EQ(World::getInstance()->player, named("player"));
    btKinematicCharacterController* controller = playerController();
    ASSERT_NE(controller, nullptr);
    btVector3 start = playerPosition();
    for (int i = 0; i < 300; ++i) physics.getWorld()->stepSimulation(step, 1, step);
    btVector3 rest = playerPosition();
    for (int i = 0; i < 100; ++i) physics.getWorld()->stepSimulation(step, 1, step);
    EXPECT_TRUE(controller->onGround());
    EXPECT_NEAR(rest.y(), 0.9f, 0.05f);
    EXPECT_NEAR(playerPosition().y(), rest.y(), 1e-3f);
    EXPECT_NEAR(rest.x(), start.x(), 1e-3f);
    EXPECT_NEAR(rest.z(), start.z(), 1e-3f);
    // Every character is drawn with its feet half its model's height below its position: at
    // rest on the ground its feet touch the ground, neither sunk nor floating.
    for (auto [entity, character] : entities.getComponents<CharacterControllerComponent>()) {
        SCOPED_TRACE(entity->name);
        ModelComponent* model = entities.getComponent<ModelComponent>(entity);
        ASSERT_TRUE(model && model->getMesh() && model->getCharacter());
        const btVector3 at = *entities.getComponent<TransformComponent>(entity)->getPosition();
        EXPECT_TRUE(character->controller->onGround());
        EXPECT_NEAR(at.y() - model->getMesh()->boundsHalfExtents.y, 0.0f, 0.03f);
    }

    // The story's triggers, each calling its function of the start-up scripts once; but the
    // cemetery's past the hidden body, at every entry, for the kill at the guard's post brings
    // the player inside it before the hints it takes down come up.
    LuaManager* lua = LuaManager::getInstance();
    for (const char* name : contents.triggers) {
        SCOPED_TRACE(name);
        TriggerComponent* trigger = entities.getComponent<TriggerComponent>(named(name));
        ASSERT_NE(trigger, nullptr);
        EXPECT_GT(trigger->radiusSquared, 4.0f);
        if (std::string(contents.level) == "cementerio" && std::string(name) == "trigger006")
            EXPECT_EQ(trigger->kind, TriggerComponent::OnEnter) << "fires at every entry";
        else
            EXPECT_TRUE(trigger->kind == TriggerComponent::OnFirstEnter || trigger->kind == TriggerComponent::OnFirstExit)
                << "fires once";
        EXPECT_EQ(trigger->command, std::string(name) + "()");
        EXPECT_TRUE(lua->runString(("assert(type(" + std::string(name) + ") == 'function')").c_str()));
    }
    EXPECT_EQ(entities.getComponents<TriggerComponent>().size(), contents.triggers.size());

    // The tutorial signs under the names the scripts ask for, for keyboard and controller.
    FadeManager& fades = FadeManager::getInstance();
    EXPECT_EQ(fades.signs.size(), 2 * contents.signs.size());
    for (const char* sign : contents.signs)
        for (const char* control : {"_k", "_c"}) {
            std::string name = std::string(sign) + control;
            SCOPED_TRACE(name);
            Entity* entity = named(name);
            ASSERT_NE(entity, nullptr);
            EXPECT_EQ(fades.signs.count(entity->id), 1u);
            EXPECT_EQ(entities.getComponent<ModelComponent>(entity)->tint.w, 0.0f);
        }

    // The looping sounds, each under its entity's id.
    for (auto [name, file] : contents.sounds) {
        SCOPED_TRACE(name);
        SoundInstance* record = SoundSystem::getInstance().findSoundInstance(std::to_string(named(name)->id));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->file, file);
        EXPECT_NE(record->sound, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SampleLevelContents,
    testing::Values(
        LevelContents{"cementerio",
                      {"hiedra_01", "hiedra_02", "volume_light022", "volume_light023", "goddess_crow", "door"},
                      {"trigger001", "trigger002", "trigger003", "trigger004", "trigger005", "trigger006"},
                      {"t001", "t002", "t003", "t004", "t005", "t006", "t007"},
                      {{"fire_008", "data/sfx/antorcha.wav"},
                       {"fire_007", "data/sfx/antorcha.wav"},
                       {"brasero_01", "data/sfx/antorcha.wav"},
                       {"brasero_02", "data/sfx/antorcha.wav"}}},
        LevelContents{"aldea",
                      {"valla_paso", "door"},
                      {"trigger010", "trigger011", "trigger012", "trigger013"},
                      {"t007", "t013"},
                      {{"pozo", "data/sfx/water.ogg"},
                       {"grillos_01", "data/sfx/grillos.wav"},
                       {"grillos_02", "data/sfx/grillos.wav"},
                       {"fuego_farol_01", "data/sfx/antorcha.wav"}}},
        LevelContents{"patio",
                      {"agua_fuente", "toldo_01", "toldo_02", "door"},
                      {"trigger020"},
                      {},
                      {{"fuente", "data/sfx/water.ogg"},
                       {"grillos_01", "data/sfx/grillos.wav"},
                       {"grillos_02", "data/sfx/grillos.wav"},
                       {"fuego_brasero_01", "data/sfx/antorcha.wav"}}}),
    [](const testing::TestParamInfo<LevelContents>& info) { return std::string(info.param.level); });

TEST_F(SampleLevelPhysics, WalkingThroughTheCemeteryStartsTheStoryInOrder) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    load("cementerio");
    LuaManager* lua = LuaManager::getInstance();
    // The sequences themselves are another part of the game; here they are only recorded.
    ASSERT_TRUE(lua->runString("started = '' function startSequence(kind) started = started .. kind .. ' ' end"));
    auto started = [&](const char* expected) {
        return lua->runString(("assert(started == '" + std::string(expected) + "', started)").c_str());
    };
    TriggerSystem::getInstance().elapsed = 0;
    // The birth comes at the first check, where the player stands.
    update(60);
    EXPECT_TRUE(started("1 ")) << lua->lastError;

    // On down the walk to the gate, three units a second; the gate stops the player.
    FadeManager& fades = FadeManager::getInstance();
    lua->runString("lh:enableTutorial('t006') lh:enableTutorial('t007')");
    playerController()->setWalkDirection(btVector3(0, 0, -0.05f));
    update(60 * 17);
    EXPECT_TRUE(started("1 2 3 4 5 ")) << lua->lastError;
    EXPECT_NEAR(playerPosition().z(), -29.0f, 0.15f);
    EXPECT_NEAR(playerPosition().x(), 0.0f, 0.01f);
    // Past the hidden body the hints of the kill go.
    EXPECT_FALSE(fades.signs.at(named("t006_k")->id));
    EXPECT_FALSE(fades.signs.at(named("t007_k")->id));
    // Every trigger fired once and went at the check after, but the one past the hidden body,
    // which stays for the next entry.
    ASSERT_EQ(entities.getComponents<TriggerComponent>().size(), 1u);
    EXPECT_EQ((*entities.getComponents<TriggerComponent>().begin()).first, named("trigger006"));
    EXPECT_EQ(named("trigger001"), nullptr);
}

// The goddess comes before every later lesson, whichever way the player walks from its birth:
// over all the ground a player walks to, the ways that keep out of the trigger of her coming
// lead into no later trigger of the story (each place tried with the level's own triggers, the
// player standing there).
TEST_F(SampleLevelPhysics, EveryWayFromTheBirthToALaterLessonPassesTheGoddesssComing) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    load("cementerio");
    // What the triggers start is only recorded here.
    ASSERT_TRUE(LuaManager::getInstance()->runString("function startSequence(kind) end"));
    TriggerComponent* goddess = nullptr;
    std::vector<std::pair<std::string, TriggerComponent*>> later;
    for (auto [entity, trigger] : entities.getComponents<TriggerComponent>()) {
        if (entity->name == "trigger002") goddess = trigger;
        else if (entity->name != "trigger001") later.push_back({entity->name, trigger});
    }
    ASSERT_NE(goddess, nullptr);
    ASSERT_EQ(later.size(), 4u);
    btKinematicCharacterController* controller = playerController();
    const btVector3 birth = playerPosition();
    // The trigger's own check with the player standing at the place.
    auto inside = [&](TriggerComponent* trigger, float x, float z) {
        controller->warp(btVector3(x, birth.y(), z));
        trigger->inside = false;
        trigger->update(step);
        return trigger->inside;
    };
    ASSERT_FALSE(inside(goddess, birth.x(), birth.z())) << "the player is born outside it";

    const auto& body = *static_cast<const btConvexShape*>(controller->getGhostObject()->getCollisionShape());
    const GroundGrid ground = groundAround(*physics.getWorld(), body, birth);
    ASSERT_GT(ground.size(), 1000u);
    // The ground reached from the birth without stepping into her trigger.
    const std::set<GridKey> reached =
        reachedWithout(ground, [&](const GroundCell& place) { return inside(goddess, place.x, place.z); });
    EXPECT_LT(reached.size(), ground.size() / 2) << "her trigger stands across the way from the birth";
    for (const auto& [name, trigger] : later) {
        std::vector<btVector3> round;
        for (const auto& key : reached) {
            const GroundCell& place = ground.at(key);
            if (inside(trigger, place.x, place.z)) round.push_back(btVector3(place.x, 0, place.z));
        }
        EXPECT_TRUE(round.empty()) << name << " is reached round the goddess's coming at " << placesOf(round);
    }
}

// The village's story comes step by step, whichever way the player walks from the level's
// start: the checkpoint with the first camera move, the second camera move, the courtyard's
// door. Over all the ground a player walks to, the ways that keep clear of every trigger of one
// step lead to no trigger of a later step, nor to the door itself; and the second camera move
// starts only north of the square's house, whose rail shows the way on from there (each place
// tried with the level's own triggers, the player standing there).
TEST_F(SampleLevelPhysics, EveryWayThroughTheVillageMeetsItsStoryInOrder) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    load("aldea");
    LuaManager* lua = LuaManager::getInstance();
    // The sequences themselves are another part of the game; here the one a command starts is
    // only recorded.
    ASSERT_TRUE(lua->runString("started = 0 function startSequence(kind) started = kind end"));
    // The story's steps by the sequence their triggers start.
    const int checkpoint = 6, secondMove = 7, door = 8;
    std::map<int, std::vector<std::pair<std::string, TriggerComponent*>>> steps;
    for (auto [entity, trigger] : entities.getComponents<TriggerComponent>()) {
        ASSERT_TRUE(lua->runString(("started = 0 " + trigger->command).c_str())) << lua->lastError;
        int kind = 1;
        while (kind <= 10 && !lua->runString(("assert(started == " + std::to_string(kind) + ")").c_str())) ++kind;
        steps[kind].push_back({entity->name, trigger});
    }
    // A step's command may put the step's other triggers away: all of them are tried below.
    for (auto [entity, trigger] : entities.getComponents<TriggerComponent>()) entity->active = true;
    ASSERT_EQ(steps.size(), 3u);
    for (int kind : {checkpoint, secondMove, door}) ASSERT_FALSE(steps[kind].empty()) << "sequence " << kind;

    btKinematicCharacterController* controller = playerController();
    const btVector3 start = playerPosition();
    // The trigger's own check with the player standing at the place, come from where the trigger
    // has not fired (outside a trigger that fires on entering, inside one that fires on leaving):
    // whether it fires there.
    auto fires = [&](TriggerComponent* trigger, float x, float z) {
        controller->warp(btVector3(x, start.y(), z));
        const bool before = trigger->kind == TriggerComponent::OnExit || trigger->kind == TriggerComponent::OnFirstExit;
        trigger->inside = before;
        trigger->update(step);
        return trigger->inside != before;
    };
    auto stepFires = [&](int kind, const GroundCell& place) {
        for (const auto& [name, trigger] : steps[kind])
            if (fires(trigger, place.x, place.z)) return true;
        return false;
    };
    for (const auto& [name, trigger] : steps[checkpoint])
        EXPECT_FALSE(fires(trigger, start.x(), start.z())) << name << " waits until the player sets off";

    const auto& body = *static_cast<const btConvexShape*>(controller->getGhostObject()->getCollisionShape());
    const GroundGrid ground = groundAround(*physics.getWorld(), body, start);
    ASSERT_GT(ground.size(), 1000u);

    // The door: the places before the courtyard's gate, across its frame's width, within a step
    // of its face.
    const btVector3 gate = *entities.getComponent<TransformComponent>(named("puerta_patio"))->getPosition();
    const Vector3 gateHalf = entities.getComponent<ModelComponent>(named("puerta_patio"))->getMesh()->boundsHalfExtents;
    auto atTheDoor = [&](const GroundCell& place) {
        return std::fabs(place.x - gate.x()) <= gateHalf.x && place.z > gate.z() &&
               place.z - gate.z() <= gateHalf.z + 1.5f;
    };
    // The square's house: its north face.
    btVector3 houseLo, houseHi;
    entities.getComponent<RigidbodyComponent>(named("casa_plaza"))->body->getAabb(houseLo, houseHi);

    std::vector<btVector3> southOfTheHouse;
    for (const auto& [key, place] : ground)
        if (place.onGround && place.z > houseLo.z() && stepFires(secondMove, place))
            southOfTheHouse.push_back(btVector3(place.x, 0, place.z));
    EXPECT_TRUE(southOfTheHouse.empty()) << "the second camera move starts south of the square's house at "
                                         << placesOf(southOfTheHouse);

    for (int kind : {checkpoint, secondMove, door}) {
        SCOPED_TRACE("before sequence " + std::to_string(kind));
        const std::set<GridKey> reached =
            reachedWithout(ground, [&](const GroundCell& place) { return stepFires(kind, place); });
        std::vector<btVector3> doorReached;
        std::map<int, std::vector<btVector3>> laterReached;
        for (const GridKey& key : reached) {
            const GroundCell& place = ground.at(key);
            if (atTheDoor(place)) doorReached.push_back(btVector3(place.x, 0, place.z));
            for (int later = kind + 1; later <= door; ++later)
                if (stepFires(later, place)) laterReached[later].push_back(btVector3(place.x, 0, place.z));
        }
        EXPECT_TRUE(doorReached.empty()) << "the door is reached at " << placesOf(doorReached);
        for (const auto& [later, places] : laterReached)
            EXPECT_TRUE(places.empty()) << "sequence " << later << " starts at " << placesOf(places);
    }
}

namespace {

// A way through the village, walked from the level's start, and the sequences its triggers
// start on it, in order.
struct VillageWay {
    const char* name;
    std::vector<btVector3> route;  // (x, z) points
    const char* started;
};

class SampleLevelVillageWays : public SampleLevelPhysics, public testing::WithParamInterface<VillageWay> {};

void PrintTo(const VillageWay& way, std::ostream* out) { *out << way.name; }

}  // namespace

// Each step of the village's story comes once, whichever of its triggers the player meets first:
// the player walks each way at a walker's pace with the level's trigger checks running.
TEST_P(SampleLevelVillageWays, EachStepOfTheStoryComesOnce) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    load("aldea");
    LuaManager* lua = LuaManager::getInstance();
    ASSERT_TRUE(lua->runString("started = '' function startSequence(kind) started = started .. kind .. ' ' end"));
    btKinematicCharacterController* controller = playerController();
    for (const btVector3& point : GetParam().route) {
        int steps = 0;
        for (btVector3 to = point - playerPosition(); btVector3(to.x(), 0, to.z()).length() > 0.3f;
             to = point - playerPosition()) {
            ASSERT_LT(++steps, 60 * 60) << "the walk to (" << point.x() << ", " << point.z() << ") is blocked at ("
                                        << playerPosition().x() << ", " << playerPosition().z() << ")";
            controller->setWalkDirection(btVector3(to.x(), 0, to.z()).normalized() * 0.05f);
            update(1);
        }
    }
    controller->setWalkDirection(btVector3(0, 0, 0));
    update(60);
    EXPECT_TRUE(lua->runString(("assert(started == '" + std::string(GetParam().started) + "', started)").c_str()))
        << lua->lastError;
}

INSTANTIATE_TEST_SUITE_P(
    Village, SampleLevelVillageWays,
    testing::Values(
        // Up the street's west edge, round the square's house on its west side and up the street
        // past the watcher's post to the door: the street's second move, and not again before
        // the courtyard's wall.
        VillageWay{"UpTheStreetsWestEdge",
                   {{-5.4f, 0, 28}, {-5.4f, 0, 12}, {-5.6f, 0, 2.5f}, {-6, 0, -4}, {-5.3f, 0, -21}, {-1.5f, 0, -34},
                    {-1.5f, 0, -38.6f}},
                   "6 7 8 "},
        // Off east from the start behind the first houses, up the eastern back yards and
        // through the gap at the eastern garden wall's foot, along the wall to the door.
        VillageWay{"RoundByTheEasternBackYards",
                   {{14.8f, 0, 34}, {14.8f, 0, -38.2f}, {1.5f, 0, -38.6f}},
                   "6 7 8 "},
        // The same way to the wall's second move, then short of the door out into the street and
        // back down it among the last houses, and up it again to the door: the move not again on
        // the street.
        VillageWay{"ByTheEasternBackYardsAndBackDownTheStreet",
                   {{14.8f, 0, 34}, {14.8f, 0, -38.2f}, {4.5f, 0, -38.4f}, {3, 0, -33}, {0, 0, -20},
                    {-1.5f, 0, -34}, {-1.5f, 0, -38.6f}},
                   "6 7 8 "},
        // Up the street's middle to the checkpoint, back out and round by the western back yards
        // to the gap at the western garden wall's foot, along the wall to the door.
        VillageWay{"BackOutAndRoundByTheWesternBackYards",
                   {{0, 0, 19}, {0, 0, 34}, {-14.3f, 0, 34}, {-14.3f, 0, -38.2f}, {-1.5f, 0, -38.6f}},
                   "6 7 8 "}),
    [](const testing::TestParamInfo<VillageWay>& info) { return std::string(info.param.name); });

TEST_F(SampleLevelPhysics, TheCemeterysFiresAreHeardWhereTheyBurn) {
    TapCapture capture;
    SteppedMixClock clock;
    load("cementerio");
    SoundSystem& sound = SoundSystem::getInstance();
    // Fixed updates of sound, each after a step of mix; returns where the mix stood before them.
    auto run = [&](int updates) {
        double from = capture.now();
        for (int i = 0; i < updates; ++i) {
            clock.advance(step);
            sound.update(step);
        }
        return from;
    };
    // The lantern by the gate, with the listener beside it facing down the walk (-z).
    btVector3 lantern = *entities.getComponent<TransformComponent>(named("farol_01"))->getPosition();
    auto listenAt = [&](float dx) {
        sound.setListener(lantern + btVector3(dx, 0, 0), btVector3(0, 0, 0), btVector3(0, 0, -1), btVector3(0, 1, 0));
    };
    listenAt(3);
    run(75);  // the fires fade up from silence, a quarter of their level a second
    double fireOnTheLeft = run(24) + 0.05;
    double turning = capture.now();
    listenAt(-3);
    double fireOnTheRight = run(24) + 0.05;
    double end = capture.now();

    float left = capture.level(0, fireOnTheLeft, turning), right = capture.level(1, fireOnTheLeft, turning);
    EXPECT_GT(left, 0.001f);
    EXPECT_GT(left, 2 * right);
    EXPECT_GT(capture.level(1, fireOnTheRight, end), 2 * capture.level(0, fireOnTheRight, end));

    // Far from every fire, in a corner of the walls, they are barely heard (the fires play the
    // same sound in step, so their levels add up).
    sound.setListener(btVector3(-28, 0, -28), btVector3(0, 0, 0), btVector3(0, 0, -1), btVector3(0, 1, 0));
    double far = run(24) + 0.05;
    EXPECT_LT(capture.heard(far, capture.now()), 0.35f * capture.heard(fireOnTheLeft, turning));
}

namespace {

// Where a level ends: the outer faces of its walls, or the edge of its ground where no wall
// stands.
struct LevelOutline {
    const char* level;
    float minX, maxX, minZ, maxZ;
    bool inside(float x, float z) const { return x > minX && x < maxX && z > minZ && z < maxZ; }
};

void PrintTo(const LevelOutline& outline, std::ostream* out) { *out << outline.level; }

class SampleLevelOutline : public SampleLevelPhysics, public testing::WithParamInterface<LevelOutline> {
protected:
    const btConvexShape& playerBody() {
        return *static_cast<const btConvexShape*>(playerController()->getGhostObject()->getCollisionShape());
    }
    // The highest top of the level's visible bodies: what a player may stand on, teleported
    // onto a roof or a wall.
    float highestTop() {
        float top = 0.0f;
        btCollisionObjectArray& objects = physics.getWorld()->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btBroadphaseProxy* entry = objects[i]->getBroadphaseHandle();
            if (!btRigidBody::upcast(objects[i]) || !entry) continue;
            if (entry->m_collisionFilterGroup & (PhysicsSystem::invisibleGeometryGroup | PhysicsSystem::forbiddenGroup))
                continue;
            btVector3 lo, hi;
            objects[i]->getCollisionShape()->getAabb(objects[i]->getWorldTransform(), lo, hi);
            top = std::max(top, hi.y());
        }
        return top;
    }
};

}  // namespace

TEST_P(SampleLevelOutline, APlayerCannotLeaveTheLevel) {
    const LevelOutline& outline = GetParam();
    setenv("ALSOFT_DRIVERS", "null", 1);
    load(outline.level);
    ASSERT_NE(playerController(), nullptr);
    const btConvexShape& body = playerBody();
    btCollisionWorld& world = *physics.getWorld();
    world.updateAabbs();
    const float standing = 0.95f;

    // On foot: every place the player walks to from where it starts is on the ground and inside
    // the level.
    const std::vector<GroundCell> ground = walkableGroundFrom(world, body, playerPosition(), standing, 0.5f, 100.0f);
    ASSERT_GT(ground.size(), 1000u);
    std::vector<btVector3> offTheGround, outside;
    for (const GroundCell& cell : ground) {
        if (!cell.onGround) offTheGround.push_back(btVector3(cell.x, 0, cell.z));
        if (!outline.inside(cell.x, cell.z)) outside.push_back(btVector3(cell.x, 0, cell.z));
    }
    EXPECT_TRUE(offTheGround.empty()) << "the player walks off the ground at " << placesOf(offTheGround);
    EXPECT_TRUE(outside.empty()) << "the player walks out of the level at " << placesOf(outside);

    // From above: all round the level, from the ground to above its highest roof, something
    // stops a player crossing its outline, so one teleported onto a roof or a wall cannot step
    // off it outward either.
    const float top = highestTop() + 1.8f;
    EXPECT_GT(top, 4.0f);
    std::vector<btVector3> gaps;
    const float across = 0.6f;
    auto crossing = [&](float x, float z, float dx, float dz) {
        for (float y = standing; y < top; y += 0.25f) {
            const btVector3 in(x - dx * across, y, z - dz * across), out(x + dx * across, y, z + dz * across);
            // A body that does not fit at either end is stopped there already.
            if (!bodyTouchesTheLevel(world, body, in) && !bodyTouchesTheLevel(world, body, out) &&
                !bodySweepHitsTheLevel(world, body, in, out))
                gaps.push_back(btVector3(x, y, z));
        }
    };
    for (float x = outline.minX + 0.5f; x < outline.maxX; x += 1.0f) {
        crossing(x, outline.minZ, 0, -1);
        crossing(x, outline.maxZ, 0, 1);
    }
    for (float z = outline.minZ + 0.5f; z < outline.maxZ; z += 1.0f) {
        crossing(outline.minX, z, -1, 0);
        crossing(outline.maxX, z, 1, 0);
    }
    std::ostringstream where;
    for (size_t i = 0; i < gaps.size() && i < 8; ++i)
        where << " (" << gaps[i].x() << ", " << gaps[i].y() << ", " << gaps[i].z() << ")";
    EXPECT_TRUE(gaps.empty()) << gaps.size() << " open places in the outline, such as" << where.str();

    // And the player itself, pushed outward from the edge of the ground it walks to, stays on
    // that ground: walking at run speed for two seconds from every few metres of the edge.
    btKinematicCharacterController* controller = playerController();
    std::vector<btVector3> escaped;
    int pushes = 0;
    for (size_t i = 0; i < ground.size(); ++i) {
        const GroundCell& cell = ground[i];
        const float toEdge = std::min({cell.x - outline.minX, outline.maxX - cell.x, cell.z - outline.minZ,
                                       outline.maxZ - cell.z});
        if (!cell.onGround || toEdge > 2.0f || i % 5 != 0) continue;
        btVector3 outward(0, 0, 0);
        if (cell.x - outline.minX == toEdge) outward.setX(-1);
        else if (outline.maxX - cell.x == toEdge) outward.setX(1);
        else if (cell.z - outline.minZ == toEdge) outward.setZ(-1);
        else outward.setZ(1);
        ++pushes;
        controller->warp(btVector3(cell.x, 0.9f, cell.z));
        controller->setWalkDirection(outward * 0.08f);
        for (int n = 0; n < 120; ++n) physics.getWorld()->stepSimulation(step, 1, step);
        const btVector3 at = playerPosition();
        if (!outline.inside(at.x(), at.z()) || at.y() < 0.5f) escaped.push_back(at);
    }
    controller->setWalkDirection(btVector3(0, 0, 0));
    EXPECT_GT(pushes, 20);
    EXPECT_TRUE(escaped.empty()) << "pushed outward, the player left the level at " << placesOf(escaped);
}

INSTANTIATE_TEST_SUITE_P(Levels, SampleLevelOutline,
                         testing::Values(LevelOutline{"cementerio", -30.38f, 30.38f, -30.38f, 30.38f},
                                         LevelOutline{"aldea", -42.0f, 42.0f, -40.48f, 42.0f},
                                         LevelOutline{"patio", -20.48f, 20.48f, -20.48f, 20.48f}),
                         [](const testing::TestParamInfo<LevelOutline>& info) { return std::string(info.param.level); });

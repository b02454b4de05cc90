// The World without a device: level load and unload in their order, requests carried out at the
// next update, the real-time steps with their 2 s rule, respawn, typed characters, what runs
// while the debug camera shows, and the fatal end of a level file that cannot be read.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/script/LuaManager.h"
#include "core/script/TriggerSystem.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/ShadowComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/character/CCoreModel.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/mesh/MeshCache.h"
#include "platform/clock/Clock.h"
#include "platform/window/Window.h"
#include "support/LevelFolder.h"

namespace {

// Simulated seconds given to one update. Real time comes from the fixture's `now` instead, so a
// test can advance either one without the other.
constexpr float step = 1.0f / 60.0f;

// A component that tells what it sees when it is reset or destroyed.
class Probe : public Component {
public:
    static constexpr const char* typeName = "Probe";
    const char* getTypeName() const override { return typeName; }
    explicit Probe(Entity* owner) : Component(owner) {}
    // Runs the callback while the component is being destroyed, so a test can look at the other
    // systems at that very moment. The callback may hold references to a test's locals, so the
    // probe has to go before they do.
    ~Probe() override {
        if (onDestroy) onDestroy();
    }
    // Counts the calls rather than setting a flag, so that a second reset in the same respawn
    // would show.
    void reset() override { ++resets; }
    std::function<void()> onDestroy;
    int resets = 0;
};

// Tells whether a given physics object was freed.
struct FreedWatch : PhysicsSystem::FreedObjectListener {
    // Compared by address only and never dereferenced, so it may go on holding the address of a
    // body that has been freed.
    const btCollisionObject* watched = nullptr;
    std::function<void()> onFreed;
    void onObjectFreed(const btCollisionObject* object) override {
        if (object == watched && onFreed) onFreed();
    }
};

// Each test works in a folder of its own holding the game's data, since the World's renderer
// writes the particle quad where it starts.
class WorldTest : public ::testing::Test {
protected:
    // From here on the program's clock is `now`: time stands still until a test adds milliseconds
    // to it.
    void SetUp() override {
        folder = std::make_unique<LevelFolder>();
        platform::clock::setTimerSource([this] { return now; });
    }
    // The timer source captures this fixture, so it is taken out before the fixture is destroyed.
    void TearDown() override {
        platform::clock::setTimerSource({});
        folder.reset();
    }

    World& world() { return *World::getInstance(); }
    // Loads at once, unlike `requestLevel`, which waits for the next update. The name has to be
    // set first, since `enter` takes no level of its own.
    void enter(const std::string& level) {
        world().levelName = level;
        world().enter();
    }
    // Takes one of the camera system's getters and calls it afresh each time, so after a level
    // change it gives the new level's camera entity, not the one seen earlier.
    Entity* camera(Entity* (CameraSystem::*slot)() const) { return (CameraSystem::getInstance().*slot)(); }
    // Gives null when no entity has the name, which is how the tests tell that a level's entities
    // are gone.
    Entity* named(const std::string& name) { return EntityManager::getInstance().findEntityByName(name); }

    std::unique_ptr<LevelFolder> folder;
    // Milliseconds. The start of 100000 is what a load records as 100.0 seconds in the World's
    // update and render times.
    uint32_t now = 100000;
};

TEST_F(WorldTest, ALoadReadsTheLevelThenMakesItsCamerasStartsTheWindAndFadesIn) {
    enter("cementerio");
    World& w = world();
    EntityManager& entities = EntityManager::getInstance();
    Entity* wall = named("muro_01");
    ASSERT_NE(wall, nullptr);
    EXPECT_NE(entities.getComponent<TransformComponent>(wall), nullptr);

    // The three cameras come after every entity of the level file.
    CameraSystem& cameras = CameraSystem::getInstance();
    Entity* gameplay = camera(&CameraSystem::getGameplayCamera);
    Entity* debug = camera(&CameraSystem::getDebugCamera);
    Entity* rail = camera(&CameraSystem::getRailCamera);
    ASSERT_TRUE(gameplay && debug && rail);
    EXPECT_EQ(cameras.getActiveCamera(), gameplay);
    // Ids rise in the order of creation, so comparing them shows which entity was made first:
    // gameplay camera, debug camera, then rail camera.
    EXPECT_LT(gameplay->id, debug->id);
    EXPECT_LT(debug->id, rail->id);
    // No id below the gameplay camera's is free, so the level's entities were numbered from 0
    // without gaps before any camera was made.
    for (int id = 0; id < gameplay->id; ++id) EXPECT_NE(entities.getEntityById(id), nullptr) << id;
    EXPECT_LT(named("suelo")->id, gameplay->id);
    Camera* view = CameraSystem::getCamera(debug);
    EXPECT_EQ(view->eye, Vector4(0, 20, 30, 0));
    // The camera keeps its field of view in radians: 65 degrees is about 1.134.
    EXPECT_NEAR(view->fov, 65 * 0.017453292f, 1e-6f);
    EXPECT_EQ(view->nearZ, 0.25f);
    EXPECT_EQ(view->farZ, 300.0f);

    SoundInstance* wind = SoundSystem::getInstance().findSoundInstance("wind");
    ASSERT_NE(wind, nullptr);
    EXPECT_FLOAT_EQ(wind->targetVolume, 0.15f);
    // The level's own time starts at 0, while the two real-time marks take the clock's 100
    // seconds, so the first real gap is measured from the load.
    EXPECT_EQ(w.worldTime, 0.0f);
    EXPECT_EQ(w.lastUpdateTime, 100.0);
    EXPECT_EQ(w.lastRenderTime, 100.0);
    // Black at once, then fading in, from the black image rather than the loading screen.
    const ScreenFade& fade = cameras.getFade();
    EXPECT_EQ(fade.fadeAlpha, 255.0f);
    EXPECT_FALSE(fade.fadeToBlack);
    EXPECT_EQ(fade.overlayImage, fade.blackPixel);
    EXPECT_FALSE(cameras.isIntroLocked()) << "no intro sequence runs, so nothing holds the camera";
}

// The intro lock belongs to the intro sequence: it holds the camera from the sequence's start,
// unless debugging is allowed, and no level starts with it held.
TEST_F(WorldTest, TheIntroLockIsHeldOnlyOnceTheIntroAsksForItAndALoadFreesIt) {
    CameraSystem& cameras = CameraSystem::getInstance();
    // Debugging has to be off here, since `lockCameraForIntro` does nothing while it is allowed.
    DebugFlags::getInstance().debugAllowed = false;
    enter("cementerio");
    EXPECT_FALSE(cameras.isIntroLocked());
    world().lockCameraForIntro();
    EXPECT_TRUE(cameras.isIntroLocked());
    // A level change during the intro ends the sequence with the level.
    world().requestLevel("patio");
    // The request alone leaves the lock held. The load inside this update is what frees it, so the
    // check has to come afterwards.
    world().update(step);
    EXPECT_FALSE(cameras.isIntroLocked());

    DebugFlags::getInstance().debugAllowed = true;
    world().lockCameraForIntro();
    EXPECT_FALSE(cameras.isIntroLocked()) << "debugging allowed: no intro lock";
    // The flags are one shared object that this test does not own, so the switch is put back.
    DebugFlags::getInstance().debugAllowed = false;
}

TEST_F(WorldTest, TheCemeterysPlayerAndGuardStartTheLevelIdling) {
    enter("cementerio");
    EntityManager& entities = EntityManager::getInstance();
    const struct {
        const char* entity;
        const char* character;
    } characters[] = {{"player", "shadow"}, {"txu_g001", "xu"}};
    world().update(step);
    for (const auto& expected : characters) {
        SCOPED_TRACE(expected.entity);
        Entity* entity = named(expected.entity);
        ASSERT_NE(entity, nullptr);
        auto* animation = entities.getComponent<AnimationComponent>(entity);
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->getModelName(), expected.character);
        CMixer* mixer = animation->getCharacter()->getMixer();
        ASSERT_NE(mixer, nullptr);
        // The name gives an id and the id gives the animation, both from the character's own core
        // model. The pointer comparison below therefore shows that the mixer plays this very
        // animation, not merely one of the same name.
        CalCoreAnimation* idle =
            animation->getCoreModel()->getCoreAnimation(animation->getCoreModel()->animationId("idle"));
        ASSERT_NE(idle, nullptr);
        // Exactly one cycle means nothing else is blended with the idle, and it makes the call to
        // `front()` below valid.
        ASSERT_EQ(mixer->getAnimationCycle().size(), 1u);
        EXPECT_EQ(mixer->getAnimationCycle().front()->getCoreAnimation(), idle);
    }
}

TEST_F(WorldTest, EachLevelStartsWhatItsNameCallsFor) {
    // Stands in for the script's closing function and counts its calls in a Lua global, which the
    // checks below read.
    LuaManager::getInstance()->runString("closings = 0 function trigger028() closings = closings + 1 end");
    // A failed Lua `assert` makes `runString` return false, so this is true only after exactly one
    // closing call. At zero calls it is false, which the first check relies on.
    auto closings = [] { return LuaManager::getInstance()->runString("assert(closings == 1)"); };
    SoundSystem& sound = SoundSystem::getInstance();
    CameraSystem& cameras = CameraSystem::getInstance();

    DebugFlags::getInstance().debugAllowed = true;
    enter("cementerio");
    EXPECT_FALSE(cameras.isIntroLocked()) << "debugging allowed: no intro lock";
    EXPECT_FALSE(closings()) << "no closing call without the flag";
    EXPECT_EQ(sound.findSoundInstance("aldea"), nullptr);

    world().requestLevel("aldea");
    world().update(step);
    ASSERT_NE(sound.findSoundInstance("aldea"), nullptr);
    EXPECT_FLOAT_EQ(sound.findSoundInstance("aldea")->targetVolume, 0.25f);
    // The courtyard's sound is looked for before that level is entered, so finding it later shows
    // that the courtyard's own load started it.
    EXPECT_EQ(sound.findSoundInstance("patio"), nullptr);

    world().requestLevel("patio");
    world().update(step);
    ASSERT_NE(sound.findSoundInstance("patio"), nullptr);
    EXPECT_FLOAT_EQ(sound.findSoundInstance("patio")->targetVolume, 0.25f);

    // Back in the cemetery after the courtyard: the closing scene.
    DebugFlags::getInstance().debugAllowed = false;
    // The cemetery was entered above without this flag and made no closing call. Setting it is the
    // difference that makes the second visit the closing one.
    world().cemeteryTrigger = true;
    world().requestLevel("cementerio");
    world().update(step);
    EXPECT_TRUE(closings());
    // Debugging is off by now, so the free camera cannot be put down to the debugging exception
    // checked earlier.
    EXPECT_FALSE(cameras.isIntroLocked());
}

TEST_F(WorldTest, TheCemeteryMakesItsGoddessAfterTheCamerasAndEveryLevelAnInactiveCrow) {
    // "cementerio_0" is the cemetery without its opening: the goddess is made there too.
    folder->writeScene("cementerio_0", R"(<scene subFile="cementerio">
  <obj><name>goddess_crow</name><transform>1 0 0 0 1 0 0 0 1 3 2 -4</transform></obj>
</scene>)");
    enter("cementerio_0");
    Entity* goddess = named("goddess");
    Entity* companion = named("goddess_bt");
    Entity* crow = named("crow");
    ASSERT_TRUE(goddess && companion && crow);
    EXPECT_FALSE(goddess->active);
    EXPECT_TRUE(companion->active);
    EXPECT_EQ(world().crow, crow);
    EXPECT_FALSE(crow->active) << "until the player summons it";
    // As ids rise with creation, these comparisons give the order: rail camera, goddess,
    // companion, crow.
    EXPECT_LT(camera(&CameraSystem::getRailCamera)->id, goddess->id) << "the cameras come first";
    EXPECT_LT(companion->id, crow->id) << "the goddess before the fade-in, the crow after it";
    // The scene file puts this entity at height 2, and the load leaves it at 2.8, so it has been
    // raised by 0.8.
    EXPECT_FLOAT_EQ((*EntityManager::getInstance().getComponent<TransformComponent>(named("goddess_crow"))->getPosition()).y(),
                    2.8f);
    EXPECT_FALSE(CameraSystem::getInstance().isIntroLocked()) << "no opening here";

    // The crow goes with the level; the village has no goddess, its crow, and its greeting's entity.
    world().unloadLevel();
    // The World keeps a plain pointer to the crow. It has to be cleared with the entities, or it
    // would point at a destroyed one.
    EXPECT_EQ(world().crow, nullptr);
    enter("aldea");
    EXPECT_EQ(named("goddess"), nullptr);
    ASSERT_NE(world().crow, nullptr);
    EXPECT_EQ(world().crow, named("crow"));
    EXPECT_FALSE(world().crow->active);
    int sequences = 0;
    // Looks through the whole id range, because ids may have gaps; an id without an entity gives
    // null and is passed over.
    for (int id = 0; id < EntityManager::idLimit; ++id)
        if (Entity* entity = EntityManager::getInstance().getEntityById(id)) sequences += entity->tag == "CINE_SEQ";
    EXPECT_EQ(sequences, 1);
}

TEST_F(WorldTest, UnloadGoesInItsOrderAndEndsWhatTheLevelsSequencesHeld) {
    enter("cementerio");
    CameraSystem& cameras = CameraSystem::getInstance();
    TriggerSystem& triggers = TriggerSystem::getInstance();
    MeshCache& meshes = MeshCache::getInstance();
    PhysicsSystem& physics = PhysicsSystem::getInstance();

    meshes.add("probe_mesh", new CMesh);
    // Position, look-at point and timing are all set for id 7, so that the probe has a rail to
    // find while the entities are destroyed.
    cameras.addRailPosition(7, Vector4(0, 1, 0, 0));
    cameras.addRailLookAt(7, Vector4(0, 0, 0, 0));
    cameras.setRailTiming(7, RailTiming{}, false, false);
    // An intro waiting under its title for the start, its rail held and the next one queued.
    cameras.addCamToQueue(9);
    cameras.setRailPaused(true);
    cameras.setTitleLogoShown(true);
    EntityManager& entities = EntityManager::getInstance();
    Entity* doomed = entities.createEntity();
    // No update runs between this and the unload, so the request is still waiting when the unload
    // begins and the probe can see it.
    triggers.queueRemoval(doomed);
    btTransform start;
    start.setIdentity();
    btRigidBody* body = physics.createBox(start, btVector3(0, 0, 0), btVector3(1, 1, 1), 0);

    // What each step of the unload finds done before it.
    bool meshesGoneAtPhysics = false, entityAliveAtPhysics = false;
    // All of these start as false, so a callback that never runs fails the checks just as a wrong
    // order does.
    bool physicsGoneAtEntities = false, railsAtEntities = false, queueAtEntities = false;
    FreedWatch watch;
    watch.watched = body;
    physics.addFreedObjectListener(&watch);
    bool bodyFreed = false;
    // Runs when the body is freed. An empty mesh cache and a wall that can still be found place
    // the physics step between the other two.
    watch.onFreed = [&] {
        meshesGoneAtPhysics = meshes.find("probe_mesh") == nullptr;
        entityAliveAtPhysics = named("muro_01") != nullptr;
        bodyFreed = true;
    };
    auto* probe = new Probe(doomed);
    // Runs when the entities are destroyed. It reads `bodyFreed`, set by the callback above, and
    // looks at the rails and the removal queue before they are cleared.
    probe->onDestroy = [&] {
        physicsGoneAtEntities = bodyFreed;
        railsAtEntities = cameras.getRails().hasRail(7);
        queueAtEntities = !triggers.removalQueue.empty();
    };
    entities.addComponent(probe, doomed);

    world().unloadLevel();
    // The listener lives on this test's stack, so it has to be unregistered before the test
    // returns.
    physics.removeFreedObjectListener(&watch);
    EXPECT_TRUE(meshesGoneAtPhysics) << "the mesh cache is cleared first";
    EXPECT_TRUE(entityAliveAtPhysics) << "then the physics world, while the entities live";
    EXPECT_TRUE(physicsGoneAtEntities) << "then the entities";
    EXPECT_TRUE(railsAtEntities) << "the rails go after the entities";
    EXPECT_TRUE(queueAtEntities) << "and so does the trigger removal queue";
    EXPECT_EQ(named("muro_01"), nullptr);
    EXPECT_FALSE(cameras.getRails().hasRail(7));
    EXPECT_TRUE(triggers.removalQueue.empty());
    // The sequences went with the entities: no rail of theirs stays queued for the next level's
    // rail of that id, none stays held, and their title fades out.
    EXPECT_EQ(cameras.getCurrentRailId(), -1);
    EXPECT_FALSE(cameras.isRailPaused());
    EXPECT_FALSE(cameras.getTitleLogo().shown);
    EXPECT_NE(SoundSystem::getInstance().findSoundInstance("wind"), nullptr) << "sounds keep playing";
}

TEST_F(WorldTest, ALevelChangeAskedForInAnUpdateIsCarriedOutAtTheStartOfTheNext) {
    enter("cementerio");
    for (int i = 0; i < 30; ++i) world().update(step);
    // 30 steps of 1/60 s make 0.5 s; the tolerance takes up the rounding of the repeated float
    // additions.
    EXPECT_NEAR(world().worldTime, 0.5f, 1e-4f);
    world().requestLevel("patio");
    // The name changes with the request itself, so until the next update `levelName` is already
    // the new level while the entities are still the old one's.
    EXPECT_EQ(world().levelName, "patio");
    EXPECT_TRUE(world().levelChangeRequested);
    EXPECT_NE(named("tumba_01"), nullptr) << "nothing changes before the next update";

    // Kept only to compare addresses. The update below destroys this entity, so the pointer must
    // not be followed afterwards.
    Entity* oldGameplay = camera(&CameraSystem::getGameplayCamera);
    now += 17;
    world().update(step);
    EXPECT_FALSE(world().levelChangeRequested);
    EXPECT_EQ(named("tumba_01"), nullptr);
    EXPECT_NE(named("fuente"), nullptr);
    // The time stood at about 0.5 s. This update's step is not carried into the new level, whose
    // time first reaches 1/60 s in the following update.
    EXPECT_EQ(world().worldTime, 0.0f) << "the step went to the old level's time";
    // The systems of that update ran on the new level: its gameplay camera was updated.
    Entity* gameplay = camera(&CameraSystem::getGameplayCamera);
    EXPECT_NE(gameplay, oldGameplay);
    const Plane& right = CameraSystem::getCamera(gameplay)->frustum.planes[Frustum::Right];
    // The squared length of the plane's normal is zero only if a, b and c are all zero, so any
    // other value shows that the frustum was worked out.
    EXPECT_NE(right.a * right.a + right.b * right.b + right.c * right.c, 0.0f);
    world().update(step);
    EXPECT_FLOAT_EQ(world().worldTime, step);
}

TEST_F(WorldTest, RealSecondsBetweenUpdatesAndRendersCountNothingAfterAGapOverTwoSeconds) {
    enter("patio");
    struct Case {
        uint32_t gap;
        float seconds;
    };
    // The limit itself still counts: 2000 ms gives 2.0 s, 2001 ms gives 0. The 16 ms after a
    // dropped gap gives 0.016 s, so the reference time moves on even when the gap is not counted.
    const Case cases[] = {{500, 0.5f}, {2000, 2.0f}, {2001, 0.0f}, {16, 0.016f}, {60000, 0.0f}, {100, 0.1f}};
    for (const Case& c : cases) {
        now += c.gap;
        world().update(step);
        EXPECT_NEAR(world().frameDt, c.seconds, 1e-6f) << "update after " << c.gap << " ms";
        // Rendering at the same `now` as the update still gives the full gap, because each of the
        // two is measured from its own previous call.
        world().render();
        EXPECT_NEAR(world().renderDt, c.seconds, 1e-6f) << "render after " << c.gap << " ms";
    }
    // A level load sets both clocks to the load's time, so a slow load is no gap.
    now += 5000;
    world().requestLevel("patio");
    world().update(step);
    // A gap of 5 s would give 0 by the two-second rule as well, so the render check below is the
    // one that proves the clock was set by the load.
    EXPECT_EQ(world().frameDt, 0.0f);
    now += 250;
    world().render();
    // The last render was 5250 ms ago, which would count as 0. The result of 0.25 s shows that the
    // load moved the render time too.
    EXPECT_NEAR(world().renderDt, 0.25f, 1e-6f);
}

TEST_F(WorldTest, RespawnAtTheNextUpdateResetsLivingCharactersAndTheGameplayCamera) {
    enter("patio");
    EntityManager& entities = EntityManager::getInstance();
    // Makes an entity with a character controller and a probe. A dead enemy is one whose enemy
    // data is present but not enabled; the player's kind of character has no such data at all.
    auto character = [&](bool active, bool deadEnemy) {
        Entity* entity = entities.createEntity();
        entity->active = active;
        entities.addComponent(new CharacterControllerComponent(entity, nullptr), entity);
        if (deadEnemy) {
            auto* enemy = new EnemyDataComponent(entity, nullptr);
            enemy->enabled = false;
            entities.addComponent(enemy, entity);
        }
        auto* probe = new Probe(entity);
        entities.addComponent(probe, entity);
        return probe;
    };
    Probe* living = character(true, false);
    Probe* inactive = character(false, false);
    Probe* dead = character(true, true);
    Entity* bystander = entities.createEntity();
    // This entity is active but has no character controller, so it shows that the respawn picks
    // out characters rather than resetting every component.
    auto* notACharacter = new Probe(bystander);
    entities.addComponent(notACharacter, bystander);

    // The debug camera is made active first, so that the return to the gameplay camera at the end
    // is a real change.
    world().toggleDebugCamera(false);
    ASSERT_TRUE(CameraSystem::getInstance().isDebugCameraActive());
    // 8 is the backspace character. It only sets the request; the resets wait for the next update,
    // as the unchanged count below shows.
    world().onChar(8);
    EXPECT_TRUE(world().respawnRequested);
    EXPECT_EQ(living->resets, 0);
    world().update(step);
    EXPECT_FALSE(world().respawnRequested);
    EXPECT_EQ(living->resets, 1);
    EXPECT_EQ(inactive->resets, 0);
    EXPECT_EQ(dead->resets, 0) << "dead enemies lie where they fell";
    EXPECT_EQ(notACharacter->resets, 0);
    EXPECT_EQ(CameraSystem::getInstance().getActiveCamera(), camera(&CameraSystem::getGameplayCamera));
}

TEST_F(WorldTest, ShadowVolumesGrowInTheUpdateBeforeThePhysicsStepAndGoAtRespawn) {
    enter("patio");
    EntityManager& entities = EntityManager::getInstance();
    Entity* volume = ShadowSystem::getInstance().createShadow(Vector3(0, 1, 0), Vector3(0, 1, 0));
    ShadowComponent* shadow = entities.getComponent<ShadowComponent>(volume);
    world().update(step);
    EXPECT_NEAR(shadow->radius, 0.03f, 1e-6f);
    world().toggleDebugCamera(false);
    world().update(step);
    // The radius is the same as after the first update, so the update made under the debug camera
    // added no growth.
    EXPECT_NEAR(shadow->radius, 0.03f, 1e-6f) << "the world stands while the debug camera shows";
    world().toggleDebugCamera(false);
    world().onChar(8);
    world().update(step);
    // The component is gone after this update, so `shadow` must not be read from here on.
    EXPECT_TRUE(entities.getComponents<ShadowComponent>().empty());
}

TEST_F(WorldTest, TabTogglesDebugModeOnlyWhereDebuggingIsAllowed) {
    enter("patio");
    DebugFlags& flags = DebugFlags::getInstance();
    // 9 is the tab character. This first one comes before debugging is allowed and must change
    // nothing.
    world().onChar(9);
    EXPECT_FALSE(flags.debugMode);
    flags.debugAllowed = true;
    world().onChar(9);
    EXPECT_TRUE(flags.debugMode);
    world().onChar(9);
    EXPECT_FALSE(flags.debugMode);
    // An ordinary letter and the Enter key (13) touch neither debug mode nor the respawn request.
    world().onChar('a');
    world().onChar(13);
    EXPECT_FALSE(flags.debugMode);
    EXPECT_FALSE(world().respawnRequested);
}

TEST_F(WorldTest, WhileTheDebugCameraShowsTheWorldStandsButTheCameraMoves) {
    enter("patio");
    TriggerSystem& triggers = TriggerSystem::getInstance();
    btTransform start;
    start.setIdentity();
    start.setOrigin(btVector3(0, 50, 0));
    btRigidBody* crate = PhysicsSystem::getInstance().createBox(start, btVector3(0, 0, 0), btVector3(1, 1, 1), 1);
    // The downward speed makes a single step visible: 6 units a second is 0.1 units in 1/60 s,
    // before gravity adds to it.
    crate->setLinearVelocity(btVector3(0, -6, 0));
    auto height = [&] { return crate->getWorldTransform().getOrigin().y(); };

    world().update(step);
    EXPECT_LT(height(), 50.0f) << "the physics step ran";
    // The value is kept so that the checks below can ask for exact equality: one trigger check
    // more would change it.
    const float elapsed = triggers.elapsed;
    EXPECT_GT(elapsed, 0.0f) << "the trigger check ran";

    ASSERT_TRUE(world().toggleDebugCamera(false));
    EXPECT_TRUE(DebugFlags::getInstance().playerLocked);
    Camera* debugView = CameraSystem::getCamera(camera(&CameraSystem::getDebugCamera));
    // Wiped by hand, so that a plane other than zero after the updates can only come from the
    // camera having been updated.
    debugView->frustum.planes[Frustum::Right] = Plane(0, 0, 0, 0);
    const float held = height();
    for (int i = 0; i < 10; ++i) world().update(step);
    // Compared exactly: ten physics steps would have lowered the crate by at least a whole unit.
    EXPECT_EQ(height(), held);
    EXPECT_EQ(triggers.elapsed, elapsed);
    EXPECT_NE(debugView->frustum.planes[Frustum::Right].a, 0.0f) << "the active camera was updated";

    EXPECT_FALSE(world().toggleDebugCamera(false));
    // With the debug camera off the physics runs again, so the unchanged trigger time can only be
    // due to this switch.
    DebugFlags::getInstance().triggersOn = false;
    world().update(step);
    EXPECT_LT(height(), held);
    EXPECT_EQ(triggers.elapsed, elapsed) << "the trigger switch is off";
}

TEST_F(WorldTest, ALevelWithoutAPlayerLeavesTheGameplayCameraWhereItWasMade) {
    folder->writeScene("empty_square", R"(<scene subFile="nowhere">
  <obj><name>stone</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform>
    <model><mesh>missing</mesh><mat><diffuse>missing_texture</diffuse></mat></model></obj>
  <obj><name>stone_2</name><transform>1 0 0 0 1 0 0 0 1 2 0 0</transform>
    <model><mesh>missing</mesh><mat><diffuse>missing_texture</diffuse></mat></model></obj>
</scene>)");
    ::testing::internal::CaptureStderr();
    // Only the load is captured, so the counts below leave out whatever the later updates and
    // renders write.
    enter("empty_square");
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(world().player, nullptr);
    auto count = [&](const std::string& text) {
        size_t n = 0;
        // Each search starts one character after the last hit, so the loop moves on and ends at
        // `npos`.
        for (size_t at = messages.find(text); at != std::string::npos; at = messages.find(text, at + 1)) ++n;
        return n;
    };
    // Two stones name the same mesh and texture, yet each failure is reported once. The two texts
    // cannot be mistaken for each other, since "missing_texture" has no space after "missing".
    EXPECT_EQ(count("missing could not be loaded"), 1u) << messages;
    EXPECT_EQ(count("missing_texture could not be loaded"), 1u) << messages;
    ASSERT_NE(named("stone_2"), nullptr) << "the level loads on";
    // 20 rounds of 16 ms give the camera 320 ms of real time in which it could have moved without
    // a player to follow.
    for (int i = 0; i < 20; ++i) {
        now += 16;
        world().update(step);
        world().render();
    }
    Camera* view = CameraSystem::getCamera(camera(&CameraSystem::getGameplayCamera));
    EXPECT_EQ(view->eye, Vector4(0, 20, 30, 0));
    EXPECT_EQ(view->target, Vector4(0, 0, 0, 0));
}

// The box keeps its one line for every kind of fault; the debugger output beside it tells a
// missing file from a broken one, and where and why a broken one stops.
TEST_F(WorldTest, ALevelFileThatCannotBeReadEndsTheProgramWithItsMessage) {
    // The text has 54 characters and stops inside the transform, so the parser reports column 55,
    // one past its end.
    folder->writeScene("cut_short", "<scene subFile=\"x\"><obj><name>a</name><transform>1 0 0");
    folder->writeScene("empty", "");
    folder->writeScene("not_xml", "this is no level\n");
    // The bad bytes follow two spaces and "<obj>" on the second line, seven characters in all,
    // hence the expected place 2:8.
    folder->writeScene("not_utf8", "<scene>\n  <obj>\xff\xfe</obj>\n</scene>\n");
    const struct {
        const char* level;
        const char* place;
    } cases[] = {
        {"no_such_level", "data/scenes/no_such_level\\.xml: the file cannot be opened"},
        {"cut_short", "data/scenes/cut_short\\.xml:1:55: no element found"},
        {"empty", "data/scenes/empty\\.xml:1:1: no element found"},
        {"not_xml", "data/scenes/not_xml\\.xml:1:1: syntax error"},
        {"not_utf8", "data/scenes/not_utf8\\.xml:2:8: not well-formed \\(invalid token\\)"},
    };
    for (const auto& c : cases) {
        const char* level = c.level;
        SCOPED_TRACE(level);
        // Both parts are regular expressions, so dots and brackets that stand for themselves are
        // escaped. The line break between them requires the place of the fault to be written
        // before the box is shown.
        const std::string expected = std::string(c.place) + "\n.*box <Error  :-\\(> <No se ha encontrado el archivo scenes/" +
                                     level + "\\.xml o bien contiene errores>";
        // The statement runs in a child process, so the program's exit and the message box hook do
        // not reach the other cases.
        EXPECT_EXIT(
            {
                platform::window::setMessageBoxHook([](const std::string& text, const std::string& caption) {
                    // The box becomes a line on standard error because that is the output
                    // `EXPECT_EXIT` matches; the angle brackets mark where caption and text begin
                    // and end.
                    std::fprintf(stderr, "box <%s> <%s>\n", caption.c_str(), text.c_str());
                });
                enter(level);
            },
            ::testing::ExitedWithCode(1), expected);
    }
}

}  // namespace

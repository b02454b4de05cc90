// Particle effects without a device: the kinds' numbers, respawn rules, sorting, culling by
// distance, the particle switch and the end of one-shot effects.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/EntityFactory.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/fx/ParticleEffectComponent.h"

namespace {

// Steps particle effects by hand at sixty updates a second and checks the numbers they hold, with
// no device and no drawing. The fixture supplies an active camera, make() puts an effect on its
// own entity, and moveEye() sets the distance that decides fading and culling. Tests often
// overwrite ages and lives before calling update(), so the random part of a spawn does not matter.
// Ending is a separate step: destroyIfFinished() removes the owner and the effect with it, after
// which neither pointer may be used. Entities, the active camera and the particle switch live in
// singletons shared by all tests.
constexpr float step = 1.0f / 60.0f;

class ParticleEffects : public ::testing::Test {
protected:
    // Leftover entities go first, so that counts such as the number of point lights start from
    // nothing. The camera gets one update of its own before any effect is stepped.
    void SetUp() override {
        EntityManager::getInstance().destroyAllEntities();
        const Vector3 eye(0, 0, 10), target(0, 0, 0);
        camera = EntityFactory::getInstance().createCamera(3, &eye, &target, 65, 4 / 3.0f, 0.25f, 300);
        CameraSystem::getInstance().setActiveCamera(camera);
        CameraSystem::getCamera(camera)->update(step);
    }
    // The switch is turned on again here too, because a test that stops early could leave it off
    // for the next one. The active camera is cleared before its entity is destroyed, so the camera
    // system is not left pointing at it.
    void TearDown() override {
        DebugFlags::getInstance().particlesOn = true;
        CameraSystem::getInstance().setActiveCamera(nullptr);
        EntityManager::getInstance().destroyAllEntities();
    }
    // An effect of the kind on an entity of its own at the position.
    ParticleEffectComponent* make(int kind, Vector3 at = Vector3(0, 0, 0), Vector3 b = Vector3(0, 0, 0)) {
        EntityManager& entities = EntityManager::getInstance();
        Entity* entity = entities.createEntity();
        Matrix placement;
        matrixIdentity(&placement);
        // The translation sits in the fourth row of the matrix.
        placement._41 = at.x;
        placement._42 = at.y;
        placement._43 = at.z;
        entities.addComponent(new TransformComponent(entity, placement), entity);
        // Only the last vector is open to callers. A test that needs the one before it builds the
        // component itself, as the shadow trail's does.
        auto* effect = new ParticleEffectComponent(entity, kind, nullptr, Vector3(0, 0, 0), b);
        entities.addComponent(effect, entity);
        return effect;
    }
    // The camera's eye moved to the point, looking down -z.
    void moveEye(Vector3 eye) {
        Camera* view = CameraSystem::getCamera(camera);
        // The target is always one unit further down -z than the eye, so the view direction stays
        // the same wherever the eye goes.
        view->lookAt(Vector4(eye.x, eye.y, eye.z, 0), Vector4(eye.x, eye.y, eye.z - 1, 0), Vector4(0, 1, 0, 0));
        view->update(step);
    }
    // By its id: a destroyed entity's memory is gone and must not be read.
    static bool alive(int entityId) { return EntityManager::getInstance().getEntityById(entityId) != nullptr; }

    Entity* camera = nullptr;
};

TEST_F(ParticleEffects, EachKindHasItsPoolTechniqueAndFlags) {
    struct Row {
        int kind;
        size_t pool;
        const char* technique;
        bool additive, late, sort, oneShot;
        float radius;
    };
    // Kind 15 has an empty pool and must still construct with its flags set.
    const Row rows[] = {
        {0, 32, "tech_particles", true, true, false, false, 2},
        {2, 32, "tech_particles_soft", false, false, true, false, 10},
        {3, 3, "tech_particles_no_world_soft", false, true, false, true, -1},
        {9, 128, "tech_particles", false, true, false, false, 1.5f},
        {11, 24, "tech_particles_soft", false, true, false, true, -1},
        {17, 16, "tech_particles_no_world", false, false, false, false, -1},
        {18, 200, "tech_particles", false, true, false, true, 1},
        {21, 8, "tech_particles", true, true, false, false, 6},
        {15, 0, "tech_particles", true, true, false, false, -1},
    };
    for (const Row& row : rows) {
        ParticleEffectComponent* e = make(row.kind);
        EXPECT_EQ(e->particles.size(), row.pool) << row.kind;
        EXPECT_EQ(e->instances.size(), row.pool) << row.kind;
        EXPECT_EQ(e->technique, row.technique) << row.kind;
        EXPECT_EQ(e->additive, row.additive) << row.kind;
        EXPECT_EQ(e->drawLate, row.late) << row.kind;
        EXPECT_EQ(e->sortByDepth, row.sort) << row.kind;
        EXPECT_EQ(e->oneShot, row.oneShot) << row.kind;
        EXPECT_EQ(e->cullRadius, row.radius) << row.kind;
        EXPECT_EQ(e->instanceBuffer, nullptr) << "no device, no buffer; the particles are kept";
    }
    EXPECT_EQ(make(18)->duration, 0.25f);
    // Kind 10 starts out not emitting, so its particles live once and are not respawned.
    EXPECT_FALSE(make(10)->emitting);
    EXPECT_EQ(make(4)->frameCount, 8);
}

TEST_F(ParticleEffects, TheFireAtATenthOfASecondOfItsTwoSecondLife) {
    ParticleEffectComponent* fire = make(0);
    // Every particle gets the same age and life: 0.1 of 2 seconds is 0.05 of the way through.
    for (Particle& p : fire->particles) {
        p.age = 0.1f;
        p.life = 2.0f;
    }
    fire->update(step);
    const Particle& p = fire->particles[0];
    // The looks belong to age 0.1, the age before this update adds its step, while the age itself
    // ends at about 0.1167. The flame is twice as tall as it is wide: 0.57 against 0.285.
    EXPECT_NEAR(p.alpha, 0.125f, 1e-6f);
    EXPECT_FLOAT_EQ(p.red, 1.0f);
    EXPECT_NEAR(p.green, 0.6325f, 1e-6f);
    EXPECT_FLOAT_EQ(p.blue, 0.025f);
    EXPECT_NEAR(p.scale.x, 0.285f, 1e-6f);
    EXPECT_NEAR(p.scale.y, 0.57f, 1e-6f);
    EXPECT_NEAR(p.scale.z, 0.285f, 1e-6f);
    EXPECT_NEAR(p.age, 0.1f + step, 1e-6f);
    EXPECT_NEAR(fire->elapsed, step, 1e-6f);
}

TEST_F(ParticleEffects, TheFireRespawnsAtItsLifeTheShadowOnlyPastIt) {
    struct Case {
        int kind;
        float age;
        bool respawns;
    };
    // The two kinds differ exactly at the limit. At age 2.0 of 2.0 the fire starts over and the
    // shadow does not; 2.001 and 1.999 test the other side of each rule.
    for (const Case& c : {Case{0, 2.0f, true}, Case{7, 2.0f, false}, Case{7, 2.001f, true}, Case{0, 1.999f, false}}) {
        ParticleEffectComponent* e = make(c.kind);
        for (Particle& p : e->particles) {
            p.life = 2.0f;
            p.age = c.age;
        }
        e->update(step);
        // A respawned particle starts at age 0 and is aged in the same update, so it ends at one
        // step, not at zero. One that lives on just gains a step.
        if (c.respawns) EXPECT_NEAR(e->particles[0].age, step, 1e-6f) << "kind " << c.kind << " at " << c.age;
        else EXPECT_NEAR(e->particles[0].age, c.age + step, 1e-6f) << "kind " << c.kind << " at " << c.age;
    }
}

TEST_F(ParticleEffects, StoppedEmittingTheLivingFinishAndNoneIsRespawned) {
    ParticleEffectComponent* fire = make(0);
    fire->stopEmitting();
    // 300 steps are five seconds, enough for every flame to burn out. The alpha may run below
    // zero, hence the check for at most zero.
    for (int i = 0; i < 300; ++i) fire->update(step);
    for (const Particle& p : fire->particles) {
        EXPECT_GE(p.age, p.life);
        EXPECT_LE(p.alpha, 0.0f) << "a dead fire particle is faded out";
    }
    fire->startEmitting();
    fire->update(step);
    EXPECT_LT(fire->particles[0].age, 1.0f) << "started again, the dead respawn";
}

TEST_F(ParticleEffects, DistanceFadesFrom15UnitsAndFreezesCulledEffectsPast20) {
    // The light dust never dies and keeps alpha 0.25 near the camera.
    ParticleEffectComponent* near = make(21, Vector3(0, 0, 0));
    moveEye(Vector3(0, 0, 10));
    near->update(step);
    EXPECT_FLOAT_EQ(near->particles[0].alpha, 0.25f);
    moveEye(Vector3(0, 0, 17));
    near->update(step);
    // The fade falls in a straight line from 15 to 20 units: at 17 it is 1 - (17 - 15) / (20 - 15)
    // = 0.6, so 0.25 becomes 0.15.
    EXPECT_NEAR(near->particles[0].alpha, 0.25f * 0.6f, 1e-6f);
    // If each update multiplied the alpha it found, a hundred of them would bring it close to
    // zero. The fade has to start from the unfaded value every time.
    for (int i = 0; i < 100; ++i) near->update(step);
    EXPECT_NEAR(near->particles[0].alpha, 0.15f, 1e-6f) << "the fade does not compound from update to update";
    EXPECT_GT(near->particles[0].age, near->particles[0].life) << "its particles never die";

    // Past 20 units an effect with a cull radius is not updated at all.
    moveEye(Vector3(0, 0, 20.5f));
    const float age = near->particles[3].age, elapsed = near->elapsed;
    const Vector3 position = near->particles[3].position;
    near->update(step);
    // Exact comparisons, since a culled effect must not be written to at all, not even by a tiny
    // amount.
    EXPECT_EQ(near->particles[3].age, age);
    EXPECT_EQ(near->particles[3].position, position);
    EXPECT_EQ(near->elapsed, elapsed);

    // Without a cull radius it is, wherever the camera is.
    ParticleEffectComponent* far = make(12, Vector3(0, 0, -80));
    far->update(step);
    // The eye is still at z = 20.5, so this effect is 100.5 units away and has aged by a step all
    // the same.
    EXPECT_NEAR(far->particles[0].age, step, 1e-6f);
}

// A fire put out far off or out of view dies out there as it would in view: seen again, it shows
// none of its flames. One that still burns stands still out there.
TEST_F(ParticleEffects, AFirePutOutWhereItIsNotSeenDiesOutThere) {
    // The second eye is only five units from the fire, well inside the distance limit, so there it
    // is the view alone that stops the update.
    const struct {
        const char* name;
        Vector3 eye;  // looking down -z at the fire at the origin, or away from it
    } unseen[] = {{"farther than 20 units", Vector3(0, 0, 25)}, {"behind the camera", Vector3(0, 0, -5)}};
    for (const auto& c : unseen) {
        SCOPED_TRACE(c.name);
        moveEye(Vector3(0, 0, 5));
        ParticleEffectComponent* fire = make(0);
        // Half a second of burning gives the particles ages of their own before the fire goes out
        // of sight.
        for (int i = 0; i < 30; ++i) fire->update(step);
        moveEye(c.eye);
        const float age = fire->particles[0].age;
        fire->update(step);
        ASSERT_EQ(fire->particles[0].age, age) << "a burning fire out of sight stands still";
        // This is what lifts the freeze: the same update() that just left the ages alone must now
        // carry the flames to their end.
        fire->stopEmitting();
        // Longer than a flame's life.
        for (int i = 0; i < 180; ++i) fire->update(step);
        moveEye(Vector3(0, 0, 5));
        // One more update in view, so the alphas checked are those the fire would show on coming
        // back.
        fire->update(step);
        for (const Particle& p : fire->particles) {
            EXPECT_GE(p.age, p.life) << "no flame lives on";
            EXPECT_LE(p.alpha, 0.0f) << "none shows";
        }
    }
}

TEST_F(ParticleEffects, WithTheParticleSwitchOffNothingAgesOrEnds) {
    ParticleEffectComponent* burst = make(11);
    // The id is copied while the owner still exists; after destroyIfFinished() it can no longer be
    // read through the effect.
    const int owner = burst->owner->id;
    for (Particle& p : burst->particles) p.age = p.life + 1;
    DebugFlags::getInstance().particlesOn = false;
    ParticleEffectComponent* fire = make(0);
    const float age = fire->particles[0].age;
    fire->update(step);
    EXPECT_EQ(fire->particles[0].age, age);
    EXPECT_EQ(fire->elapsed, 0.0f);
    DebugFlags::getInstance().particlesOn = true;
    // The ages set above already lie past each life, so the burst counts as finished without
    // another update.
    EXPECT_TRUE(burst->destroyIfFinished());
    EXPECT_FALSE(alive(owner));
}

TEST_F(ParticleEffects, ABurstRemovesItsEntityOnTheUpdateItsLastParticleDies) {
    ParticleEffectComponent* burst = make(11, Vector3(0, 0, 0), Vector3(0, 1, 0));
    const int owner = burst->owner->id;
    float longest = 0;
    for (const Particle& p : burst->particles) longest = std::fmax(longest, p.life);
    int updates = 0;
    bool gone = false;
    // The effect is gone as soon as destroyIfFinished() returns true, so the loop must stop before
    // another update(). The limit of 200 keeps a burst that never ends from hanging the test.
    while (!gone && updates < 200) {
        burst->update(step);
        ++updates;
        gone = burst->destroyIfFinished();
    }
    ASSERT_TRUE(gone);
    EXPECT_FALSE(alive(owner));
    // The longest life decides: 0.5 seconds would take 0.5 * 60 = 30 updates. One update of slack
    // allows for rounding in the summed ages.
    EXPECT_NEAR(updates, std::ceil(longest / step), 1.0) << "the update in which the last age reaches its life";
}

TEST_F(ParticleEffects, BloodBurstsForAQuarterSecondFallsAndEnds) {
    ParticleEffectComponent* blood = make(18, Vector3(0, 0, 0), Vector3(1, 0, 0));
    const int owner = blood->owner->id;
    for (const Particle& p : blood->particles) {
        // The speed along x spreads by up to a half around the 1 handed to make().
        EXPECT_GE(p.velocity.x, 0.5f);
        EXPECT_LE(p.velocity.x, 1.5f);
    }
    const float vy = blood->particles[0].velocity.y;
    blood->update(step);
    // The fall adds 0.5 units per second downwards each second, about 0.0083 in one update.
    EXPECT_NEAR(blood->particles[0].velocity.y, vy - 0.5f * step, 1e-6f);
    // With the update above this makes 16 steps, about 0.267 seconds. The duration of 0.25 is 15
    // steps, and the extra one covers rounding.
    for (int i = 0; i < 15; ++i) blood->update(step);
    EXPECT_FALSE(blood->emitting) << "emitting stops at its duration";
    bool gone = false;
    for (int i = 0; i < 120 && !gone; ++i) {
        blood->update(step);
        gone = blood->destroyIfFinished();
    }
    EXPECT_TRUE(gone);
    EXPECT_FALSE(alive(owner));
}

TEST_F(ParticleEffects, FogIsSortedFarToNearAndNeverAboveAQuarter) {
    ParticleEffectComponent* fog = make(2, Vector3(0, 0, 0));
    moveEye(Vector3(0, 0, 8));
    // Ten seconds of updates, with the alpha checked after each one, so that a short peak cannot
    // slip by.
    for (int i = 0; i < 600; ++i) {
        fog->update(step);
        for (const Particle& p : fog->particles) ASSERT_LE(p.alpha, 0.25f + 1e-6f);
    }
    fog->update(step);
    // The instances are the particles as sorted at the start of the update: far to near.
    for (size_t i = 1; i < fog->instances.size(); ++i) {
        // The effect stands at the origin, so its particles' positions can be measured against the
        // eye at z = 8 directly. Squared distances give the same order as distances, and comparing
        // neighbours is enough to order the whole list.
        const Vector3 a = fog->instances[i - 1].position - Vector3(0, 0, 8);
        const Vector3 b = fog->instances[i].position - Vector3(0, 0, 8);
        EXPECT_GE(a.x * a.x + a.y * a.y + a.z * a.z, b.x * b.x + b.y * b.y + b.z * b.z - 1e-3f) << i;
    }
}

TEST_F(ParticleEffects, EachFireflyCarriesASteadyLightAsBrightAsItShows) {
    ParticleEffectComponent* flies = make(1, Vector3(4, 1, -2));
    EntityManager& entities = EntityManager::getInstance();
    ASSERT_EQ(flies->lights.size(), 16u);
    // A set drops duplicates, so sixteen entries mean that no two flies share a light.
    std::set<Entity*> distinct(flies->lights.begin(), flies->lights.end());
    EXPECT_EQ(distinct.size(), 16u);
    for (Entity* light : flies->lights) {
        auto* component = entities.getComponent<LightComponent>(light);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->type, LightComponent::Point);
        EXPECT_EQ(component->colour, Vector4(255, 255, 255, 255));
        EXPECT_EQ(component->intensity, 0.25f);
        EXPECT_EQ(component->getRadius(), 0.5f);
        EXPECT_FALSE(component->flicker);
    }
    EXPECT_EQ(LightManager::getInstance().pointLights.size(), 16u);

    flies->update(step);
    for (size_t i = 0; i < flies->particles.size(); ++i) {
        SCOPED_TRACE(i);
        const Particle& p = flies->particles[i];
        auto* component = entities.getComponent<LightComponent>(flies->lights[i]);
        // The light follows the fly's alpha: at alpha 0.5 its intensity is 0.125.
        EXPECT_FLOAT_EQ(component->intensity, p.alpha * 0.25f);
        const btVector3* at = entities.getComponent<TransformComponent>(flies->lights[i])->getPosition();
        // Particle positions are relative to the owner, so the light belongs at the owner's (4, 1,
        // -2) plus the particle's position.
        EXPECT_NEAR(at->x(), 4 + p.position.x, 1e-5f);
        EXPECT_NEAR(at->y(), 1 + p.position.y, 1e-5f);
        EXPECT_NEAR(at->z(), -2 + p.position.z, 1e-5f);
    }
    // A swarm that is not updated keeps its lights as they are, easing included.
    const float held = entities.getComponent<LightComponent>(flies->lights[0])->intensity;
    DebugFlags::getInstance().particlesOn = false;
    for (int i = 0; i < 60; ++i) {
        // The light manager keeps running while the swarm stands still, so this also shows that
        // its easing does not pull the intensity away from the held value.
        LightManager::getInstance().updateLights(step);
        flies->update(step);
    }
    EXPECT_EQ(entities.getComponent<LightComponent>(flies->lights[0])->intensity, held);
    DebugFlags::getInstance().particlesOn = true;

    // They never count as lighting a point for the game: they do not flicker.
    const Vector3 first = flies->particles[0].position;
    // The point asked about is exactly where a fly's light is, so distance cannot be the reason
    // for the answer.
    EXPECT_FALSE(LightManager::getInstance().isLitByPointLight(btVector3(4 + first.x, 1 + first.y, -2 + first.z), 1));
}

TEST_F(ParticleEffects, ShadowTrailHeadsForItsPointAtSixAndAHalfUnitsPerSecond) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* entity = entities.createEntity();
    // Built without make(), as the trail needs the first vector. Its entity has no transform.
    auto* trail = new ParticleEffectComponent(entity, 10, nullptr, Vector3(3, 0, 0), Vector3(0, 0, 0));
    entities.addComponent(trail, entity);
    Particle& p = trail->particles[0];
    // The anchor is the given point moved by half a unit in x and z: (3, 0, 0) becomes (3.5, 0,
    // 0.5).
    EXPECT_EQ(p.anchor, Vector3(3.5f, 0, 0.5f));
    p.velocity = Vector3(0, 0, 0);
    // At the anchor's own y and z the way there runs straight along x. With no velocity left, one
    // step covers 6.5 / 60, about 0.108 units.
    p.position = Vector3(0, 0, 0.5f);
    p.age = 0;
    trail->update(step);
    EXPECT_NEAR(p.position.x, 6.5f * step, 1e-5f);
    EXPECT_NEAR(p.position.z, 0.5f, 1e-6f);
    // Once dead it is no longer moved, and the spent effect removes its entity.
    for (Particle& each : trail->particles) each.age = each.life;
    const Vector3 still = p.position;
    // This kind does not emit, so the update leaves the dead as they are and the effect can
    // finish.
    trail->update(step);
    EXPECT_EQ(p.position, still);
    EXPECT_TRUE(trail->destroyIfFinished());
}

}  // namespace

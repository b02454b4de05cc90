// One fixed physics step of a level-sized world: a floor of a few hundred static triangles with
// walls and crates, thirty walking characters and thirty free bodies. Reported beside the time
// per step: its share of the 1/60 s step budget.
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/physics/CollisionMesh.h"
#include "core/physics/PhysicsSystem.h"

namespace {

constexpr float stepSeconds = 1.0f / 60.0f;

btTransform at(float x, float y, float z) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(x, y, z));
    return t;
}

// A gently rolling floor of 20 x 10 cells, two triangles each (400 triangles), 80 x 40 units.
struct Floor {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    Floor() {
        const int columns = 20, rows = 10;
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c)
                vertices.insert(vertices.end(), {c * 4.0f - 40.0f, 0.3f * std::sin(c * 0.7f) * std::cos(r * 0.9f),
                                                 r * 4.0f - 20.0f});
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                uint32_t a = uint32_t(r * (columns + 1) + c), b = a + 1, d = a + uint32_t(columns) + 1, e = d + 1;
                indices.insert(indices.end(), {a, d, b, b, d, e});
            }
    }
};

class Level {
public:
    Level() : physics(PhysicsSystem::getInstance()) {
        physics.clear();
        // The floor goes through the same copy and shape settings as a level mesh; it is built
        // here from memory because render meshes need a graphics device.
        CollisionMesh::Source source;
        source.vertices = reinterpret_cast<const unsigned char*>(floor.vertices.data());
        source.vertexCount = uint32_t(floor.vertices.size() / 3);
        source.stride = 12;
        source.indices = reinterpret_cast<const unsigned char*>(floor.indices.data());
        source.indexCount = uint32_t(floor.indices.size());
        source.indexSize = 4;
        source.triangleCount = uint32_t(floor.indices.size() / 3);
        mesh = std::make_unique<CollisionMesh>(source);
        shape = std::make_unique<btBvhTriangleMeshShape>(mesh->getArray(), true, btVector3(-10000, -10000, -10000),
                                                         btVector3(10000, 10000, 10000), true);
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
        info.m_startWorldTransform = at(0, 0, 0);
        floorBody = std::make_unique<btRigidBody>(info);
        floorBody->setSleepingThresholds(1.0f, 1.0f);
        floorBody->setActivationState(ISLAND_SLEEPING);
        physics.getWorld()->addRigidBody(floorBody.get());

        // Outer walls and a few static crates.
        physics.createBox(at(0, 2, -21), btVector3(0, 0, 0), btVector3(40, 2, 1), 0);
        physics.createBox(at(0, 2, 21), btVector3(0, 0, 0), btVector3(40, 2, 1), 0);
        physics.createBox(at(-41, 2, 0), btVector3(0, 0, 0), btVector3(1, 2, 20), 0);
        physics.createBox(at(41, 2, 0), btVector3(0, 0, 0), btVector3(1, 2, 20), 0);
        for (int i = 0; i < 12; ++i)
            physics.createBox(at(-33.0f + i * 6.0f, 0.8f, (i % 2 ? 6.0f : -6.0f)), btVector3(0, 0, 0),
                              btVector3(0.8f, 0.8f, 0.8f), 0);

        // Thirty free bodies: boxes, spheres and capsules.
        for (int i = 0; i < 30; ++i) {
            btTransform place = at(-36.0f + i * 2.5f, 1.5f, (i % 3 - 1) * 9.0f);
            if (i % 3 == 0) physics.createBox(place, btVector3(0, 0, 0), btVector3(0.4f, 0.4f, 0.4f), 1);
            else if (i % 3 == 1) physics.createSphere(place, 0.4f, btVector3(0, 0, 0), 1);
            else physics.createCapsule(place, 0.3f, 0.6f, btVector3(0, 0.1f, 0), 1);
        }

        // Thirty characters as the level makes them.
        for (int i = 0; i < 30; ++i) {
            btKinematicCharacterController* character = physics.createCharacterController(
                at(-36.0f + i * 2.5f, 1.2f, (i % 2 ? 3.0f : -3.0f)), btVector3(0, 0, 0), btVector3(0.35f, 0.9f, 0.35f),
                PhysicsSystem::characterGroup, -1, 1);
            PhysicsSystem::setCharacterGravity(character, 9.0f, 0.3f);
            characters.push_back(character);
        }
    }
    ~Level() {
        physics.getWorld()->removeRigidBody(floorBody.get());
        physics.clear();
    }

    // Every character walks along its own slowly turning heading.
    void step() {
        ++steps;
        for (size_t i = 0; i < characters.size(); ++i) {
            float heading = float(i) + steps * 0.02f;
            characters[i]->setWalkDirection(btVector3(std::sin(heading), 0, std::cos(heading)) * (3.0f * stepSeconds));
        }
        physics.getWorld()->stepSimulation(stepSeconds, 1, stepSeconds);
    }

private:
    PhysicsSystem& physics;
    Floor floor;
    std::unique_ptr<CollisionMesh> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btRigidBody> floorBody;
    std::vector<btKinematicCharacterController*> characters;
    int steps = 0;
};

void PhysicsStepOfALevel(benchmark::State& state) {
    Level level;
    for (int i = 0; i < 120; ++i) level.step();  // settle the characters on the floor first
    for (auto _ : state) level.step();
    // Seconds per step divided by the 1/60 s budget.
    state.counters["share_of_step_budget"] =
        benchmark::Counter(stepSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(PhysicsStepOfALevel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

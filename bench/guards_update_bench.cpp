// One World update of the village with thirty guards at work: the level's own five and
// twenty-five more standing in a ring around the player and facing it, while the player walks a
// small loop among them in the open. Every system runs as in play (the player's automaton with
// its visibility, the physics, the trees, the animations, the triggers), so the guards test
// their sight (rays against the physics world) every step, grow suspicious, draw their swords,
// chase along paths planned and adjusted as the player moves, and strike; the player dies and
// is reborn, and it starts again.
//
// Beside the time per update (the goal: at most 1 ms for this village) each benchmark reports
// what the guards did in its measured updates, so a reader sees they were at work: "guards" how
// many there are, "suspicious", "chasing" and "planned" how many of them grew suspicious, chased
// and planned paths, "plans_per_update" the plans made per update, and "player_seeable" the
// share of updates (a fraction, 0 to 1) in which the player could be seen (visible or
// illuminated). The first also reports as "share_of_step_budget" the fraction of the fixed
// step's 1/60 s of wall-clock time that one update takes (a plain number, 1 the whole step). The
// second benchmark times the guards' own part alone (the behaviour-tree system's update: trees,
// senses, path following, shading) inside the same running world.
//
// Started from the build folder's bench/, it works in the game's run folder, with a device (run
// it under Xvfb).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/Application.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/LockableAutomat.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "platform/math/Matrix.h"

#include <BulletDynamics/Character/btKinematicCharacterController.h>

namespace {

constexpr float stepSeconds = 1.0f / 60.0f;
constexpr int extraGuards = 25;
// The player's loop around its start: radius and walking speed.
constexpr float loopRadius = 3.0f;
constexpr float walkSpeed = 1.5f;

// The player's walk: points on a circle around its start that can be reached from the start and
// from the point before in a straight line, walked at walking speed, one step per update.
class PlayerLoop {
public:
    void plan(const btVector3& start) {
        PhysicsSystem& physics = PhysicsSystem::getInstance();
        const short mask = PhysicsSystem::movementRayMask;
        for (int i = 0; i < 24; ++i) {
            const float angle = 6.2831853f * float(i) / 24.0f;
            const btVector3 point = start + btVector3(loopRadius * std::sin(angle), 0, loopRadius * std::cos(angle));
            if (physics.rayTest(start, point, mask)) continue;
            if (!points.empty() && physics.rayTest(points.back(), point, mask)) continue;
            points.push_back(point);
        }
        at = start;
    }
    // One update's walk, while the player stands idle under its own control (not while it dies,
    // is reborn or falls).
    void step(Entity* player) {
        if (points.size() < 2 || !player) return;
        EntityManager& entities = EntityManager::getInstance();
        auto* automaton = entities.getComponent<AutomatComponent>(player);
        auto* aut = automaton ? dynamic_cast<LockableAutomat*>(automaton->automat) : nullptr;
        auto* body = entities.getComponent<CharacterControllerComponent>(player);
        if (!aut || !body || !body->controller) return;
        const std::string& state = aut->getState();
        if (state != "idleBasic" && state != "idleKill") return;
        float left = walkSpeed * stepSeconds;
        while (left > 0.0f) {
            const btVector3& target = points[next];
            const float distance = (target - at).length();
            if (distance > left) {
                at += (target - at) * (left / distance);
                break;
            }
            at = target;
            left -= distance;
            next = (next + 1) % points.size();
        }
        const btVector3 now = entities.getPlayerPosition();
        body->controller->warp(btVector3(at.x(), now.y(), at.z()));
    }
    size_t size() const { return points.size(); }

private:
    std::vector<btVector3> points;
    size_t next = 0;
    btVector3 at{0, 0, 0};
};

PlayerLoop playerLoop;

void openVillage() {
    static bool open = false;
    if (open) return;
    std::filesystem::current_path(std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "run");
    World::getInstance()->levelName = "aldea";
    application.width = 320;
    application.height = 240;
    application.fullscreen = 0;
    application.gameRunning = true;
    application.initD3D();
    if (!application.device) {
        std::fprintf(stderr, "guards_update_bench: no display or device (run under Xvfb)\n");
        std::exit(1);
    }
    application.update(stepSeconds);  // the level's load
    EntityManager& entities = EntityManager::getInstance();
    const btVector3 centre = entities.getPlayerPosition();
    for (int i = 0; i < extraGuards; ++i) {
        const float angle = 6.2831853f * float(i) / extraGuards;
        const float radius = 6.0f + float(i % 4) * 4.0f;
        const float x = centre.x() + radius * std::sin(angle), z = centre.z() + radius * std::cos(angle);
        // Facing the player: a guard looks along its front row with x negated.
        const float s = std::sin(angle), c = std::cos(angle);
        const Matrix spawn(-c, 0, -s, 0, 0, 1, 0, 0, s, 0, -c, 0, x, centre.y(), z, 1);
        EntityFactory::getInstance().createEnemy(spawn);
    }
    playerLoop.plan(centre);
    if (playerLoop.size() < 2)
        std::fprintf(stderr, "guards_update_bench: no open loop around the player's start; it stands still\n");
    open = true;
}

// What the guards did during the measured updates: which of them were suspicious (suspicion
// above zero) or chasing at some update, which planned a path, and how often the player could
// be seen.
class GuardsAtWork {
public:
    GuardsAtWork() {
        for (auto [entity, data] : EntityManager::getInstance().getComponents<EnemyDataComponent>()) {
            (void)entity;
            guards.push_back({data, data->plansMade, false, false});
        }
    }
    void look() {
        ++updates;
        for (Guard& guard : guards) {
            guard.suspicious |= guard.data->suspicion > 0.0f;
            guard.chasing |= guard.data->alertState == EnemyDataComponent::Chasing;
        }
        Entity* player = World::getInstance()->player;
        auto* shadow = player ? EntityManager::getInstance().getComponent<ShadowActionsComponent>(player) : nullptr;
        if (shadow && (shadow->visibility == ShadowActionsComponent::Visible ||
                       shadow->visibility == ShadowActionsComponent::Illuminated))
            ++playerSeeable;
    }
    void report(benchmark::State& state) const {
        int suspicious = 0, chasing = 0, planned = 0, plans = 0;
        for (const Guard& guard : guards) {
            suspicious += guard.suspicious;
            chasing += guard.chasing;
            planned += guard.data->plansMade > guard.plansBefore;
            plans += guard.data->plansMade - guard.plansBefore;
        }
        state.counters["guards"] = double(guards.size());
        state.counters["suspicious"] = suspicious;
        state.counters["chasing"] = chasing;
        state.counters["planned"] = planned;
        state.counters["plans_per_update"] = updates ? double(plans) / updates : 0.0;
        state.counters["player_seeable"] = updates ? double(playerSeeable) / updates : 0.0;
    }

private:
    struct Guard {
        EnemyDataComponent* data;
        int plansBefore;
        bool suspicious, chasing;
    };
    std::vector<Guard> guards;
    long updates = 0;
    long playerSeeable = 0;
};

void villageUpdateWithThirtyGuards(benchmark::State& state) {
    openVillage();
    World& world = *World::getInstance();
    GuardsAtWork work;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        playerLoop.step(world.player);
        world.update(stepSeconds);
        work.look();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    work.report(state);
    state.counters["share_of_step_budget"] = seconds / double(state.iterations()) / stepSeconds;
}

// The guards' part of it alone: the World updates with its behaviour-tree system held, which the
// benchmark then updates itself, timing that alone.
void guardTreesOfTheVillage(benchmark::State& state) {
    openVillage();
    World& world = *World::getInstance();
    DebugFlags& flags = DebugFlags::getInstance();
    BTSystem& system = BTSystem::getInstance();
    GuardsAtWork work;
    for (auto _ : state) {
        playerLoop.step(world.player);
        flags.aiPaused = true;
        world.update(stepSeconds);
        flags.aiPaused = false;
        const auto start = std::chrono::steady_clock::now();
        system.update(stepSeconds);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        work.look();
    }
    work.report(state);
}

}  // namespace

BENCHMARK(villageUpdateWithThirtyGuards)->Unit(benchmark::kMicrosecond)->MinTime(5.0)->Repetitions(3);
BENCHMARK(guardTreesOfTheVillage)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(3.0)->Repetitions(3);

BENCHMARK_MAIN();

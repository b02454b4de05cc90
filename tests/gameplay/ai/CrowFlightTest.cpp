// The crow the player summons, through the World's update with the fixed step and a timer the
// test moves: its appearance beside the player, its turn, its flight over the first waypoints
// toward the level's final one, its vanishing; the shapes of its flight; the levels where it
// has nowhere to fly; a turn on a slope; the shipped levels' hints to call it, read where they
// stand.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <cal3d/coreanimation.h>
#include <cal3d/model.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/debug/DebugFlags.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTCrow.h"
#include "gameplay/ai/StoryWorld.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/ModelPlacement.h"
#include "platform/gfx/DdsImage.h"
#include "platform/math/VectorTransforms.h"
#include "support/SignReading.h"
#include "support/WalkableGround.h"

namespace {

const btVector3 lift(0, 1, 0);
const btVector3 standsAbove(0, 0.7f, 0);

class CrowFlight : public StoryWorld {
protected:
    BTCrow* crowTree() {
        auto* component = EntityManager::getInstance().getComponent<BTComponent>(world().crow);
        return component ? static_cast<BTCrow*>(component->tree) : nullptr;
    }
    // Nodes 1, 2, ... at the points, each joined to the next; the last is the final waypoint.
    void waypoints(const std::vector<btVector3>& points) {
        WaypointGraph& graph = WaypointGraph::getInstance();
        for (size_t i = 0; i < points.size(); ++i) {
            graph.addNode(int(i) + 1, points[i]);
            if (i > 0) graph.addEdge(int(i), int(i) + 1, (points[i] - points[i - 1]).length());
        }
        graph.finalNodeId = int(points.size());
    }
    // A fixed box the rays do not pass.
    void wall(const btVector3& centre, const btVector3& halfExtents) {
        btTransform at;
        at.setIdentity();
        at.setOrigin(centre);
        PhysicsSystem::getInstance().createBox(at, btVector3(0, 0, 0), halfExtents, 0.0f);
    }
    // The particle effects of a kind, by the positions of their entities.
    std::vector<btVector3> effectsOfKind(int kind) {
        std::vector<btVector3> places;
        for (auto [entity, effect] : EntityManager::getInstance().getComponents<ParticleEffectComponent>())
            if (effect->kind == kind) places.push_back(positionOf(entity));
        return places;
    }
    ParticleEffectComponent* feathers() {
        for (auto [entity, effect] : EntityManager::getInstance().getComponents<ParticleEffectComponent>())
            if (entity->name == "crow_particles") return effect;
        return nullptr;
    }
    std::set<std::string> cyclesOfCrow() {
        std::set<std::string> names;
        auto* animation = EntityManager::getInstance().getComponent<AnimationComponent>(world().crow);
        for (CalAnimationCycle* cycle : animation->getCharacter()->getMixer()->getAnimationCycle())
            names.insert(cycle->getCoreAnimation()->getName());
        return names;
    }
    bool at(const char* node) { return crowTree()->current == crowTree()->findNode(node); }
    btVector3 crowFacing() {
        btVector3 front;
        transformOf(world().crow)->getFrontFlipX(front);
        return front;
    }
    static float headingDot(btVector3 a, btVector3 b) {
        a.setY(0);
        b.setY(0);
        return a.normalized().dot(b.normalized());
    }
    // The board's middle, and the way its face looks.
    btVector3 boardCentre(Entity* sign) {
        const Vector3 centre = placedBoard(sign).centre;
        return btVector3(centre.x, centre.y, centre.z);
    }
    btVector3 boardFacing(Entity* sign) {
        const Vector3 normal = placedBoard(sign).normal;
        return btVector3(normal.x, normal.y, normal.z);
    }
    struct PlacedBoard {
        Vector3 centre, normal, up, across;  // up and across: half the board's height and width
    };
    PlacedBoard placedBoard(Entity* sign) {
        auto* model = EntityManager::getInstance().getComponent<ModelComponent>(sign);
        ModelPlacement placement;
        PlacedBoard out{};
        if (!model || !model->getMesh() || !placeModel(sign, *model, placement)) return out;
        const CMesh& mesh = *model->getMesh();
        const Vector3 &c = mesh.boundsCentre, &h = mesh.boundsHalfExtents;
        auto placed = [&](float x, float y) {
            Vector3 local(c.x + x * h.x, c.y + y * h.y, c.z), world;
            vec3TransformCoord(&world, &local, &placement.world);
            return world;
        };
        out.centre = placed(0, 0);
        out.up = placed(0, 1) - out.centre;
        out.across = placed(1, 0) - out.centre;
        vec3Cross(&out.normal, &out.across, &out.up);
        vec3Normalize(&out.normal, &out.normal);
        return out;
    }
    // The height of each line's letters on the sign's picture ("tutorial\" and the sign's name), as
    // a share of the picture's height, from the top line down; the picture is read as a frame of the
    // board seen straight on.
    std::vector<float> letterHeightsOfTheHint(Entity* sign) {
        std::vector<float> heights;
        const std::string file = "data/textures/tutorial/" + sign->name + ".dds";
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        platform::gfx::DdsImage image;
        if (!platform::gfx::decodeDds(bytes.data(), bytes.size(), image)) return heights;
        const int w = int(image.width), h = int(image.height);
        const ReadSign read = readSign(image.pixels[0], w, PixelArea{w / 20, h / 10, w - w / 20, h - h / 10});
        for (const ReadLine& line : read.lines) heights.push_back(float(line.tallestLetter) / float(h));
        return heights;
    }
    // The gameplay camera turned from where the player stands to the board, as a reader turns it,
    // and left to settle behind the player; whether it then shows the whole board front on and
    // unobstructed, every line's letters at least 7 pixels high at 640 x 480.
    bool readsTheHint(Entity* sign, const std::vector<float>& letters) {
        Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera());
        auto* follow = camera ? dynamic_cast<CameraController3rd*>(camera->controller) : nullptr;
        if (!follow) return false;
        const PlacedBoard board = placedBoard(sign);
        for (int i = 0; i < 60; ++i) {
            const btVector3 player = positionOf(world().player);
            const Vector4 look(player.x(), player.y() + follow->lookHeight, player.z(), 0);
            Vector4 toBoard(board.centre.x - look.x, board.centre.y - look.y, board.centre.z - look.z, 0);
            vec4Normalize(&toBoard, &toBoard);
            follow->viewDir = toBoard;
            const Vector4 flat(toBoard.x, 0, toBoard.z, 0);
            vec4Normalize(&follow->horizontalDir, &flat);
            camera->update(1.0f / 60.0f);
        }
        const Vector3 eye(camera->eye.x, camera->eye.y, camera->eye.z);
        const Vector3 fromBoard = eye - board.centre;
        if (vec3Dot(&fromBoard, &board.normal) <= 0) return false;
        // Every corner and the middle on the screen and in sight.
        for (float x : {-1.0f, 0.0f, 1.0f})
            for (float y : {-1.0f, 0.0f, 1.0f}) {
                if (x != 0 && y == 0) continue;
                const Vector3 point = board.centre + board.across * (0.95f * x) + board.up * (0.95f * y) + board.normal * 0.02f;
                Vector4 p;
                vec3Transform(&p, &point, &camera->viewProjection);
                if (p.w <= 0 || std::fabs(p.x / p.w) > 1 || std::fabs(p.y / p.w) > 1) return false;
                if (PhysicsSystem::getInstance().rayTest(btVector3(eye.x, eye.y, eye.z), btVector3(point.x, point.y, point.z),
                                                         PhysicsSystem::sightRayMask))
                    return false;
            }
        // Each line's letters, as tall on the screen as the board's middle shows them.
        for (float share : letters) {
            const Vector3 half = board.up * share;  // the board's full height is twice `up`
            const Vector3 top = board.centre + half, bottom = board.centre - half;
            Vector4 a, b;
            vec3Transform(&a, &top, &camera->viewProjection);
            vec3Transform(&b, &bottom, &camera->viewProjection);
            const float pixels = std::fabs(a.y / a.w - b.y / b.w) * 0.5f * 480.0f;
            if (pixels < 7.0f) return false;
        }
        return true;
    }
    // Summons the crow and runs the update in which it first appears.
    BTCrow* summon() {
        world().summonCrow();
        update();
        return crowTree();
    }
};

TEST_F(CrowFlight, TheSummonedCrowAppearsBesideThePlayerFliesItsCurveAndVanishes) {
    enter("field", playerLevel());
    // A wall between the player and the way out: the crow flies round it over the graph.
    wall(btVector3(0, 1.5f, 5), btVector3(2, 1.5f, 0.2f));
    const btVector3 n1(3, 0.5f, 8), n2(3, 0.5f, 0), n3(0, 0.5f, -8);
    waypoints({n1, n2, n3, btVector3(0, 0.5f, -20)});
    Entity* crow = world().crow;
    ASSERT_NE(crow, nullptr);
    update();
    EXPECT_FALSE(crow->active) << "until it is summoned";
    ASSERT_NE(feathers(), nullptr);
    EXPECT_FALSE(feathers()->emitting);

    BTCrow* tree = summon();
    EXPECT_TRUE(crow->active);
    const btVector3 player = positionOf(world().player);
    // The player lifted by 1, then 0.7 toward the first waypoint, then the first three waypoints
    // lifted: the fourth is behind the wall.
    const btVector3 d = (n1 - player).normalized() * 0.7f;
    const std::vector<btVector3> expected = {player + lift, player + d + lift, n1 + lift, n2 + lift, n3 + lift};
    ASSERT_EQ(tree->flightPoints.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(near(tree->flightPoints[i], expected[i])) << i;

    // Beside the player, 0.7 above the curve's start, looking back at the player, in a burst of
    // feathers with a whoosh and its loop fading in.
    EXPECT_TRUE(near(positionOf(crow), expected[1] + standsAbove));
    EXPECT_GT(crowFacing().dot(-d.normalized()), 0.999f);
    ASSERT_EQ(effectsOfKind(13).size(), 1u);
    EXPECT_TRUE(near(effectsOfKind(13)[0], expected[1] + standsAbove - btVector3(0, 0.75f, 0)));
    EXPECT_TRUE(feathers()->emitting);
    ASSERT_TRUE(sound("shadow_explosion") && sound("crow"));
    EXPECT_EQ(sound("shadow_explosion")->file, "data/sfx/whoosh1.ogg");
    EXPECT_FLOAT_EQ(sound("shadow_explosion")->targetVolume, 0.5f);
    EXPECT_EQ(sound("crow")->file, "data/sfx/ravenloop.wav");
    EXPECT_FLOAT_EQ(sound("crow")->targetVolume, 1.0f);
    EXPECT_LT(sound("crow")->volume, 0.1f) << "the loop fades in";
    EXPECT_EQ(tree->loopSound, sound("crow"));
    EXPECT_EQ(cyclesOfCrow(), std::set<std::string>{"idle_fly"});

    // The appearance lasts one second of real time, its first update included: 59 updates of
    // 17 ms.
    int updates = 1;
    while (at("appear")) {
        update();
        ++updates;
    }
    EXPECT_EQ(updates, 59);

    // It turns at most 0.05 a tick, about a half turn here, toward the way.
    updates = 0;
    while (at("rotate") && updates < 200) {
        update();
        ++updates;
    }
    EXPECT_GT(updates, 40);
    EXPECT_LE(updates, 64);
    EXPECT_GT(headingDot(crowFacing(), tree->flightDirection), 0.99f);

    // Two segments of five seconds each. A stall of the game stops it where it is.
    float closestToN1 = 1e9f, closestToN2 = 1e9f;
    updates = 0;
    bool stalled = false;
    while (crow->active && updates < 1000) {
        if (updates == 300 && !stalled) {
            const btVector3 before = positionOf(crow);
            const float parameter = tree->pathParameter;
            update(2500);
            EXPECT_EQ(world().frameDt, 0.0f);
            EXPECT_TRUE(near(positionOf(crow), before, 0.0f)) << "nothing moves after a gap of over 2 s";
            EXPECT_EQ(tree->pathParameter, parameter);
            stalled = true;
            continue;
        }
        update();
        ++updates;
        if (updates == 100) {
            EXPECT_EQ(cyclesOfCrow(), std::set<std::string>{"fly"});
        }
        if (!crow->active) break;
        closestToN1 = std::min(closestToN1, (positionOf(crow) - (n1 + lift + standsAbove)).length());
        closestToN2 = std::min(closestToN2, (positionOf(crow) - (n2 + lift + standsAbove)).length());
    }
    // 0.2 segments a second: the parameter reaches 2 in the 589th update; the next vanishes.
    EXPECT_EQ(updates, 590);
    EXPECT_LT(closestToN1, 0.05f) << "the curve runs through the waypoints";
    EXPECT_LT(closestToN2, 0.05f);

    // Gone in a second burst, its loop stopped at once, ready to start again.
    EXPECT_FALSE(crow->active);
    EXPECT_EQ(tree->lastActionName, "disappear");
    EXPECT_EQ(tree->current, nullptr);
    EXPECT_EQ(tree->pathParameter, 0.0f);
    EXPECT_FALSE(feathers()->emitting);
    EXPECT_FLOAT_EQ(sound("crow")->targetVolume, 0.0f);
    const std::vector<btVector3> bursts = effectsOfKind(13);
    EXPECT_TRUE(std::any_of(bursts.begin(), bursts.end(), [&](const btVector3& p) {
        return near(p, positionOf(crow) - btVector3(0, 0.75f, 0));
    }));
    const btVector3 resting = positionOf(crow);
    for (int i = 0; i < 30; ++i) update();
    EXPECT_TRUE(near(positionOf(crow), resting, 0.0f)) << "a hidden crow is not ticked";
}

TEST_F(CrowFlight, EverySummonsStartsANewFlightFromWhereThePlayerIs) {
    enter("field", playerLevel());
    wall(btVector3(0, 1.5f, 5), btVector3(2, 1.5f, 0.2f));
    waypoints({btVector3(3, 0.5f, 8), btVector3(3, 0.5f, 0), btVector3(0, 0.5f, -8), btVector3(0, 0.5f, -20)});
    update();
    BTCrow* tree = summon();
    for (int i = 0; i < 200; ++i) update();
    ASSERT_EQ(tree->lastActionName, "trackNextPoint");
    const size_t burstsBefore = effectsOfKind(13).size();

    // Summoned again in mid-flight: it comes again beside the player, from the start.
    world().summonCrow();
    EXPECT_TRUE(tree->flightPoints.empty());
    EXPECT_EQ(tree->pathParameter, 0.0f);
    update();
    EXPECT_EQ(tree->lastActionName, "appear");
    ASSERT_EQ(tree->flightPoints.size(), 5u);
    EXPECT_TRUE(near(positionOf(world().crow), tree->flightPoints[1] + standsAbove));
    EXPECT_EQ(effectsOfKind(13).size(), burstsBefore + 1);
}

// The flight's control points by what the player sees of the path.
TEST_F(CrowFlight, TheFlightLiftsTheWaypointsAndSkipsTheFirstWhenTheSecondIsInView) {
    struct Case {
        const char* what;
        btVector3 wallCentre, wallHalf;
        std::vector<btVector3> nodes;
        // Indices into the nodes of the control points after the first two, with their lifts.
        std::vector<std::pair<int, float>> rest;
        int towardNode;
    };
    const Case cases[] = {
        {"the second waypoint behind the wall: every waypoint kept, all lifted",
         btVector3(0, 1.5f, 5), btVector3(2, 1.5f, 0.2f),
         {btVector3(3, 0.5f, 8), btVector3(3, 0.5f, 0), btVector3(0, 0.5f, -8), btVector3(0, 0.5f, -20)},
         {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}}, 0},
        {"the second waypoint in view: the first is left out",
         btVector3(-1, 1.5f, 5), btVector3(1, 1.5f, 0.2f),
         {btVector3(3, 0.5f, 8), btVector3(3, 0.5f, 0), btVector3(0, 0.5f, -8), btVector3(0, 0.5f, -20)},
         {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}}, 1},
        // A lone final waypoint behind the wall: the path is that waypoint and the goal on it.
        {"two points: the flight comes down to the final waypoint",
         btVector3(0, 1.5f, 5), btVector3(2, 1.5f, 0.2f),
         {btVector3(0, 0.5f, -2)},
         {{0, 1.0f}, {0, 0.0f}, {0, 0.0f}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter("field", playerLevel());
        wall(c.wallCentre, c.wallHalf);
        waypoints(c.nodes);
        update();
        BTCrow* tree = summon();
        ASSERT_TRUE(world().crow->active);
        const btVector3 player = positionOf(world().player);
        const btVector3 d = (c.nodes[size_t(c.towardNode)] - player).normalized() * 0.7f;
        ASSERT_EQ(tree->flightPoints.size(), 2 + c.rest.size());
        EXPECT_TRUE(near(tree->flightPoints[0], player + lift));
        EXPECT_TRUE(near(tree->flightPoints[1], player + d + lift));
        for (size_t i = 0; i < c.rest.size(); ++i)
            EXPECT_TRUE(near(tree->flightPoints[2 + i], c.nodes[size_t(c.rest[i].first)] + lift * c.rest[i].second))
                << "control point " << 2 + i;
        world().unloadLevel();
        WaypointGraph::getInstance().clear();
    }
}

// Where there is no way to show, the crow goes again before it shows up: no burst, no sound.
TEST_F(CrowFlight, WithNowhereToFlyTheCrowGoesAwayWithoutAppearing) {
    struct Case {
        const char* what;
        std::vector<btVector3> nodes;
        int finalNode;
    };
    const Case cases[] = {
        {"no navigation graph", {}, -1},
        {"a graph without a final waypoint", {btVector3(3, 0.5f, 8), btVector3(3, 0.5f, 0)}, -1},
        {"a final waypoint left over from an earlier level's graph", {btVector3(3, 0.5f, 8)}, 7},
        {"the final waypoint in plain view: a path of one point", {btVector3(3, 0.5f, 8), btVector3(0, 0.5f, -20)}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter("field", playerLevel());
        waypoints(c.nodes);
        WaypointGraph::getInstance().finalNodeId = c.finalNode;
        update();
        const btVector3 resting = positionOf(world().crow);
        BTCrow* tree = summon();
        EXPECT_FALSE(world().crow->active);
        EXPECT_TRUE(tree->flightPoints.empty());
        EXPECT_TRUE(effectsOfKind(13).empty());
        EXPECT_EQ(sound("shadow_explosion"), nullptr);
        EXPECT_EQ(sound("crow"), nullptr);
        for (int i = 0; i < 10; ++i) update();
        EXPECT_TRUE(near(positionOf(world().crow), resting, 0.0f));
        EXPECT_EQ(tree->lastActionName, "appear");
        world().unloadLevel();
        WaypointGraph::getInstance().clear();
    }
}

// The levels shipped with the game put the crow's hint where the crow has a way to show: from
// every spot of the ground a player walks to from which the hint can be read, C brings the crow.
// A reader stands on the spot with the gameplay camera turned to the board; the hint can be read
// when the camera sees the whole board, front on and unobstructed, with the letters of every
// line of it at least 7 pixels high at 640 x 480 (the bar the sign tests read signs at). The
// lines' letters are measured on the sign's own picture.
TEST_F(CrowFlight, WhereverAPlayerCanReadTheCrowsHintTheCrowShowsUp) {
    // The levels without their story: no scene takes the player over.
    DebugFlags::getInstance().triggersOn = false;
    struct Level {
        const char* name;
        // Where the player walks on by it, looking for the way on: the hint is read from there too.
        float wayLeft, wayRight, wayFar, wayNear;
    };
    // The village's hint faces the street a player walks up from the checkpoint; the cemetery's
    // is read from off the walk.
    const Level levels[] = {{"cementerio", 0, 0, 0, 0}, {"aldea", -1.5f, 1.5f, 0.0f, 18.0f}};
    for (const Level& level : levels) {
        SCOPED_TRACE(level.name);
        world().levelName = level.name;
        world().enter();
        Entity* sign = named("t007_k");
        ASSERT_NE(sign, nullptr);
        const std::vector<float> letters = letterHeightsOfTheHint(sign);
        ASSERT_EQ(letters.size(), 2u) << "the key and what it does";
        Entity* player = world().player;
        auto* character = EntityManager::getInstance().getComponent<CharacterControllerComponent>(player);
        ASSERT_NE(character, nullptr);
        const auto& body = *static_cast<const btConvexShape*>(character->controller->getGhostObject()->getCollisionShape());
        btCollisionWorld& physics = *PhysicsSystem::getInstance().getWorld();
        physics.updateAabbs();
        const btVector3 board = boardCentre(sign), facing = boardFacing(sign);
        const std::vector<GroundCell> ground =
            walkableGroundFrom(physics, body, board + facing * 2.0f, positionOf(player).y(), 0.5f, 14.0f);
        int readers = 0, onTheWay = 0;
        for (const GroundCell& cell : ground) {
            if (!cell.onGround) continue;
            const btVector3 at(cell.x, positionOf(player).y(), cell.z);
            if ((at - board).dot(facing) <= 0) continue;
            character->controller->warp(at);
            update();
            if (!readsTheHint(sign, letters)) continue;
            ++readers;
            onTheWay += cell.x >= level.wayLeft && cell.x <= level.wayRight && cell.z >= board.z() + level.wayFar &&
                        cell.z <= board.z() + level.wayNear;
            BTCrow* tree = summon();
            EXPECT_TRUE(world().crow->active && !tree->flightPoints.empty())
                << "called at (" << at.x() << ", " << at.z() << "), where the hint can be read";
        }
        std::printf("[crow] %s: the hint can be read from %d spots\n", level.name, readers);
        EXPECT_GT(readers, 20);
        if (level.wayNear > level.wayFar) {
            EXPECT_GT(onTheWay, 3) << "read from the way a player walks";
        }
        world().unloadLevel();
    }
    DebugFlags::getInstance().triggersOn = true;
}

// A crow looking back level at the player while its way climbs: its turn, about the vertical,
// brings its heading round but never its tilt.
TEST_F(CrowFlight, ACrowTurningOnASlopeFinishesItsTurn) {
    enter("field", playerLevel());
    wall(btVector3(0, 1.5f, 5), btVector3(2, 1.5f, 0.2f));
    waypoints({btVector3(2, 1.5f, 7), btVector3(4, 7, 3), btVector3(4, 9, -4), btVector3(0, 9, -20)});
    update();
    BTCrow* tree = summon();
    ASSERT_EQ(tree->flightPoints.size(), 5u);
    while (at("appear")) update();
    // It looks back level, so its tilt is not the way's.
    tree->orientModel(btVector3(-tree->flightDirection.x(), 0, -tree->flightDirection.z()), tree->currentPoint);

    // Turned the same way about the vertical, the crow's front never comes within the 0.99 of
    // the way that a test of all three directions asks for.
    Entity* probe = EntityManager::getInstance().createEntity();
    auto* copy = new TransformComponent(probe, *transformOf(world().crow)->local);
    EntityManager::getInstance().addComponent(copy, probe);
    const btVector3 way(-tree->flightDirection.x(), tree->flightDirection.y(), tree->flightDirection.z());
    float best = -1.0f;
    for (int i = 0; i < 200; ++i) {
        copy->turnTowardDirection(tree->flightDirection, 0.05f);
        best = std::max(best, copy->getFront()->dot(way));
    }
    EXPECT_LT(best, 0.99f) << "the slope is steep enough to show the fault";

    int updates = 0;
    while (at("rotate") && updates < 200) {
        update();
        ++updates;
    }
    EXPECT_LE(updates, 64) << "the turn ends";
    EXPECT_EQ(tree->lastActionName, "rotate");
    EXPECT_GT(headingDot(crowFacing(), tree->flightDirection), 0.99f);
    // Done turning, it faces the way, climb and all.
    EXPECT_GT(crowFacing().dot(tree->flightDirection.normalized()), 0.999f);
    update();
    EXPECT_EQ(tree->lastActionName, "trackNextPoint");
}

}  // namespace

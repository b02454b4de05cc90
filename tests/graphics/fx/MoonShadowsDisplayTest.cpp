// The moon's shadows of the levels as the game draws and counts them after "Start". Along a row
// of points across the edge of a shadow on the ground, a point where the game counts the feet of
// a player standing there out of the moon's light shows no moonlight on the screen (the frame
// against the same frame with the ground's baked light taken away: nothing changes there), and
// a point it counts in the moonlight shows it clearly, so the shadowed ground is drawn darker
// than the moonlit ground beside it. A player put on either side is on shadow or visible as the
// ground there shows. The forward draw mode shows the same shadows on ground that keeps its colour.
// What a player stands on over the ground (the tops of walls, roofs, slabs, steps, the fountain)
// shows the moonlight in the same way where the game counts a player standing there in it, and
// a player put there is visible or on shadow as it shows; their sides, turned toward the moon or
// away from it, show none of the moonlight of the tops over them. Across a shadow's edge the aim
// takes a teleport's target exactly where a player standing there is counted on shadow. On a
// sloped roof, where a body standing on the slope stands higher than on level ground, the real
// player let down onto it stands with its feet where the lightmaps were baked and the aim asks,
// and is seen there exactly where they count it in the moonlight.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/physics/RigidbodyComponent.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "gameplay/player/StandingFeet.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/RendererSystem.h"
#include "platform/math/VectorTransforms.h"
#include "support/GameFrames.h"
#include "support/MoonlitGround.h"
#include "support/ScreenPoints.h"
#include "support/WalkableGround.h"

namespace {

// A row of points on the ground from one end to the other, crossing the edge of a shadow.
struct Row {
    Vector3 from, to;
};

class MoonShadows : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        // The level as it is played: its story's triggers stay off and its guards stand still.
        DebugFlags::getInstance().triggersOn = false;
        DebugFlags::getInstance().aiPaused = true;
    }

    AUTPlayer* automaton() {
        Entity* player = World::getInstance()->player;
        auto* component = player ? EntityManager::getInstance().getComponent<AutomatComponent>(player) : nullptr;
        return component ? static_cast<AUTPlayer*>(component->automat) : nullptr;
    }
    static bool countedInTheMoonlight(const Vector3& ground) {
        return LightManager::getInstance().isLitByDirectionalLight(feetStandingAt(ground.x, ground.y, ground.z));
    }
    // The frame as drawn, and again without the light baked into the ground.
    void frames(std::vector<uint32_t>& baked, std::vector<uint32_t>& withoutBakedLight) {
        baked = frame();
        BakedLightTakenAway taken;
        withoutBakedLight = frame();
    }

    struct Spot {
        Vector3 ground;
        bool moonlit;
        long pixel;
    };
    // The points of the row every quarter metre, seen from above one side of it, that lie well
    // inside the moonlight or a shadow (the count is the same half a metre either way) and out
    // of the lanterns' light; at least three of each.
    std::vector<Spot> spotsAcross(const Row& row) {
        const Vector3 middle = (row.from + row.to) * 0.5f;
        const Vector3 along = row.to - row.from;
        const float length = std::sqrt(along.x * along.x + along.z * along.z);
        const Vector3 side = Vector3(-along.z, 0, along.x) * (1.0f / length);
        CameraSystem& cameras = CameraSystem::getInstance();
        cameras.setActiveCamera(cameras.getRailCamera());
        Camera* camera = CameraSystem::getCamera(cameras.getRailCamera());
        camera->lookAt(Vector4(middle + side * 4.0f + Vector3(0, 0.6f * length, 0), 0), Vector4(middle, 0),
                       Vector4(0, 1, 0, 0));
        camera->update(1.0f / 60.0f);

        const int steps = int(length / 0.25f);
        std::vector<bool> moonlit;
        for (int i = 0; i <= steps; ++i) moonlit.push_back(countedInTheMoonlight(row.from + along * (float(i) / float(steps))));
        std::vector<Spot> spots;
        int lit = 0, dark = 0;
        for (int i = 2; i + 2 <= steps; ++i) {
            bool clear = true;
            for (int j = i - 2; j <= i + 2; ++j) clear = clear && moonlit[size_t(j)] == moonlit[size_t(i)];
            const Vector3 ground = row.from + along * (float(i) / float(steps));
            if (!clear || LightManager::getInstance().isLitByPointLight(feetStandingAt(ground.x, ground.y, ground.z), 0.0f))
                continue;
            const long pixel = pixelShowing(ground, W, H);
            EXPECT_GE(pixel, 0) << "the row is on the screen";
            if (pixel < 0) continue;
            spots.push_back({ground, moonlit[size_t(i)], pixel});
            (moonlit[size_t(i)] ? lit : dark) += 1;
        }
        EXPECT_GE(lit, 3) << "the row reaches into the moonlight";
        EXPECT_GE(dark, 3) << "and into a shadow";
        return spots;
    }

    // Each point of the row shows the moonlight where the game counts it and none where not; the
    // shadowed points are darker on the screen than the moonlit ones.
    void theShadowIsDrawnWhereItCounts(const Row& row) {
        const std::vector<Spot> spots = spotsAcross(row);
        std::vector<uint32_t> baked, withoutBakedLight;
        frames(baked, withoutBakedLight);
        long litSum = 0, darkSum = 0;
        int lit = 0, dark = 0;
        for (const Spot& spot : spots) {
            SCOPED_TRACE("at " + std::to_string(spot.ground.x) + ", " + std::to_string(spot.ground.z) +
                         (spot.moonlit ? ", counted moonlit" : ", counted in shadow"));
            const long shown = brightnessAround(baked, W, H, spot.pixel, 1);
            const long moonlight = shown - brightnessAround(withoutBakedLight, W, H, spot.pixel, 1);
            if (spot.moonlit) {
                EXPECT_GT(moonlight, 9 * 12) << "the moonlight shows";
                litSum += shown, ++lit;
            } else {
                EXPECT_EQ(moonlight, 0) << "no moonlight in the shadow";
                darkSum += shown, ++dark;
            }
        }
        if (lit && dark) {
            EXPECT_LT(darkSum / dark, litSum / lit) << "the shadow is the darker ground";
        }
    }

    // A player standing on each side of the row: visible in the moonlight, on shadow in the dark.
    void aPlayerThereIsCountedSo(const Row& row) {
        AUTPlayer* player = automaton();
        ASSERT_NE(player, nullptr);
        bool sawLit = false, sawDark = false;
        for (const Spot& spot : spotsAcross(row)) {
            if (spot.moonlit ? sawLit : sawDark) continue;
            SCOPED_TRACE("at " + std::to_string(spot.ground.x) + ", " + std::to_string(spot.ground.z));
            player->transform->setPosition(btVector3(spot.ground.x, standingHeight + 0.1f, spot.ground.z));
            for (int i = 0; i < 3; ++i) pass();
            const btVector3 stands = *player->transform->getPosition();
            ASSERT_LT(btVector3(stands.x() - spot.ground.x, 0, stands.z() - spot.ground.z).length(), 0.2f)
                << "the player stands there";
            EXPECT_EQ(player->shadowActions->visibility,
                      spot.moonlit ? ShadowActionsComponent::Visible : ShadowActionsComponent::OnShadow);
            (spot.moonlit ? sawLit : sawDark) = true;
        }
        EXPECT_TRUE(sawLit && sawDark);
    }

    // The player's body, as the physics world holds it.
    static const btConvexShape& bodyOfThePlayer() {
        Entity* player = World::getInstance()->player;
        auto* character = EntityManager::getInstance().getComponent<CharacterControllerComponent>(player);
        return *static_cast<const btConvexShape*>(character->controller->getGhostObject()->getCollisionShape());
    }

    // --- the aim across a shadow's edge ---

    // Along the row, a tenth of a metre apart: the real aim, from a little way off, takes the
    // point as a teleport's target exactly where the game counts a player standing there on
    // shadow, and a player put there is on shadow exactly there. The picture shows no moonlight
    // at the points dark by the count and shows it at those moonlit, wherever the count changes
    // no nearer than a texel and a half of the lightmap (a quarter of a metre).
    void theAimTakesThePointsWhereTheShadowIsDrawnAndCounted(const Row& row, bool playerInPlay) {
        AUTPlayer* player = automaton();
        ASSERT_NE(player, nullptr);
        const Vector3 along = row.to - row.from;
        const float length = std::sqrt(along.x * along.x + along.z * along.z);
        const Vector3 side = Vector3(-along.z, 0, along.x) * (1.0f / length);
        auto pointAt = [&](float d) { return row.from + along * (d / length); };
        // Where the count changes along the row, to the centimetre.
        std::vector<float> changes;
        for (float d = 0.01f; d <= length; d += 0.01f)
            if (countedInTheMoonlight(pointAt(d)) != countedInTheMoonlight(pointAt(d - 0.01f))) changes.push_back(d);
        ASSERT_FALSE(changes.empty()) << "the row crosses a shadow's edge";

        std::vector<uint32_t> baked, withoutBakedLight;
        spotsAcross(row);  // the view of the row
        frames(baked, withoutBakedLight);
        CameraSystem& cameras = CameraSystem::getInstance();
        Camera* aim = CameraSystem::getCamera(cameras.getGameplayCamera());
        btCollisionWorld& world = *PhysicsSystem::getInstance().getWorld();
        const btConvexShape& playerBody = bodyOfThePlayer();
        int taken = 0, refused = 0, compared = 0;
        for (float d = 0.0f; d <= length; d += 0.1f) {
            const Vector3 ground = pointAt(d);
            SCOPED_TRACE("at " + std::to_string(d) + " m along the row (" + std::to_string(ground.x) + ", " +
                         std::to_string(ground.z) + ")");
            if (LightManager::getInstance().isLitByPointLight(feetStandingAt(ground.x, ground.y, ground.z), 0.0f)) continue;
            // The aim, from above one side of the row, down onto the point.
            aim->lookAt(Vector4(ground + side * 1.5f + Vector3(0, 3, 0), 0), Vector4(ground, 0), Vector4(0, 1, 0, 0));
            player->shadowActions->pickTarget();
            player->shadowActions->validateTarget();
            const btVector3 target = player->shadowActions->aimPoint;
            ASSERT_LT((target - btVector3(ground.x, ground.y, ground.z)).length(), 0.02f) << "the aim falls on the point";
            ASSERT_TRUE(player->shadowActions->targetFound);
            const bool takes = player->shadowActions->targetValid;
            const bool moonlit = countedInTheMoonlight(Vector3(target.x(), target.y(), target.z()));
            EXPECT_EQ(takes, !moonlit) << "the aim takes the point where a player standing there is on shadow";
            (takes ? taken : refused) += 1;

            float nearestChange = 1e9f;
            for (float change : changes) nearestChange = std::min(nearestChange, std::abs(change - d));
            const long pixel = pixelShowing(ground, W, H);
            if (nearestChange >= 0.25f && pixel >= 0) {
                ++compared;
                const long moonlight =
                    brightnessAround(baked, W, H, pixel, 1) - brightnessAround(withoutBakedLight, W, H, pixel, 1);
                if (takes)
                    EXPECT_EQ(moonlight, 0) << "the point taken shows no moonlight";
                else
                    EXPECT_GT(moonlight, 9 * 12) << "the point refused shows the moonlight";
            }

            // A player standing there, where its body has room.
            if (!playerInPlay || bodyTouchesTheLevel(world, playerBody, target + btVector3(0, standingHeight + 0.05f, 0)))
                continue;
            player->transform->setPosition(btVector3(target.x(), target.y() + standingHeight + 0.1f, target.z()));
            for (int i = 0; i < 3; ++i) pass();
            const btVector3 stands = *player->transform->getPosition();
            ASSERT_LT(btVector3(stands.x() - target.x(), 0, stands.z() - target.z()).length(), 0.01f)
                << "the player stands there";
            EXPECT_EQ(player->shadowActions->visibility,
                      takes ? ShadowActionsComponent::OnShadow : ShadowActionsComponent::Visible);
        }
        EXPECT_GE(taken, 5) << "the aim takes the shadow";
        EXPECT_GE(refused, 5) << "and refuses the moonlight";
        EXPECT_GE(compared, 6) << "points well off the edge shown";
    }

    // --- the surfaces a player stands on above the ground ---

    // A point of a face turned up where a player stands on the object's body, and whether the
    // game counts the feet of a player standing there in the moonlight.
    struct Perch {
        btVector3 drawn, floor;
        bool moonlit;
    };
    // For a face of the object drawn over (x, z), where a player stands on the body and whether
    // the game counts it in the moonlight; false where nothing is drawn to stand on or a point
    // light reaches the feet.
    static bool countedOver(const FloorFaces& faces, btCollisionObject& body, float x, float z, Perch& perch) {
        float y = 0;
        int group = 0;
        btVector3 normal, feet;
        if (!faces.highestOver(x, z, y, group)) return false;
        perch.drawn = btVector3(x, y, z);
        if (!floorOnTheBody(body, perch.drawn, 2 * standingHeight, perch.floor, normal) ||
            !feetStandingOn(perch.floor, normal, feet))
            return false;
        perch.moonlit = LightManager::getInstance().isLitByDirectionalLight(feet);
        return !LightManager::getInstance().isLitByPointLight(feet, 0.0f);
    }
    // The points of the faces of the object's material, a quarter of a metre apart, that lie a
    // tenth of a metre inside the faces' outline (where the picture outlines them), and where the
    // count is the same wherever the faces lie within a third of a metre along both axes.
    static std::vector<Perch> perchesOn(Entity* entity, int group, btCollisionObject& body) {
        const FloorFaces faces(entity, group);
        btVector3 lo, hi;
        body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
        std::vector<Perch> perches;
        const btVector3 ways[4] = {btVector3(1, 0, 0), btVector3(-1, 0, 0), btVector3(0, 0, 1), btVector3(0, 0, -1)};
        for (float x = lo.x() + 0.1f; x < hi.x(); x += 0.25f)
            for (float z = lo.z() + 0.1f; z < hi.z(); z += 0.25f) {
                Perch perch;
                if (!countedOver(faces, body, x, z, perch)) continue;
                bool clear = true;
                for (const btVector3& way : ways) {
                    float y = 0;
                    int besideGroup = 0;
                    const btVector3 inside = perch.drawn + way * 0.1f;
                    clear = clear && faces.highestOver(inside.x(), inside.z(), y, besideGroup) &&
                            std::abs(y - perch.drawn.y()) < 0.1f;
                    for (float d : {0.11f, 0.22f, 0.33f}) {
                        const btVector3 at = perch.drawn + way * d;
                        Perch beside;
                        if (!faces.highestOver(at.x(), at.z(), y, besideGroup)) continue;
                        clear = clear && countedOver(faces, body, at.x(), at.z(), beside) && beside.moonlit == perch.moonlit;
                    }
                }
                if (clear) perches.push_back(perch);
            }
        return perches;
    }
    // The world point drawn at a pixel, from the depth target of the last frame.
    btVector3 drawnAt(const std::vector<float>& depth, long pixel) {
        Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
        Matrix inverse;
        matrixInverse(&inverse, nullptr, &camera->viewProjection);
        const float column = float(pixel % W) + 0.5f, row = float(pixel / W) + 0.5f;
        const Vector4 clip(column / float(W) * 2.0f - 1.0f, 1.0f - row / float(H) * 2.0f, depth[size_t(pixel)], 1.0f);
        Vector4 world;
        vec4Transform(&world, &clip, &inverse);
        return btVector3(world.x / world.w, world.y / world.w, world.z / world.w);
    }
    // The objects standing above the ground that the aim reaches: what a player may be
    // teleported onto over it.
    std::vector<Entity*> surfacesAboveTheGround() {
        std::vector<Entity*> found;
        EntityManager& entities = EntityManager::getInstance();
        for (auto [entity, model] : entities.getComponents<ModelComponent>()) {
            auto* rigidbody = entities.getComponent<RigidbodyComponent>(entity);
            const btBroadphaseProxy* entry = rigidbody && rigidbody->body ? rigidbody->body->getBroadphaseHandle() : nullptr;
            if (!entry || entry->m_collisionFilterGroup != PhysicsSystem::visibleGeometryGroup) continue;
            btVector3 lo, hi;
            rigidbody->body->getCollisionShape()->getAabb(rigidbody->body->getWorldTransform(), lo, hi);
            if (hi.y() > 0.1f) found.push_back(entity);
        }
        return found;
    }

    // Each such surface seen from above: at each point of its faces turned up the moonlight shows
    // where the game counts a player standing there in it, and none where it counts it on shadow. A player put
    // on the first few of each kind stands there visible or on shadow. Returns the points seen
    // moonlit and in shadow.
    void theSurfacesShowTheMoonlightWhereItCounts(bool playerInPlay, int& moonlit, int& shadowed) {
        moonlit = shadowed = 0;
        AUTPlayer* player = automaton();
        ASSERT_NE(player, nullptr);
        std::vector<std::pair<btVector3, bool>> toStandOn;
        int litToStandOn = 0, darkToStandOn = 0;
        EntityManager& entities = EntityManager::getInstance();
        btCollisionWorld& world = *PhysicsSystem::getInstance().getWorld();
        const btConvexShape& playerBody = bodyOfThePlayer();
        // The fires, smoke and fireflies, which move between two frames, are left out.
        DebugFlags::getInstance().particlesOn = false;
        for (Entity* entity : surfacesAboveTheGround()) {
            SCOPED_TRACE(entity->name);
            btCollisionObject& body = *entities.getComponent<RigidbodyComponent>(entity)->body;
            std::vector<Perch> perches;
            const size_t materials = entities.getComponent<ModelComponent>(entity)->getMaterials().size();
            for (size_t group = 0; group < materials; ++group) {
                const std::vector<Perch> found = perchesOn(entity, int(group), body);
                perches.insert(perches.end(), found.begin(), found.end());
            }
            if (perches.empty()) continue;
            btVector3 lo, hi;
            body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
            const btVector3 centre = (lo + hi) * 0.5f;
            const float size = std::max(hi.x() - lo.x(), hi.z() - lo.z());
            CameraSystem& cameras = CameraSystem::getInstance();
            cameras.setActiveCamera(cameras.getRailCamera());
            Camera* camera = CameraSystem::getCamera(cameras.getRailCamera());
            const Vector3 above(centre.x(), hi.y(), centre.z());
            camera->lookAt(Vector4(above + Vector3(0.5f, 1.5f + 0.6f * size, 1.0f), 0), Vector4(above, 0),
                           Vector4(0, 1, 0, 0));
            camera->update(1.0f / 60.0f);
            std::vector<uint32_t> baked, withoutBakedLight;
            baked = frame();
            const std::vector<float> depth = readDepth(RendererSystem::getInstance().depthRT);
            {
                BakedLightTakenAway taken;
                withoutBakedLight = frame();
            }
            for (const Perch& perch : perches) {
                const Vector3 point(perch.drawn.x(), perch.drawn.y(), perch.drawn.z());
                const long pixel = pixelShowing(point, W, H);
                // Only where the pixel shows this face (another face, a water's, another body or a
                // character may lie over it).
                if (pixel < 0 || depth.empty() || drawnAt(depth, pixel).distance(perch.drawn) > 0.1f) continue;
                SCOPED_TRACE("at " + std::to_string(point.x) + ", " + std::to_string(point.y) + ", " +
                             std::to_string(point.z) + (perch.moonlit ? ", counted moonlit" : ", counted in shadow"));
                const long moonlight =
                    brightnessAround(baked, W, H, pixel, 1) - brightnessAround(withoutBakedLight, W, H, pixel, 1);
                if (perch.moonlit) {
                    EXPECT_GT(moonlight, 9 * 12) << "the moonlight shows";
                    ++moonlit;
                } else {
                    EXPECT_EQ(moonlight, 0) << "no moonlight in the shadow";
                    ++shadowed;
                }
                // A few of each kind, where a player has room to stand, to stand on.
                int& kind = perch.moonlit ? litToStandOn : darkToStandOn;
                btVector3 feet;
                const btVector3 lift(0, ShadowActionsComponent::feetBelowPosition + 0.05f, 0);
                if (kind < 3 && feetStandingOn(perch.floor, btVector3(0, 1, 0), feet) &&
                    !bodyTouchesTheLevel(world, playerBody, feet + lift)) {
                    toStandOn.push_back({perch.floor, perch.moonlit});
                    ++kind;
                }
            }
        }
        DebugFlags::getInstance().particlesOn = true;
        if (!playerInPlay) return;
        for (const auto& [floor, lit] : toStandOn) {
            SCOPED_TRACE("standing at " + std::to_string(floor.x()) + ", " + std::to_string(floor.y()) + ", " +
                         std::to_string(floor.z()));
            player->transform->setPosition(btVector3(floor.x(), floor.y() + standingHeight + 0.3f, floor.z()));
            for (int i = 0; i < 3; ++i) pass();
            const btVector3 stands = *player->transform->getPosition();
            ASSERT_LT(btVector3(stands.x() - floor.x(), 0, stands.z() - floor.z()).length(), 0.05f)
                << "the player stands there";
            ASSERT_GT(stands.y(), floor.y() + 0.5f) << "on the surface";
            EXPECT_EQ(player->shadowActions->visibility,
                      lit ? ShadowActionsComponent::Visible : ShadowActionsComponent::OnShadow);
        }
    }

    // --- the sides under what a player stands on ---

    // The middle of a side face (a wall's side, a step's riser) drawn with a lightmap, under a
    // top the game counts in the moonlight all round, so that the lightmap over it holds the
    // moon's light; and the point of the top drawn over it.
    struct Side {
        btVector3 middle, normal, top, eye;
    };
    // Whether the level's solid bodies leave the way from the eye open to the point, or to
    // within a few centimetres of it (a body may stand a little proud of what is drawn).
    static bool openFrom(const btVector3& eye, const btVector3& point) {
        btCollisionWorld::ClosestRayResultCallback closest(eye, point);
        closest.m_collisionFilterGroup = PhysicsSystem::rayGroup;
        closest.m_collisionFilterMask = PhysicsSystem::sightRayMask;
        PhysicsSystem::getInstance().getWorld()->rayTest(eye, point, closest);
        return !closest.hasHit() || closest.m_hitPointWorld.distance(point) < 0.15f;
    }
    // Up to `wanted` such sides turned toward the moon and as many turned away from it, in their
    // own shadow, each with an eye outside and above it from which it and its top are in view;
    // no more than two of each on one object.
    std::vector<Side> sidesUnderMoonlitTops(int wanted) {
        EntityManager& entities = EntityManager::getInstance();
        Entity* moon = LightManager::getInstance().directionalLights.at(0);
        const Vector3& d = entities.getComponent<LightComponent>(moon)->direction;
        const btVector3 towardTheMoon = -btVector3(d.x, d.y, d.z).normalized();
        std::vector<Side> sides;
        int found[2] = {0, 0};
        for (Entity* entity : surfacesAboveTheGround()) {
            btCollisionObject& body = *entities.getComponent<RigidbodyComponent>(entity)->body;
            const std::vector<Material*>& materials = entities.getComponent<ModelComponent>(entity)->getMaterials();
            int onThisOne[2] = {0, 0};
            for (size_t group = 0; group < materials.size(); ++group) {
                if (!materials[group]->lightmap) continue;
                const FloorFaces faces(entity, int(group));
                for (const SideFace& side : sideFacesOf(entity, int(group))) {
                    const float facing = side.normal.dot(towardTheMoon);
                    const int kind = facing > 0 ? 0 : 1;
                    if (std::abs(facing) < 0.1f || found[kind] >= wanted || onThisOne[kind] >= 2) continue;
                    // The top just inside the side, and a third of a metre round it along the
                    // side and inward, all counted in the moonlight.
                    const btVector3 inside = side.middle - side.normal * 0.05f;
                    Perch top;
                    if (!countedOver(faces, body, inside.x(), inside.z(), top) || !top.moonlit ||
                        top.drawn.y() < side.middle.y() + 0.1f)
                        continue;
                    const btVector3 along = side.normal.cross(btVector3(0, 1, 0)).normalized();
                    bool clear = true;
                    for (const btVector3& way : {along, -along, -side.normal})
                        for (float distance : {0.11f, 0.22f, 0.33f}) {
                            const btVector3 at = inside + way * distance;
                            float y = 0;
                            int besideGroup = 0;
                            Perch beside;
                            if (!faces.highestOver(at.x(), at.z(), y, besideGroup)) continue;
                            clear = clear && countedOver(faces, body, at.x(), at.z(), beside) && beside.moonlit;
                        }
                    const btVector3 eye =
                        side.middle + side.normal * 3.0f + btVector3(0, top.drawn.y() - side.middle.y() + 1.5f, 0);
                    if (!clear || !openFrom(eye, side.middle) || !openFrom(eye, top.drawn)) continue;
                    sides.push_back({side.middle, side.normal, top.drawn, eye});
                    ++found[kind];
                    ++onThisOne[kind];
                }
            }
        }
        EXPECT_EQ(found[0], wanted) << "sides turned toward the moon";
        EXPECT_EQ(found[1], wanted) << "sides turned away from it";
        return sides;
    }

    // Each such side seen from outside and above it: the picture shows none of the moon's light
    // on the side, in the deferred and the forward draw modes, where it shows it on the top.
    void theSidesShowNoneOfTheMoonlightOfTheirTops() {
        DebugFlags& flags = DebugFlags::getInstance();
        // The fires, smoke and fireflies, which move between two frames, are left out.
        flags.particlesOn = false;
        CameraSystem& cameras = CameraSystem::getInstance();
        cameras.setActiveCamera(cameras.getRailCamera());
        Camera* camera = CameraSystem::getCamera(cameras.getRailCamera());
        int seen = 0, topsSeen = 0;
        const std::vector<Side> sides = sidesUnderMoonlitTops(6);
        for (const Side& side : sides) {
            SCOPED_TRACE("the side at " + std::to_string(side.middle.x()) + ", " + std::to_string(side.middle.y()) + ", " +
                         std::to_string(side.middle.z()));
            const btVector3& eye = side.eye;
            camera->lookAt(Vector4(eye.x(), eye.y(), eye.z(), 0), Vector4(side.middle.x(), side.middle.y(), side.middle.z(), 0),
                           Vector4(0, 1, 0, 0));
            camera->update(1.0f / 60.0f);
            const long pixel = pixelShowing(Vector3(side.middle.x(), side.middle.y(), side.middle.z()), W, H);
            const long topPixel = pixelShowing(Vector3(side.top.x(), side.top.y(), side.top.z()), W, H);
            std::vector<uint32_t> baked[2], withoutBakedLight[2];
            std::vector<float> depth;
            for (int mode = 0; mode < 2; ++mode) {
                flags.drawMode = mode;
                baked[mode] = frame();
                if (mode == 0) depth = readDepth(RendererSystem::getInstance().depthRT);
                BakedLightTakenAway taken;
                withoutBakedLight[mode] = frame();
            }
            flags.drawMode = 0;
            // Only where the pixel shows this side (another body may lie before it).
            if (pixel < 0 || depth.empty() || drawnAt(depth, pixel).distance(side.middle) > 0.1f) continue;
            ++seen;
            for (int mode = 0; mode < 2; ++mode) {
                const long moonlight = brightnessAround(baked[mode], W, H, pixel, 1) -
                                       brightnessAround(withoutBakedLight[mode], W, H, pixel, 1);
                EXPECT_EQ(moonlight, 0) << (mode == 0 ? "deferred" : "forward") << ": no moonlight on the side";
            }
            if (topPixel >= 0 && drawnAt(depth, topPixel).distance(side.top) < 0.1f) {
                ++topsSeen;
                EXPECT_GT(brightnessAround(baked[0], W, H, topPixel, 1) - brightnessAround(withoutBakedLight[0], W, H, topPixel, 1),
                          9 * 12)
                    << "the moonlight shows on the top";
            }
        }
        flags.particlesOn = true;
        EXPECT_GE(seen, int(sides.size()) - 2) << "the sides are seen";
        EXPECT_GE(topsSeen, int(sides.size()) / 2) << "and their tops";
    }

    // --- a player standing on a sloped roof ---

    // Points of the sloped faces of the objects over the ground, a tenth of a metre apart, out of
    // the lights, with room for a player, where the moon's count at the feet of a player standing
    // there as on level ground (its middle `standingHeight` over the point) turns within ten
    // centimetres over them: there how high a body stands on the slope decides whether it is
    // seen. A dozen of them, spread over those found, each with the body it lies on.
    struct SlopedPoint {
        btVector3 floor;
        btCollisionObject* body;
    };
    std::vector<SlopedPoint> slopedPointsWhereTheHeightDecides() {
        EntityManager& entities = EntityManager::getInstance();
        LightManager& lights = LightManager::getInstance();
        btCollisionWorld& world = *PhysicsSystem::getInstance().getWorld();
        const btConvexShape& playerBody = bodyOfThePlayer();
        std::vector<SlopedPoint> found;
        for (Entity* entity : surfacesAboveTheGround()) {
            btCollisionObject& body = *entities.getComponent<RigidbodyComponent>(entity)->body;
            const FloorFaces faces(entity, -1);
            btVector3 lo, hi;
            body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
            for (float x = lo.x() + 0.05f; x < hi.x(); x += 0.1f)
                for (float z = lo.z() + 0.05f; z < hi.z(); z += 0.1f) {
                    float y = 0;
                    int group = 0;
                    btVector3 floor, normal;
                    if (!faces.highestOver(x, z, y, group) ||
                        !floorOnTheBody(body, btVector3(x, y, z), 2 * standingHeight, floor, normal) ||
                        normal.y() > 0.95f || !ShadowActionsComponent::landsOnAFloor(normal))
                        continue;
                    const btVector3 feet = feetStandingAt(floor.x(), floor.y(), floor.z());
                    if (lights.isLitByPointLight(feet + btVector3(0, 0.1f, 0), 0.0f) ||
                        lights.isLitByDirectionalLight(feet) == lights.isLitByDirectionalLight(feet + btVector3(0, 0.1f, 0)) ||
                        bodyTouchesTheLevel(world, playerBody, feet + btVector3(0, ShadowActionsComponent::feetBelowPosition + 0.15f, 0)))
                        continue;
                    found.push_back({floor, &body});
                }
        }
        std::vector<SlopedPoint> spread;
        for (size_t i = 0; i < found.size() && spread.size() < 12; i += std::max<size_t>(1, found.size() / 12))
            spread.push_back(found[i]);
        return spread;
    }
};

TEST_F(MoonShadows, TheMausoleumsShadowLiesOverThePlaceOfTheBirth) {
    // Before its birth the player is not in the level; the moon's count is asked all the same.
    ASSERT_TRUE(start("cementerio"));
    theShadowIsDrawnWhereItCounts({Vector3(0, 0, 18), Vector3(0, 0, 9)});
}

TEST_F(MoonShadows, TheVillagesHousesShadowTheEastSideOfTheMainStreet) {
    ASSERT_TRUE(start("aldea"));
    const Row acrossTheStreet{Vector3(1, 0, -24), Vector3(8, 0, -24)};
    theShadowIsDrawnWhereItCounts(acrossTheStreet);
    aPlayerThereIsCountedSo(acrossTheStreet);
    // The courtyard's wall over the ground before its gate.
    theShadowIsDrawnWhereItCounts({Vector3(-1.5f, 0, -30), Vector3(-1.5f, 0, -37)});
}

TEST_F(MoonShadows, TheCourtyardsWallsShadowTheWayInAndTheWesternArcade) {
    ASSERT_TRUE(start("patio"));
    const Row outOfTheArcade{Vector3(-14, 0, -5), Vector3(-8.75f, 0, -5)};
    theShadowIsDrawnWhereItCounts(outOfTheArcade);
    aPlayerThereIsCountedSo(outOfTheArcade);
    theShadowIsDrawnWhereItCounts({Vector3(3, 0, 18), Vector3(3, 0, 11)});
}

TEST_F(MoonShadows, TheForwardDrawModeShowsTheShadowsOnGroundThatKeepsItsColour) {
    ASSERT_TRUE(start("patio"));
    DebugFlags::getInstance().drawMode = 1;
    const Row outOfTheArcade{Vector3(-14, 0, -5), Vector3(-8.75f, 0, -5)};
    theShadowIsDrawnWhereItCounts(outOfTheArcade);
    // The shadowed ground keeps the colour of its stones under the ambient light.
    const std::vector<uint32_t> picture = frame();
    for (const Spot& spot : spotsAcross(outOfTheArcade)) {
        if (spot.moonlit) continue;
        EXPECT_GT(brightnessAround(picture, W, H, spot.pixel, 1), 9 * 60) << spot.ground.x;
    }
}

TEST_F(MoonShadows, TheCemeterysWallsSlabsStonesAndTheMausoleumShowTheMoonlightWhereItCounts) {
    // Before its birth the player is not in the level; the moon's count is asked all the same.
    ASSERT_TRUE(start("cementerio"));
    int moonlit = 0, shadowed = 0;
    theSurfacesShowTheMoonlightWhereItCounts(false, moonlit, shadowed);
    EXPECT_GT(moonlit, 200) << "the tops of the walls, the slabs and the mausoleum's roof in the moonlight";
}

TEST_F(MoonShadows, TheVillagesRoofsWallsAndWellShowTheMoonlightWhereItCounts) {
    ASSERT_TRUE(start("aldea"));
    int moonlit = 0, shadowed = 0;
    theSurfacesShowTheMoonlightWhereItCounts(true, moonlit, shadowed);
    EXPECT_GT(moonlit, 200) << "the roofs and the tops of the walls in the moonlight";
}

TEST_F(MoonShadows, TheCourtyardsWallsArcadesAndFountainShowTheMoonlightWhereItCounts) {
    ASSERT_TRUE(start("patio"));
    int moonlit = 0, shadowed = 0;
    theSurfacesShowTheMoonlightWhereItCounts(true, moonlit, shadowed);
    EXPECT_GT(moonlit, 200) << "the tops of the walls and the arcades and the fountain's rim in the moonlight";
}

TEST_F(MoonShadows, TheSidesOfTheCemeterysWallsShowNoneOfTheMoonlightOnTheirTops) {
    // Before its birth the player is not in the level; the moon's count is asked all the same.
    ASSERT_TRUE(start("cementerio"));
    theSidesShowNoneOfTheMoonlightOfTheirTops();
}

TEST_F(MoonShadows, TheSidesOfTheVillagesWallsShowNoneOfTheMoonlightOnTheirTops) {
    ASSERT_TRUE(start("aldea"));
    theSidesShowNoneOfTheMoonlightOfTheirTops();
}

TEST_F(MoonShadows, TheSidesOfTheCourtyardsWallsShowNoneOfTheMoonlightOnTheirTops) {
    ASSERT_TRUE(start("patio"));
    theSidesShowNoneOfTheMoonlightOfTheirTops();
}

TEST_F(MoonShadows, APlayerOnTheVillagesSlopedRoofsIsSeenWhereTheLightmapsAndTheAimCountIt) {
    ASSERT_TRUE(start("aldea"));
    AUTPlayer* player = automaton();
    ASSERT_NE(player, nullptr);
    LightManager& lights = LightManager::getInstance();
    Camera* aim = CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera());
    const btVector3 away = *player->transform->getPosition();
    const std::vector<SlopedPoint> points = slopedPointsWhereTheHeightDecides();
    ASSERT_GE(points.size(), 6u) << "the roofs' shadows' edges";
    int compared = 0, decidedByTheSlope = 0;
    for (const SlopedPoint& point : points) {
        SCOPED_TRACE("put over " + std::to_string(point.floor.x()) + ", " + std::to_string(point.floor.y()) + ", " +
                     std::to_string(point.floor.z()));
        // The player let down onto the roof a little over the point: the character controller
        // settles its body on the slope.
        player->transform->setPosition(point.floor + btVector3(0, standingHeight + 0.3f, 0));
        btVector3 stands = *player->transform->getPosition(), before;
        int passes = 0;
        do {
            before = stands;
            pass();
            stands = *player->transform->getPosition();
        } while (++passes < 3 || ((stands - before).length() > 1e-4f && passes < 30));
        ASSERT_LT((stands - before).length(), 1e-4f) << "the player comes to rest";
        ASSERT_LT(btVector3(stands.x() - point.floor.x(), 0, stands.z() - point.floor.z()).length(), 0.15f)
            << "on the roof, by the point";
        const btVector3 feet = stands - btVector3(0, ShadowActionsComponent::feetBelowPosition, 0);
        // Where the lightmaps are baked and the aim asks for a player standing on the roof there.
        btVector3 floor, normal, counted;
        ASSERT_TRUE(floorOnTheBody(*point.body, btVector3(stands.x(), point.floor.y(), stands.z()), 2 * standingHeight,
                                   floor, normal));
        ASSERT_TRUE(feetStandingOn(floor, normal, counted));
        EXPECT_NEAR(counted.y(), feet.y(), 0.01f) << "the feet counted are the player's own, where its body stands";
        const bool seen = lights.isLitByDirectionalLight(feet);
        const bool asOnLevelGround = lights.isLitByDirectionalLight(feetStandingAt(floor.x(), floor.y(), floor.z()));
        // Where the moon's edge passes within a centimetre of the feet, the count there is left out.
        if (lights.isLitByDirectionalLight(feet + btVector3(0, 0.01f, 0)) != seen ||
            lights.isLitByDirectionalLight(feet - btVector3(0, 0.01f, 0)) != seen)
            continue;
        ++compared;
        decidedByTheSlope += seen != asOnLevelGround;
        EXPECT_EQ(player->shadowActions->visibility, seen ? ShadowActionsComponent::Visible : ShadowActionsComponent::OnShadow);
        EXPECT_EQ(lights.isLitByDirectionalLight(counted), seen) << "the lightmap is baked with what the player meets there";

        // The aim at the point the player stood on, the player taken away: a teleport there is
        // refused where a player standing there is seen.
        player->transform->setPosition(away);
        for (int i = 0; i < 3; ++i) pass();
        const btVector3 eye = floor + normal * 3.0f;
        aim->lookAt(Vector4(eye.x(), eye.y(), eye.z(), 0), Vector4(floor.x(), floor.y(), floor.z(), 0), Vector4(0, 1, 0, 0));
        player->shadowActions->pickTarget();
        player->shadowActions->validateTarget();
        ASSERT_LT((player->shadowActions->aimPoint - floor).length(), 0.02f) << "the aim falls on the point";
        EXPECT_EQ(player->shadowActions->targetValid, !seen) << "the aim takes the point where a player there is not seen";
    }
    EXPECT_GE(compared, 6);
    EXPECT_GE(decidedByTheSlope, 3) << "points where a body standing as on level ground would be counted otherwise";
}

TEST_F(MoonShadows, TheAimTakesThePointsAcrossTheMausoleumsShadowWhereItIsDrawnAndCounted) {
    // Before its birth the player is not in the level; the aim is asked all the same.
    ASSERT_TRUE(start("cementerio"));
    theAimTakesThePointsWhereTheShadowIsDrawnAndCounted({Vector3(0, 0, 18), Vector3(0, 0, 9)}, false);
}

TEST_F(MoonShadows, TheAimTakesThePointsAcrossTheVillagesShadowsWhereTheyAreDrawnAndCounted) {
    ASSERT_TRUE(start("aldea"));
    theAimTakesThePointsWhereTheShadowIsDrawnAndCounted({Vector3(1, 0, -24), Vector3(8, 0, -24)}, true);
    theAimTakesThePointsWhereTheShadowIsDrawnAndCounted({Vector3(-1.5f, 0, -30), Vector3(-1.5f, 0, -37)}, true);
}

TEST_F(MoonShadows, TheAimTakesThePointsAcrossTheCourtyardsShadowsWhereTheyAreDrawnAndCounted) {
    ASSERT_TRUE(start("patio"));
    theAimTakesThePointsWhereTheShadowIsDrawnAndCounted({Vector3(-14, 0, -5), Vector3(-8.75f, 0, -5)}, true);
    theAimTakesThePointsWhereTheShadowIsDrawnAndCounted({Vector3(3, 0, 18), Vector3(3, 0, 11)}, true);
}

}  // namespace

#pragma once
// The light pass of a real frame: a grey plate that glows faintly, seen by the gameplay camera
// of a level without a player (eye (0, 20, 30), looking at the origin), under lights the test
// makes; the bare composition is read back, without the post chain over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/render/RendererSystem.h"
#include "platform/math/VectorTransforms.h"
#include "support/GameFrames.h"
#include "support/LevelFolder.h"

class LightPassFixture : public GameFrames {
protected:
    static constexpr uint32_t plateColour = 0xFF808080;
    static constexpr uint32_t glowColour = 0xFF302010;

    void SetUp() override {
        GameFrames::SetUp();
        DebugFlags::getInstance().postFxOn = false;
        folder = std::make_unique<LevelFolder>();
        folder->writeScene("plates", R"(<scene subFile="plates">
  <obj><name>plate</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform>
    <model><mesh>plate</mesh><aabb>-8 0 -8 8 0 8</aabb>
      <mat><material_name>tech_basic</material_name><diffuse>test\plate</diffuse><emissive>test\glow</emissive></mat>
    </model></obj>
</scene>)");
        folder->writePlateMesh("plates/plate.mesh", 8);
        folder->writeSolidTexture("test/plate.tga", plateColour);
        folder->writeSolidTexture("test/glow.tga", glowColour);
        ASSERT_TRUE(start("plates"));
    }
    void TearDown() override {
        DebugFlags::getInstance().lightsOn = true;
        DebugFlags::getInstance().postFxOn = true;
        GameFrames::TearDown();
        folder.reset();
    }
    // An entity of its own at the point, carrying a light of the kind, steady (no flicker).
    LightComponent* makeLight(int kind, const btVector3& at, float radius, const Vector4& colour) {
        EntityManager& entities = EntityManager::getInstance();
        Entity* entity = entities.createEntity();
        placeAt(entity, at);
        auto* light = new LightComponent(entity, kind, colour, 1.0f);
        light->setRadius(radius);
        light->flicker = false;
        entities.addComponent(light, entity);
        return light;
    }
    // Gives the entity a transform at the point.
    TransformComponent* placeAt(Entity* entity, const btVector3& at) {
        Matrix placement;
        matrixTranslation(&placement, at.x(), at.y(), at.z());
        auto* transform = new TransformComponent(entity, placement);
        EntityManager::getInstance().addComponent(transform, entity);
        return transform;
    }
    Camera* camera() { return CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera()); }
    // The pixel that shows the world point.
    size_t pixelOf(const Vector3& point) {
        Vector4 p;
        vec3Transform(&p, &point, &camera()->viewProjection);
        const int column = int((p.x / p.w + 1) * 0.5f * W), row = int((1 - p.y / p.w) * 0.5f * H);
        return size_t(row) * W + size_t(column);
    }
    std::vector<uint32_t> lightTarget() { return readTarget(RendererSystem::getInstance().lightRT); }
    // The world point of the surface the last frame drew at the pixel's centre, from its depth.
    Vector3 surfaceSeenAt(size_t pixel) {
        const std::vector<float> depth = readDepth(RendererSystem::getInstance().depthRT);
        Matrix inverse;
        matrixInverse(&inverse, nullptr, &camera()->viewProjection);
        const float column = float(pixel % W) + 0.5f, row = float(pixel / W) + 0.5f;
        const Vector4 clip(column / float(W) * 2.0f - 1.0f, 1.0f - row / float(H) * 2.0f, depth.at(pixel), 1.0f);
        Vector4 world;
        vec4Transform(&world, &clip, &inverse);
        return Vector3(world.x / world.w, world.y / world.w, world.z / world.w);
    }
    // The brightest of a pixel's three colour channels.
    static int brightness(uint32_t colour) {
        return std::max(channel(colour, 16), std::max(channel(colour, 8), channel(colour, 0)));
    }

    std::unique_ptr<LevelFolder> folder;
};

#pragma once
// Sample characters given to entities on a real device, in a temporary run folder.
#include <string>
#include <vector>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/character/AnimationSystem.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/character/CharacterTestData.h"
#include "graphics/camera/CameraComponent.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/render/ModelComponent.h"
#include "support/TemporaryFolder.h"

class CharacterEntities : public GraphicsTestDevice {
protected:
    // The kill cameras, which the camera system reads when first asked.
    CharacterEntities() {
        std::filesystem::create_directories("data");
        std::filesystem::copy_file(std::filesystem::path(DUSKWEND_RUN_DIR) / "data/kill_cameras.xml",
                                   "data/kill_cameras.xml");
    }

    void TearDown() override {
        CameraSystem::getInstance().setActiveCamera(nullptr);
        EntityManager::getInstance().destroyAllEntities();
        GraphicsTestDevice::TearDown();
    }

    // An entity at the origin with the character `model`; the sample files are copied first.
    AnimationComponent* makeCharacter(const std::string& model, const std::string& tag, const std::string& name = "no name") {
        if (!std::filesystem::exists("data/characters/" + model)) copySampleCharacter(model);
        EntityManager& entities = EntityManager::getInstance();
        Entity* entity = entities.createEntity();
        entity->tag = tag;
        entity->name = name;
        Matrix identity;
        matrixIdentity(&identity);
        entities.addComponent(new TransformComponent(entity, identity), entity);
        auto* animation = new AnimationComponent(entity, model);
        entities.addComponent(animation, entity);
        return animation;
    }
    TransformComponent* transformOf(AnimationComponent* animation) {
        return EntityManager::getInstance().getComponent<TransformComponent>(animation->owner);
    }
    // A model showing the character, with the given mesh for its bounds, as a level gives one.
    ModelComponent* modelOf(AnimationComponent* animation, CMesh* mesh) {
        auto* model = new ModelComponent(animation->owner);
        model->setCharacter(animation->getCharacter());
        model->setMesh(mesh);
        EntityManager::getInstance().addComponent(model, animation->owner);
        return model;
    }
    // An active camera without controller looking from eye to target with a right angle of view
    // (aspect 1, near 0.1, far 100).
    Camera* activateCamera(const Vector4& eye, const Vector4& target) {
        EntityManager& entities = EntityManager::getInstance();
        Entity* entity = entities.createEntity();
        auto* component = new CameraComponent(entity, Camera::NoController, eye, target, 90.0f, 1.0f, 0.1f, 100.0f);
        entities.addComponent(component, entity);
        component->camera.frustum.setFromMatrix(component->camera.viewProjection);
        CameraSystem::getInstance().setActiveCamera(entity);
        return &component->camera;
    }
    // Runs the component's own update for `seconds` at 60 updates a second.
    void run(AnimationComponent* animation, float seconds) {
        for (int i = 0; i < int(seconds * 60.0f + 0.5f); ++i) animation->updateAnimation(1.0f / 60.0f, false);
    }

    TemporaryFolder folder;
};

#include "support/MoonlitGround.h"

#include "core/entity/EntityManager.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"

btVector3 feetStandingAt(float x, float groundY, float z) {
    return btVector3(x, groundY + standingHeight - ShadowActionsComponent::feetBelowPosition, z);
}

BakedLightTakenAway::BakedLightTakenAway() {
    for (auto [entity, model] : EntityManager::getInstance().getComponents<ModelComponent>())
        for (Material* material : model->getMaterials())
            if (material->lightmap) lightmaps[material] = material->lightmap;
    for (auto& [material, lightmap] : lightmaps) material->lightmap = nullptr;
}

BakedLightTakenAway::~BakedLightTakenAway() {
    for (auto& [material, lightmap] : lightmaps) material->lightmap = lightmap;
}

/*
 * Keeps what a model is drawn with: materials, flags, tint and an offset matrix. Materials and the
 * matrix are owned here and freed with delete, so they must come from new and belong to no one
 * else.
 */
#include "graphics/render/ModelComponent.h"

#include <algorithm>

#include "graphics/render/TextureManager.h"
#include "platform/math/Matrix.h"

ModelComponent::ModelComponent(Entity* owner) : Component(owner) {}

ModelComponent::~ModelComponent() {
    for (Material* material : materials) delete material;
    delete offsetMatrix;
}

void ModelComponent::addMaterial(Material* material) { materials.push_back(material); }

void ModelComponent::setTechnique(const std::string& technique) {
    for (Material* material : materials) material->technique = technique;
}

void ModelComponent::removeMaterialByTexture(const std::string& textureName) {
    platform::gfx::Texture* texture = TextureManager::getInstance().getTexture(textureName);
    // A null texture would otherwise match the first material that has no currentDiffuse.
    if (!texture) return;
    auto found = std::find_if(materials.begin(), materials.end(),
                              [texture](const Material* material) { return material->currentDiffuse == texture; });
    if (found == materials.end()) return;
    // Only the first match goes. It is deleted before the erase, which invalidates the iterator.
    delete *found;
    materials.erase(found);
}

void ModelComponent::addAlpha(float delta) {
    float alpha = tint.w + delta;
    // Written so that a delta that is not a number leaves the model transparent, never outside 0..1.
    tint.w = alpha > 1.0f ? 1.0f : alpha >= 0.0f ? alpha : 0.0f;
}

bool ModelComponent::hasFlag(const std::string& name) const {
    auto found = flags.find(name);
    return found != flags.end() && found->second;
}

void ModelComponent::setOffsetMatrix(Matrix* matrix) {
    // Setting the same matrix again must not delete it; passing null drops the current one.
    if (matrix == offsetMatrix) return;
    delete offsetMatrix;
    offsetMatrix = matrix;
}

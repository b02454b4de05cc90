/*
 * Joins one character's entity, animation model and drawing. Root travel recorded in
 * pendingRootDelta moves the entity first, then placeRoot copies the entity's place into the
 * mixer, and only then is the skeleton computed, so the pose follows the moved entity. Drawing
 * reads the bones which that last computation left behind. Without a core skeleton the model and
 * mixer both stay null, and the methods that use them test for it.
 */
#include "graphics/character/CharacterInstance.h"

#include <cal3d/bone.h>
#include <cal3d/mixer.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <vector>

#include "core/Application.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/character/CCoreModel.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterMath.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"
#include "platform/gfx/Effect.h"

CharacterInstance::CharacterInstance(CCoreModel* core, Entity* owner_) : scale(core->scale), owner(owner_), core_(core) {
    if (!core->getCoreSkeleton()) return;
    model_ = new CalModel(core);
    mixer_ = new CMixer(model_, this);
    // The model made a mixer of the library's own; installing ours does not free it.
    CalAbstractMixer* defaultMixer = model_->getAbstractMixer();
    // The old mixer's pointer is fetched before this call, because afterwards the model answers
    // with the new one and the old could no longer be freed.
    model_->setAbstractMixer(mixer_);
    if (defaultMixer != mixer_) delete defaultMixer;
}

CharacterInstance::~CharacterInstance() {
    // The model deletes its mixer.
    delete model_;
}

bool CharacterInstance::animationEnabled() const {
    auto* animation = EntityManager::getInstance().getComponent<AnimationComponent>(owner);
    // An owner without the component counts as enabled.
    return !animation || animation->enabled;
}

const CMesh* CharacterInstance::getModelMesh() const {
    auto* model = EntityManager::getInstance().getComponent<ModelComponent>(owner);
    return model ? model->getMesh() : nullptr;
}

void CharacterInstance::applyRootMotion() {
    if (!rootMotionPending) return;
    auto* transform = EntityManager::getInstance().getComponent<TransformComponent>(owner);
    if (transform) transform->moveLocal(btVector3(pendingRootDelta.x, pendingRootDelta.y, pendingRootDelta.z));
}

// Gives the mixer the entity's place in skeleton units. With a height of 10, a half height of 2
// and a scale of 2, the root goes to (10 - 2) / 2 = 4.
void CharacterInstance::placeRoot() {
    auto* transform = EntityManager::getInstance().getComponent<TransformComponent>(owner);
    if (!mixer_ || !transform) return;
    if (!transform->getWorldMatrix()) return;
    const btVector3* position = transform->getPosition();
    CalVector translation(position->x(), position->y(), position->z());
    if (const CMesh* mesh = getModelMesh()) translation.y -= mesh->boundsHalfExtents.y;
    // Dividing last converts the position and the half height together, as both are in world
    // units.
    translation /= scale;
    btQuaternion turn;
    transform->localAsPhysicsTransform().getBasis().getRotation(turn);
    // The conversion negates w, because the library turns vectors the other way round.
    CalQuaternion rotation = d3dxToCalQuaternion(Quaternion(turn.x(), turn.y(), turn.z(), turn.w()));
    mixer_->setRootTransform(translation, rotation);
}

void CharacterInstance::syncRootTransform() {
    applyRootMotion();
    placeRoot();
}

void CharacterInstance::update(float dt, bool skeletonIfDisabled) {
    applyRootMotion();
    placeRoot();
    if (!model_) return;
    if (animationEnabled())
        model_->update(dt);
    else if (skeletonIfDisabled)
        mixer_->updateSkeleton();
}

void CharacterInstance::renderSkinnedGroup(int group, int meshIndex) {
    const std::vector<CMesh*>& meshes = core_->getMeshes();
    if (!model_ || meshIndex < 0 || size_t(meshIndex) >= meshes.size()) return;
    CMesh* mesh = meshes[size_t(meshIndex)];
    if (group < 0 || size_t(group) >= mesh->getGroups().size()) return;
    std::vector<CalBone*>& bones = model_->getSkeleton()->getVectorBone();

    // Rows follow the palette's order, not the skeleton's: with a palette of {4, 9}, bone 9 fills
    // floats 12 to 23.
    const std::vector<uint32_t>& palette = mesh->getGroups()[size_t(group)].bones;
    std::vector<float> rows;
    rows.reserve(palette.size() * 12);
    for (uint32_t id : palette) {
        // The mesh was checked against its skeleton when it loaded.
        if (id >= bones.size()) return;
        CalBone* bone = bones[id];
        const CalMatrix& m = bone->getTransformMatrix();
        const CalVector& t = bone->getTranslationBoneSpace();
        // Three rows of four floats per bone: a matrix row, then the matching part of the
        // translation.
        const float three[12] = {m.dxdx, m.dxdy, m.dxdz, t.x, m.dydx, m.dydy, m.dydz, t.y,
                                 m.dzdx, m.dzdy, m.dzdz, t.z};
        rows.insert(rows.end(), three, three + 12);
    }
    // The palette must be in the effect before the group is drawn, since each group brings its own
    // bones.
    if (application.effect && !rows.empty()) application.effect->setFloatArray("bones", rows.data(), unsigned(rows.size()));
    mesh->renderGroup(group);
}

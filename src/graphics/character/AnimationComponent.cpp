/*
 * Turns requests made by animation name into ids of the core model and passes them to the mixer of
 * the character instance, which owns the running cycles and actions. Each update poses the
 * character first, and the arm and look-at chains then turn bones of that pose. The look-at
 * targets are moved by separate calls and keep their values between updates. Mixer and transform
 * are looked up on each use and checked for null, so most calls on an incomplete character do
 * nothing or answer false or 0.
 */
#include "graphics/character/AnimationComponent.h"

#include <cal3d/coreanimation.h>
#include <cal3d/model.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/CCoreModel.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/fx/LightComponent.h"

namespace {

constexpr double halfTurn = 3.14159265359;
constexpr double quarterTurn = 1.5707963267948966;

struct ChainBone {
    const char* name;
    float weight;
};
// Both chains run from the spine up to the head with rising weights. The bones are stored and
// later applied in this order.
const ChainBone enemyChain[] = {
    {"Bip001 Spine1", 0.05f}, {"Bip001 Spine2", 0.1f}, {"Bip001 Neck", 0.3f}, {"Bip001 Head", 1.0f}};
const ChainBone playerChain[] = {
    {"Bip001 Spine1", 0.01f}, {"Bip001 Spine2", 0.025f}, {"Bip001 Neck", 0.05f}, {"Bip001 Head", 1.0f}};

float dot3(const float* row, const btVector3& v) { return row[0] * v.x() + row[1] * v.y() + row[2] * v.z(); }

}  // namespace

// The core model must be loaded before the instance is built from it, and the instance must exist
// before the mesh, the bone chains and the first cycle, which all go through it.
AnimationComponent::AnimationComponent(Entity* owner_, std::string modelName)
    : Component(owner_), modelName_(std::move(modelName)) {
    coreModel_ = new CCoreModel("my_core_skel");
    coreModel_->load(modelName_);
    character_ = new CharacterInstance(coreModel_, owner);

    if (coreModel_->currentCoreMeshId >= 0 && character_->getModel())
        character_->getModel()->attachMesh(coreModel_->currentCoreMeshId);
    character_->syncRootTransform();

    const std::string& tag = owner->tag;
    auto buildChain = [&](const ChainBone* bones, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            LookAtBone bone;
            // A bone that cannot be set up is left out, so a chain may hold fewer bones than its
            // table, or none.
            if (!bone.initFromBone(character_->getModel(), bones[i].name, owner)) continue;
            bone.weight = bones[i].weight;
            lookAt_.bones.push_back(bone);
        }
    };
    if (tag == "ENEMY") {
        buildChain(enemyChain, std::size(enemyChain));
    } else if (tag == "PLAYER") {
        buildChain(playerChain, std::size(playerChain));
        arm_.init(character_->getModel(), owner, "Bip001 L Hand", "Bip001 LUpArmTwist", "Bip001 L ForeTwist");
    } else if (tag != "CROW" && tag != "GODDESS" && owner->name != "door") {
        blendCycle(modelName_, 1.0f, 0.0f);
    }

    if (modelName_ == "xu_farolillo") createLantern();

    if (tag != "CROW") {
        std::vector<KillCameraTraits> cameras;
        for (const auto& [name, camera] : CameraSystem::getInstance().getKillCameras())
            cameras.push_back({name, camera->shadow, camera->air, camera->blend, camera->panic,
                               btVector3(camera->shadowTranslation.x, camera->shadowTranslation.y,
                                         camera->shadowTranslation.z)});
        buildKillLists(cameras);
    }
}

// The instance was built from the core model, so it goes first.
AnimationComponent::~AnimationComponent() {
    delete character_;
    delete coreModel_;
}

TransformComponent* AnimationComponent::ownTransform() const {
    return EntityManager::getInstance().getComponent<TransformComponent>(owner);
}

// The owner needs its transform before this component is constructed; without one no lantern is
// made and lantern_ stays null.
void AnimationComponent::createLantern() {
    EntityManager& entities = EntityManager::getInstance();
    TransformComponent* guard = ownTransform();
    if (!guard) return;
    lantern_ = entities.createEntity();
    lantern_->name = "light_farolillo";
    lantern_->tag = "LIGHT";
    Matrix placement;
    matrixIdentity(&placement);
    // The placement is the identity but for a translation of 1 along y.
    placement._42 = 1.0f;
    auto* transform = new TransformComponent(lantern_, placement);
    entities.addComponent(transform, lantern_);
    transform->setParent(guard);
    auto* light = new LightComponent(lantern_, LightComponent::Point, Vector4(255, 164, 98, 255), 1.0f);
    light->setRadius(2.5f);
    light->enabled = true;
    entities.addComponent(light, lantern_);
}

int AnimationComponent::idOf(const std::string& name) { return coreModel_->animationId(name); }

// The mixer puts each new action at the front of its list, so the first match is the newest one.
// The search compares core animations, so two actions of the same animation differ only by their
// place in the list.
AnimationAction* AnimationComponent::newestAction(const std::string& name) {
    CMixer* mixer = character_->getMixer();
    if (!mixer) return nullptr;
    CalCoreAnimation* core = coreModel_->getCoreAnimation(idOf(name));
    if (!core) return nullptr;
    for (AnimationAction* action : mixer->getAnimationActionList())
        if (action->getCoreAnimation() == core) return action;
    return nullptr;
}

// The clearing must come before the new cycle: clearing gives up the slot of the old idle cycle,
// so blendCycle starts a fresh one instead of reusing the old one. The faded actions stay in the
// list until the mixer's next update removes them.
void AnimationComponent::reset() {
    fadeOutAllActions(0.0f);
    clearAllCycles(0.0f);
    if (owner->tag == "PLAYER" || owner->tag == "ENEMY")
        blendCycle("idle", 1.0f, 0.0f);
    else if (owner->name != "door")
        blendCycle(modelName_, 1.0f, 0.0f);
}

void AnimationComponent::updateAnimation(float dt, bool skeletonIfDisabled) {
    // This comes first because the mixer clears and rebuilds the skeleton's pose; arm or look-at
    // turns made before it would be lost.
    character_->update(dt, skeletonIfDisabled);
    if (modelName_ == "shadow") {
        const Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
        btVector3 forward;
        if (camera) forward.setValue(camera->forward.x, camera->forward.y, camera->forward.z);
        // Without an active camera the vector is never filled, so a null pointer is passed in its
        // place.
        arm_.update(dt, camera ? &forward : nullptr);
    }
    // The fade is stepped before the bones are turned, so they use this update's amount. At amount
    // 0 the bones keep the pose of the animation.
    if (lookAt_.isFading()) lookAt_.updateFade(dt);
    if (lookAt_.amount > 0.0f && lookAt_.amount <= 1.0f)
        for (LookAtBone& bone : lookAt_.bones) bone.apply(lookAt_.amount);
}

bool AnimationComponent::blendCycle(std::string name, float weight, float delay) {
    CMixer* mixer = character_->getMixer();
    return mixer && mixer->blendCycle(idOf(name), weight, delay);
}

bool AnimationComponent::clearCycle(std::string name, float delay) {
    CMixer* mixer = character_->getMixer();
    return mixer && mixer->clearCycle(idOf(name), delay);
}

bool AnimationComponent::clearAllCycles(float delay) {
    CMixer* mixer = character_->getMixer();
    if (!mixer) return true;
    // clearCycle starts a fade and gives up the slot but leaves the cycle in the list, so the list
    // does not change while it is walked. Cycles already fading have no slot and are passed over.
    for (CalAnimationCycle* cycle : mixer->getAnimationCycle())
        mixer->clearCycle(idOf(cycle->getCoreAnimation()->getName()), delay);
    return true;
}

bool AnimationComponent::executeAction(std::string name, float delayIn, float delayOut, float weightTarget,
                                       bool autoLock) {
    CMixer* mixer = character_->getMixer();
    return mixer && mixer->executeAction(idOf(name), delayIn, delayOut, weightTarget, autoLock);
}

bool AnimationComponent::removeAction(std::string name, float fadeOut) {
    CMixer* mixer = character_->getMixer();
    return mixer && mixer->removeActionWithFade(idOf(name), fadeOut);
}

// Nothing is deleted here: each action gets a nearer end time, at most delay seconds away, and the
// mixer removes it in the update that reaches it.
bool AnimationComponent::fadeOutAllActions(float delay) {
    if (CMixer* mixer = character_->getMixer())
        for (AnimationAction* action : mixer->getAnimationActionList()) action->fadeOut(delay);
    return true;
}

bool AnimationComponent::releaseAction(std::string name) {
    AnimationAction* action = newestAction(name);
    // Only an action executed with autoLock comes to the stopped state, once its clock has passed
    // the duration. The fade of 0 then makes the mixer's next update end it.
    if (!action || action->getState() != CalAnimation::STATE_STOPPED) return false;
    action->fadeOut(0.0f);
    return true;
}

bool AnimationComponent::isActionOn(std::string name) {
    CMixer* mixer = character_->getMixer();
    return mixer && mixer->actionOn(idOf(name));
}

float AnimationComponent::getActionTime(std::string name) {
    AnimationAction* action = newestAction(name);
    return action ? action->getTime() : 0.0f;
}

bool AnimationComponent::isActionAtFrame(std::string name, int frame) {
    // The time is cut down to a whole frame: 0.51 seconds gives 15.3 and so frame 15. The same
    // frame can match in several short updates, and a long update can step over it. With no such
    // action the time is 0, which matches frame 0.
    return int(getActionTime(std::move(name)) * 30.0f) == frame;
}

float AnimationComponent::getAnimationDuration(std::string name) {
    CMixer* mixer = character_->getMixer();
    float duration = 0.0f;
    if (mixer) mixer->getCoreAnimationDuration(idOf(name), duration);
    return duration;
}

// A negative angle turns left. An angle of 3.0 is 0.14 from a half turn and plays
// turn_around_right; 1.0 is 0.57 from a quarter turn and plays nothing.
void AnimationComponent::playTurn(float angle) {
    double size = std::fabs(double(angle));
    if (std::fabs(size - halfTurn) < 0.2)
        executeAction(angle < 0.0f ? "turn_around_left" : "turn_around_right", 0.2f, 0.5f, 1.0f, false);
    else if (std::fabs(size - quarterTurn) < 0.2)
        executeAction(angle < 0.0f ? "turn_left" : "turn_right", 0.2f, 0.5f, 1.0f, false);
}

void AnimationComponent::playTurnAroundWithLegs(float angle) {
    // Written as a negated comparison, the test also turns away an angle that is not a number.
    if (!(std::fabs(std::fabs(double(angle)) - halfTurn) < 0.2)) return;
    std::string side = angle < 0.0f ? "left" : "right";
    // Body and legs are checked apart, so a call made while one of them still plays starts just
    // the other.
    if (!isActionOn("turn_around_" + side)) executeAction("turn_around_" + side, 0.5f, 0.5f, 1.0f, false);
    if (!isActionOn("turn_around_" + side + "_legs"))
        executeAction("turn_around_" + side + "_legs", 0.5f, 0.5f, 1.0f, false);
}

// The share is taken of the distance that is left: with t 0.25 a target at 0 and a point at 10
// give 2.5, then 4.375 on the next call. A t of 1 puts the targets on the point at once.
bool AnimationComponent::blendLookAtTo(const btVector3& point, float t) {
    for (LookAtBone& bone : lookAt_.bones) {
        bone.target.x += (point.x() - bone.target.x) * t;
        bone.target.y += (point.y() - bone.target.y) * t;
        bone.target.z += (point.z() - bone.target.z) * t;
    }
    return true;
}

bool AnimationComponent::blendLookAtLocal(const btVector3& point, float rate) {
    TransformComponent* transform = ownTransform();
    if (!transform || !transform->getWorldMatrix()) return true;
    btVector3 front;
    transform->getFrontFlipX(front);
    float lengths = previousFront_.length() * front.length();
    // Rounding can push the quotient slightly past 1, where acos has no result, hence the clamp. A
    // front of length 0 counts as no turn.
    float cosine = lengths > 0.0f ? std::clamp(previousFront_.dot(front) / lengths, -1.0f, 1.0f) : 1.0f;
    lastTurnAngle_ = std::acos(cosine);

    btVector3 offset;
    float factor;
    // The limit is about 4.6 degrees between two calls. Above it the sideways part, point.x, is
    // dropped and the targets close in ten times faster: a rate of 0.05 moves them half of the
    // way. A rate above 0.1 would carry them past the target here.
    if (lastTurnAngle_ > 0.08f) {
        offset.setValue(point.z() * front.x(), point.y() + point.z() * front.y(), point.z() * front.z());
        factor = 10.0f * rate;
    } else {
        const float(*m)[4] = transform->local->m;
        // Only the three axis rows of the matrix are used; the position is added below for both
        // branches.
        offset.setValue(dot3(m[0], point), dot3(m[1], point), dot3(m[2], point));
        factor = rate;
    }
    btVector3 target = *transform->getPosition() + offset;
    for (LookAtBone& bone : lookAt_.bones) {
        bone.target.x += factor * (target.x() - bone.target.x);
        bone.target.y += factor * (target.y() - bone.target.y);
        bone.target.z += factor * (target.z() - bone.target.z);
    }
    // Stored last, because the angle above needs the front of the previous call. The first call
    // compares with the initial (0, 0, 1).
    previousFront_ = front;
    return true;
}

void AnimationComponent::buildKillLists(const std::vector<KillCameraTraits>& killCameras) {
    kills_.build(killCameras);
}

KillKind AnimationComponent::chooseKillOfKind(int recordedKind, bool playerOnShadow, bool victimDark) {
    KillKind kind;
    switch (recordedKind) {
    case KillPanic: kind = KillPanic; break;
    case KillAir: kind = KillAir; break;
    case KillBlend: kind = KillBlend; break;
    // Any other recorded value, a shadow or plain kill included, is decided afresh by shadow and
    // darkness.
    default: kind = playerOnShadow && victimDark ? KillShadow : KillPlain; break;
    }
    killName_ = kills_.choose(kind);
    return kind;
}

void AnimationComponent::alignForKill(const std::string& killName, TransformComponent* reference) {
    TransformComponent* transform = ownTransform();
    if (!transform || !reference) return;
    *transform->local = *reference->local;
    // The step comes after the copy, so it starts from the reference's placement; before it, the
    // copy would overwrite the step. A kill without an offset keeps the plain copy.
    if (const btVector3* offset = kills_.shadowTranslation(killName)) transform->moveLocal(*offset);
}

void AnimationComponent::copyTransformFrom(TransformComponent* source) {
    TransformComponent* transform = ownTransform();
    if (transform && source) *transform->local = *source->local;
}

std::string AnimationComponent::getVoiceVariant() const {
    if (modelName_ == "xu_shield" || modelName_ == "one") return "2";
    return "1";
}

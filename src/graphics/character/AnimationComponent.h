#pragma once
// Gives an entity an animated character: it owns the character kind and its instance, and lets
// the rest of the game play it by animation name (looping cycles, one-shot actions, fades, time
// and frame queries, turns), turn its head and spine toward a point, aim the player's arm, and
// keep the bookkeeping of silent kills. AnimationSystem updates it once per World update.
//
// An animation name the character does not have stands for its first animation.
#include <btBulletDynamicsCommon.h>

#include <string>
#include <vector>

#include "core/entity/Component.h"
#include "graphics/character/ArmIkChain.h"
#include "graphics/character/KillChoice.h"
#include "graphics/character/LookAtChain.h"

class AnimationAction;
class CCoreModel;
class CharacterInstance;
class TransformComponent;

class AnimationComponent : public Component {
public:
    static constexpr const char* typeName = "AnimationComponent";
    const char* getTypeName() const override { return typeName; }

    // Loads character modelName for the owner and sets it up by the owner's tag: the look-at
    // chain of guards and of the player, the player's arm, the idle cycle of props (all but a
    // door), the lantern of the lantern-carrying guard.
    AnimationComponent(Entity* owner, std::string modelName);
    ~AnimationComponent() override;

    // Respawn (and a level's start): every action faded out and every cycle cleared at once, then
    // the idle cycle (for the player and the guards) or the cycle named like the model; a door,
    // which starts no cycle, stands shut until it is opened.
    void reset() override;
    // The character's update, the arm (player only) and the look-at chain.
    void updateAnimation(float dt, bool skeletonIfDisabled);

    bool blendCycle(std::string name, float weight, float delay);
    bool clearCycle(std::string name, float delay);
    bool clearAllCycles(float delay);
    bool executeAction(std::string name, float delayIn, float delayOut, float weightTarget, bool autoLock);
    // Fade 0: removes the newest action of the animation now; above 0: fades every such action.
    bool removeAction(std::string name, float fadeOut);
    bool fadeOutAllActions(float delay);
    // Ends the newest action of the animation when it is held on its last frame; false when it
    // still plays or none plays.
    bool releaseAction(std::string name);
    bool isActionOn(std::string name);
    // Seconds into the newest action of the animation; 0 when none plays.
    float getActionTime(std::string name);
    // Whether that action stands at the frame (30 frames a second, counted from 0).
    bool isActionAtFrame(std::string name, int frame);
    // Seconds; 0 for an animation whose file did not load.
    float getAnimationDuration(std::string name);
    // A half turn or a quarter turn (within 0.2 rad) plays the turning action of its side.
    void playTurn(float angle);
    // A half turn plays the upper-body and leg turns of its side, each unless already playing.
    void playTurnAroundWithLegs(float angle);

    void fadeInLookAt(float duration) { lookAt_.fadeIn(duration); }
    void fadeOutLookAt(float duration) { lookAt_.fadeOut(duration); }
    // Every look-at target moves the share t of the way toward the world point.
    bool blendLookAtTo(const btVector3& point, float t);
    // Moves the targets toward a point given in the owner's frame: quickly and straight ahead
    // right after the owner turned, else by rate toward the point placed in the owner's axes.
    bool blendLookAtLocal(const btVector3& point, float rate);
    void fadeInArmIk(float duration) { arm_.fadeIn(duration); }
    void fadeOutArmIk(float duration) { arm_.fadeOut(duration); }
    void holdArmIkTarget() { arm_.holdTarget(); }
    void releaseArmIkTarget() { arm_.releaseTarget(); }

    // Sorts the kill cameras into the kill lists. Done at construction (but for the crow) from
    // the camera system's kill cameras; calling it again starts the lists afresh.
    void buildKillLists(const std::vector<KillCameraTraits>& killCameras);
    // The kill for the kind the player's automaton recorded, with the player standing on shadow
    // and the victim in the dark deciding between a shadow kill and a plain one: sets the kill
    // name and answers the kind.
    KillKind chooseKillOfKind(int recordedKind, bool playerOnShadow, bool victimDark);
    // The same, with the player's recorded kind, its shadow state and the light at the victim's
    // feet (0.6 below its position); the killer's position is not used.
    KillKind chooseKill(const btVector3& killer, const btVector3& victim);
    static int pickLeastUsedKill(std::vector<KillEntry>& list) { return KillChoice::pickLeastUsed(list); }
    std::vector<KillEntry>& killList(KillKind kind) { return kills_.list(kind); }
    const std::string& getKillName() const { return killName_; }
    void setKillName(const std::string& name) { killName_ = name; }
    // The owner takes the reference's placement, then steps by the kill camera's offset.
    void alignForKill(const std::string& killName, TransformComponent* reference);
    void copyTransformFrom(TransformComponent* source);
    // "1" or "2": which set of voice lines a guard model speaks.
    std::string getVoiceVariant() const;

    CharacterInstance* getCharacter() const { return character_; }
    CCoreModel* getCoreModel() const { return coreModel_; }
    const std::string& getModelName() const { return modelName_; }
    const LookAtChain& getLookAt() const { return lookAt_; }
    const ArmIkChain& getArm() const { return arm_; }
    float getLastTurnAngle() const { return lastTurnAngle_; }
    // The lantern that rides with a lantern-carrying guard; null for every other model.
    Entity* getLantern() const { return lantern_; }

private:
    int idOf(const std::string& name);
    AnimationAction* newestAction(const std::string& name);
    void createLantern();
    TransformComponent* ownTransform() const;

    CCoreModel* coreModel_ = nullptr;
    CharacterInstance* character_ = nullptr;
    LookAtChain lookAt_;
    ArmIkChain arm_;
    std::string modelName_;
    btVector3 previousFront_{0.0f, 0.0f, 1.0f};
    float lastTurnAngle_ = 0.0f;
    KillChoice kills_;
    std::string killName_;
    Entity* lantern_ = nullptr;
};

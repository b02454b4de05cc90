/*
 * Tells the teleport's limits in three spoken lines of timing: 11 seconds after the constructor
 * the goddess is sent on, 5 seconds later the last line starts, and 7 seconds after that the
 * lesson ends, about 23 seconds in all. The static functions let CineSeq04 ask whether the lesson
 * is running and start it when its trigger has not been used.
 */
#include "gameplay/cinematics/CineSeq03.h"

#include "core/entity/EntityManager.h"
#include "core/script/TriggerComponent.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/cinematics/GoddessRequests.h"

namespace {

constexpr int sequenceKind = 3;
constexpr const char* triggerName = "trigger003";

}  // namespace

CineSeq03::CineSeq03(Entity* sequenceEntity) : CinematicSequence(sequenceEntity) {
    buildSteps("CineSeq03", {{"audio4", action(&CineSeq03::audio4)},
                             {"goddessTeleport", action(&CineSeq03::goddessTeleport)},
                             {"die", action(&CineSeq03::die)}});
    goddess = goddess_requests::find("CineSeq03");
    hideSign("t003");
    fadeOut("control");
    playVoice("your_power", "4_your power will_EDITED.ogg");
    showSubtitle("st4", 10.0f);
    startWait(11.0f);
}

bool CineSeq03::isRunning() {
    for (auto [entity, behaviour] : EntityManager::getInstance().getComponents<BTComponent>())
        if (dynamic_cast<CineSeq03*>(behaviour->tree)) return true;
    return false;
}

void CineSeq03::startIfStillToTell() {
    if (isRunning()) return;
    EntityManager& entities = EntityManager::getInstance();
    Entity* trigger = entities.findEntityByName(triggerName);
    if (!trigger || !trigger->active || !entities.getComponent<TriggerComponent>(trigger)) return;
    // An inactive trigger makes a later call return at the check above, so the lesson is not
    // started a second time.
    trigger->active = false;
    EntityFactory::getInstance().createCinematicSequence(sequenceKind);
}

int CineSeq03::audio4() {
    return unguardedStep([this] { goddess_requests::requestChangePlace(goddess); }, 5.0f);
}

int CineSeq03::goddessTeleport() {
    // Once the line is given the step stays until it has been spoken out.
    if (lastLineGiven) return unguardedStep({}, noWait);
    if (unguardedStep(
            [] {
                fadeOut("your_power");
                playVoice("sometimes", "5_sometimes_EDITED.ogg");
                showSubtitle("st5", lastLineSeconds);
                showSign("t004");
            },
            lastLineSeconds) == DONE)
        lastLineGiven = true;
    return RUNNING;
}

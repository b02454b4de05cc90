/*
 * Teaches the silent kill and then the hiding of the body. The constructor either starts the
 * lesson or leaves it to audio6, which polls until CineSeq03 is over. audio6 then waits for the
 * goddess to finish and for killSeen, which is set once and never cleared, and tutorialHideCorpse
 * gives the hint.
 */
#include "gameplay/cinematics/CineSeq04.h"

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/cinematics/CineSeq03.h"
#include "gameplay/cinematics/GoddessRequests.h"

CineSeq04::CineSeq04(Entity* sequenceEntity) : CinematicSequence(sequenceEntity) {
    buildSteps("CineSeq04", {{"audio6", action(&CineSeq04::audio6)},
                             {"tutorialHideCorpse", action(&CineSeq04::tutorialHideCorpse)},
                             {"die", action(&CineSeq04::die)}});
    goddess = goddess_requests::find("CineSeq04");
    // The id is kept beside the pointer so that guardKilled can tell whether the entity still
    // exists.
    if ((guard = findNamed("txu_g001", "the goddess turning to the guard"))) guardId = guard->id;
    // Whichever trigger the player meets first, the teleport's limits are told before the guard.
    CineSeq03::startIfStillToTell();
    waitingForTheLessonBefore = CineSeq03::isRunning();
    if (!waitingForTheLessonBefore) startLesson();
}

bool CineSeq04::guardKilled() const {
    EntityManager& entities = EntityManager::getInstance();
    // The pointer is compared, not followed, until the id leads back to the same entity. A guard
    // already removed reports false, so audio6 has to catch the kill while the entity is there.
    if (!guard || entities.getEntityById(guardId) != guard) return false;
    auto* data = entities.getComponent<EnemyDataComponent>(guard);
    return data && data->dead;
}

void CineSeq04::startLesson() {
    hideSign("t003");
    fadeOut("sometimes");
    playVoice("one_guard", "6_one guard_EDITED.ogg");
    showSubtitle("st6", 5.0f);
    startWait(7.0f);
    // She turns to the guard.
    if (guard)
        if (auto* transform = EntityManager::getInstance().getComponent<TransformComponent>(guard))
            goddess_requests::setLookAtPoint(goddess, *transform->getPosition());
    if (guardKilled()) killSeen = true;
    if (!killSeen) showSign("t005");
    hideSign("t004");
}

int CineSeq04::audio6() {
    // A kill begun while the goddess still speaks counts too: the kill is over before her
    // seven seconds may be.
    if (playerState() == "silentMurder" || guardKilled()) killSeen = true;
    if (waitingForTheLessonBefore) {
        if (CineSeq03::isRunning()) return RUNNING;
        waitingForTheLessonBefore = false;
        startLesson();
        // startLesson has just begun a 7 second wait, which is counted from the next call on.
        return RUNNING;
    }
    if (waitTime != noWait) {
        stepTimer += frameSeconds();
        if (stepTimer < waitTime) return RUNNING;
        // Clearing the wait keeps the goddess from being asked to vanish again while the step
        // stays on for the kill. A kill 3 seconds into the speech ends the step at 7 seconds and
        // brings the hint at about 12; a kill at 20 seconds brings it at about 25.
        waitTime = noWait;
        goddess_requests::requestPoof(goddess);
    }
    if (!killSeen) return RUNNING;
    startWait(5.0f);
    return DONE;
}

int CineSeq04::tutorialHideCorpse() {
    return unguardedStep(
        [] {
            hideSign("t005");
            showSign("t007");
            showSign("t006");
            fadeOut("one_guard");
            playVoice("hide_the_body", "7_hide the_EDITED.ogg");
            showSubtitle("st7", 3.0f);
        },
        noWait);
}

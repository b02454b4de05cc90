/*
 * Plays one voice line with its subtitle 4 s after the sequence is made; the step sets no further
 * wait, so the entity's deletion follows directly.
 */
#include "gameplay/cinematics/CineSeq05_2.h"

CineSeq05_2::CineSeq05_2(Entity* sequenceEntity) : CinematicSequence(sequenceEntity) {
    buildSteps("CineSeq05_2", {{"waitToTalk", action(&CineSeq05_2::waitToTalk)}, {"die", action(&CineSeq05_2::die)}});
    startWait(4.0f);
}

int CineSeq05_2::waitToTalk() {
    return unguardedStep(
        [] {
            playVoice("this_village", "10_2_this_village_EDITED.ogg");
            showSubtitle("st10", 9.0f);
        },
        noWait);
}

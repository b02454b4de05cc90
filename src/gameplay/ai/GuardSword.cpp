// Drawing and putting away the sword, with the animations' hand-over to the next cycle.
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTCommon.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "platform/clock/Clock.h"

bool BTCommon::swordSheathed() { return !swordDrawn; }

// Spread over several ticks: start the draw, hand over to the run cycle at frame 63, then wait for
// the clip to end. The path is requested at the start, ahead of the chase.
int BTCommon::unsheathe() {
    turnTowardPlayer();
    if (!swordDrawn) {
        drawSword(0.1f);
        requestPathTo(playerPosition(), enemyData->path);
        return RUNNING;
    }
    if (isAtFrame("unsheathe", 63)) {
        changeCycle("run", 0.0f);
        return RUNNING;
    }
    return isPlaying("unsheathe") ? RUNNING : DONE;
}

int BTCommon::unsheatheIfHasTo() {
    const std::string& last = lastNodeName();
    // drawSword() sets swordDrawn at once, so on the second tick the sword already looks drawn.
    // The last node's name tells that case from a sword drawn earlier, which needs no waiting.
    const bool firstTick = last != "unsheatheIfHasTo" && last != "unsheatheIfHasTo2";
    if (firstTick && swordDrawn) return DONE;
    if (!swordDrawn) {
        drawSword(0.1f);
        return RUNNING;
    }
    if (isAtFrame("unsheathe", 63)) {
        changeCycle("idle_caution", 0.0f);
        return RUNNING;
    }
    return isPlaying("unsheathe") ? RUNNING : DONE;
}

int BTCommon::sheathe() {
    if (enemyData->alertState == EnemyDataComponent::Searching) {
        // An alerted guard keeps its sword out.
        if (animation) playVoiceLine("got_");
        return DONE;
    }
    if (swordDrawn) {
        playGuardSound("sheathe.wav");
        if (animation) playVoiceLine(platform::clock::rand() % 2 == 1 ? "nothing_" : "wind_");
        playOneShot("sheathe", 0.5f, 0.3f);
        // Cleared as the clip starts, so the sound and the voice line play once and later ticks
        // only follow the animation. A guard whose sword was never out gets straight to DONE.
        swordDrawn = false;
        return RUNNING;
    }
    if (isAtFrame("sheathe", 134)) {
        changeCycle("idle", 0.0f);
        return RUNNING;
    }
    return isPlaying("sheathe") ? RUNNING : DONE;
}

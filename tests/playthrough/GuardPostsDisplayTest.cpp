// The village's gate and the courtyard's door, each passed by two ways as a careful player takes
// them with keys and mouse on the fixed step, each way from three moments of the guards' rounds:
// the random state that times their pauses and idles seeded differently, and a different wait
// before setting off. Every run reaches the door's scene with no guard's alert rising and without
// the player ever within a guard's eyes (its wide view and its range for how the player stands,
// walls or not).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Application.h"
#include "platform/clock/Clock.h"
#include "playthrough/WaysPastTheGuards.h"

namespace {

struct Moment {
    unsigned seed;
    // Passes of 100 ms spent standing before setting off.
    int wait;
};

void PrintTo(const Moment& moment, std::ostream* out) { *out << "seed " << moment.seed << ", wait " << moment.wait; }

class GuardPosts : public WaysPastTheGuards, public testing::WithParamInterface<Moment> {
protected:
    // The launcher at 640 x 480 with English subtitles and the level chosen in its level list
    // (`down` steps down from the cemetery), then Start; the guards' random state seeded as the
    // level comes in.
    void startIn(const std::string& level, const std::string& down) {
        ASSERT_TRUE(startFromTheLauncher("Up Tab Tab Tab Down Tab Tab Tab " + down + " Return"));
        platform::clock::srand(GetParam().seed);
        ASSERT_TRUE(passUntil([&] { return currentLevelIs(level); }, 100)) << level << " loads";
        ASSERT_TRUE(focusGameWindow());
        ASSERT_TRUE(learnTheMouseTurn());
    }
    void waitTheMoment() {
        for (int i = 0; i < GetParam().wait; ++i) advance();
        note("setting off");
    }
    // The village from its checkpoint, where the first camera move shows the street.
    void fromTheVillagesCheckpoint() {
        startIn("aldea", "Down");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(walk({{0, 1, 20}}, whenASequenceStarts("CineSeq06"))) << "to the checkpoint";
        ASSERT_TRUE(passUntil([&] { return sequenceName() != "CineSeq06"; }, 200));
        note("the checkpoint");
        watchTheGuards();
        waitTheMoment();
        upTheStreetToTheSquaresHouse();
    }
    void fromTheCourtyardsWayIn() {
        startIn("patio", "Down Down");
        if (HasFatalFailure()) return;
        watchTheGuards();
        waitTheMoment();
    }
    // Into the door: its scene starts, and no guard saw the player on the way.
    void throughTheDoor(const std::vector<btVector3>& route, const std::string& scene) {
        const bool started = walk(route, whenASequenceStarts(scene), 300, 0.3f) || passUntil(whenASequenceStarts(scene), 40);
        EXPECT_TRUE(started) << "the door's scene";
        noGuardSawThePlayer();
        note("the door's scene");
    }
};

TEST_P(GuardPosts, TheVillagesGateAlongTheEastSideBehindTheWatcher) {
    fromTheVillagesCheckpoint();
    if (HasFatalFailure()) return;
    theVillagesEastSide();
    if (HasFatalFailure()) return;
    throughTheDoor(intoTheVillagesDoor(), "CineSeq08");
}

TEST_P(GuardPosts, TheVillagesGateThroughTheBackYardsWestOfTheStreet) {
    fromTheVillagesCheckpoint();
    if (HasFatalFailure()) return;
    theVillagesBackYards();
    if (HasFatalFailure()) return;
    throughTheDoor(intoTheVillagesDoorFromTheWest(), "CineSeq08");
}

TEST_P(GuardPosts, TheCourtyardsDoorUpTheWesternArcade) {
    fromTheCourtyardsWayIn();
    if (HasFatalFailure()) return;
    theCourtyardsWesternArcade();
    if (HasFatalFailure()) return;
    throughTheDoor(intoTheCourtyardsDoorFromTheWest(), "CineSeq09");
}

TEST_P(GuardPosts, TheCourtyardsDoorUpTheEasternArcadeBehindItsPatrol) {
    fromTheCourtyardsWayIn();
    if (HasFatalFailure()) return;
    theCourtyardsEasternArcade();
    if (HasFatalFailure()) return;
    throughTheDoor(intoTheCourtyardsDoorFromTheEast(), "CineSeq09");
}

INSTANTIATE_TEST_SUITE_P(Moments, GuardPosts, testing::Values(Moment{1, 0}, Moment{2, 150}, Moment{3, 350}),
                         [](const testing::TestParamInfo<Moment>& info) {
                             return "Seed" + std::to_string(info.param.seed) + "Wait" + std::to_string(info.param.wait);
                         });

}  // namespace

// The village's story met on every way up its street, as a player plays it with keys and mouse
// on the fixed step from the level's start: up the street's west edge, its middle or its east
// edge, then on by one of the ways past the courtyard's gate. On each the checkpoint is set as
// the first camera move starts (the respawn point the game holds, and Backspace brings the player
// back there), the crow's hint comes up and is read on the square's house, and the second camera
// move shows the gate once and brings up the decoy's sign in the hint's place, before the door's
// scene; from the checkpoint on, no guard has the player within its eyes' reach.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/camera/Subtitles.h"
#include "graphics/render/ModelComponent.h"
#include "platform/clock/Clock.h"
#include "playthrough/WaysPastTheGuards.h"
#include "support/XWindows.h"

namespace {

// The ways past the courtyard's gate.
enum class PastTheGate { BackYards, WesternLane, EastSide };

struct VillageWay {
    const char* name;
    // From the level's start up the street, on past where its checkpoint's scene starts.
    std::vector<btVector3> upTheStreet;
    // From the square's house past the gate to before the door.
    PastTheGate pastTheGate;
    // The door's side the way comes to it from.
    bool fromTheWest;
    // The decoy's sign is in view where the second camera move hands back to the player.
    bool decoysSignInView;
};

void PrintTo(const VillageWay& way, std::ostream* out) { *out << way.name; }

btVector3 flat(const btVector3& v) { return btVector3(v.x(), 0, v.z()); }

class TheVillagesStory : public WaysPastTheGuards, public testing::WithParamInterface<VillageWay> {
protected:
    // Every cinematic sequence that starts from now on, by its root: the entities that ran it;
    // after whatever else the test looks at after each pass.
    void recordTheSequences() {
        afterEachPass = [this, before = afterEachPass] {
            if (before) before();
            if (Entity* sequence = newestSequence()) started[sequenceName()].insert(sequence->id);
        };
    }
    std::map<std::string, std::set<int>> started;

    void walkPastTheGate(PastTheGate way) {
        switch (way) {
            case PastTheGate::BackYards: theVillagesBackYards(); break;
            case PastTheGate::WesternLane: theVillagesBackYardsByTheWesternLane(); break;
            case PastTheGate::EastSide: theVillagesEastSide(); break;
        }
    }
};

TEST_P(TheVillagesStory, MeetsThePlayerOnTheWayUpTheStreetAndPastTheGate) {
    const VillageWay& way = GetParam();
    // The launcher at 640 x 480 with English subtitles and the village in its level list.
    ASSERT_TRUE(startFromTheLauncher("Up Tab Tab Tab Down Tab Tab Tab Down Return"));
    platform::clock::srand(1);
    ASSERT_TRUE(passUntil([&] { return currentLevelIs("aldea"); }, 100)) << "the village loads";
    ASSERT_TRUE(focusGameWindow());
    ASSERT_TRUE(learnTheMouseTurn());
    recordTheSequences();
    EntityManager& entities = EntityManager::getInstance();
    auto* placement = entities.getComponent<TransformComponent>(player());
    auto* controller = entities.getComponent<PlayerControllerComponent>(player());
    ASSERT_TRUE(placement && controller);
    const Matrix* point = controller->getNamedPoint("r001");
    ASSERT_NE(point, nullptr);
    const btVector3 checkpoint(point->_41, point->_42, point->_43);
    auto respawnPoint = [&] { return btVector3(placement->initial._41, placement->initial._42, placement->initial._43); };
    EXPECT_GT((respawnPoint() - checkpoint).length(), 1.0f) << "no checkpoint before the player sets off";

    // The goddess greets the village; the player sets off once her words have gone from the
    // screen, where they would cover the letterbox's lower bar.
    const Subtitles& subtitles = CameraSystem::getInstance().getSubtitles();
    ASSERT_TRUE(passUntil([&] { return subtitles.currentSubtitle == "st10" && subtitles.currentAlpha > 0; }, 200))
        << "the goddess greets the village";
    ASSERT_TRUE(passUntil([&] { return subtitles.currentAlpha <= 0; }, 200));
    ASSERT_TRUE(walk(way.upTheStreet, whenASequenceStarts("CineSeq06"))) << "the checkpoint's scene on the way up";
    note("the checkpoint");
    EXPECT_LT((respawnPoint() - checkpoint).length(), 0.01f) << "the checkpoint is the player's respawn point";
    EXPECT_TRUE(signShown("t007")) << "the crow's hint comes up";
    ASSERT_TRUE(seeLetterbox()) << "the first camera move";
    ASSERT_TRUE(passUntil([&] { return sequenceName() != "CineSeq06"; }, 200));
    // A few steps on up the street, then Backspace: back at the checkpoint.
    ASSERT_TRUE(walk({{0, 1, 15}}, nullptr));
    EXPECT_GT(flat(playerPosition() - checkpoint).length(), 3.0f);
    tapKeys("BackSpace");
    EXPECT_TRUE(passUntil([&] { return flat(playerPosition() - checkpoint).length() < 0.2f; }, 20))
        << "Backspace's respawn puts the player at the checkpoint";
    note("respawned");
    // From here on the ways keep out of the guards' sight.
    watchTheGuards();
    recordTheSequences();

    upTheStreetToTheSquaresHouse();
    if (HasFatalFailure()) return;
    theCrowsHintOnTheSquaresHouse();
    if (HasFatalFailure()) return;

    Entity* decoysSign = named("t013_k");
    ASSERT_NE(decoysSign, nullptr);
    afterTheSecondCameraMove = [&] {
        EXPECT_FALSE(signShown("t007")) << "the crow's hint gave way to the decoy's sign";
        if (!way.decoysSignInView) {
            EXPECT_TRUE(signShown("t013"));
            return;
        }
        // Seen from the street's side, aslant: drawn on the screen, not read.
        ASSERT_TRUE(faceToward(positionOf(decoysSign))) << "toward the decoy's sign";
        theSignIsDrawn("t013");
    };
    walkPastTheGate(way.pastTheGate);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(signShown("t013"));
    EXPECT_GE(entities.getComponent<ModelComponent>(decoysSign)->tint.w, 1.0f) << "the decoy's sign fully shown";

    const std::vector<btVector3>& intoTheDoor = way.fromTheWest ? intoTheVillagesDoorFromTheWest() : intoTheVillagesDoor();
    EXPECT_TRUE(walk(intoTheDoor, whenASequenceStarts("CineSeq08"), 300, 0.3f) ||
                passUntil(whenASequenceStarts("CineSeq08"), 40))
        << "the door's scene";
    note("the door's scene");
    noGuardSawThePlayer();
    EXPECT_EQ(started["CineSeq06"].size(), 1u) << "the checkpoint came once";
    EXPECT_EQ(started["CineSeq07"].size(), 1u) << "the second camera move came once";
    EXPECT_LT((respawnPoint() - checkpoint).length(), 0.01f) << "the checkpoint stays the respawn point";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TheVillagesStory,
    testing::Values(
        // Up the west edge, by the fence on the west side; on through the back yards west of the
        // street from its west side past the square.
        VillageWay{"UpTheWestEdgeAndThroughTheBackYards",
                   {{-5.4f, 1, 30}, {-5.4f, 1, 12}},
                   PastTheGate::BackYards,
                   true,
                   true},
        // Up the middle; on by the lane beside the square's house west of the street into the
        // back yards, never in the street past the square.
        VillageWay{"UpTheMiddleAndByTheWesternLane",
                   {{0, 1, 12}},
                   PastTheGate::WesternLane,
                   true,
                   false},
        // Up the east edge, by the fence on the east side until the lantern that stands at it;
        // on up the dark east side behind the watcher.
        VillageWay{"UpTheEastEdgeAndAlongTheEastSide",
                   {{5.3f, 1, 30}, {5.3f, 1, 23.5f}, {3.6f, 1, 21.2f}, {3.6f, 1, 12}},
                   PastTheGate::EastSide,
                   false,
                   true}),
    [](const testing::TestParamInfo<VillageWay>& info) { return std::string(info.param.name); });

}  // namespace

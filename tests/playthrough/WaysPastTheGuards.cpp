/*
 * Leads the player along fixed lists of world points past the guards, with the kills, the camera
 * move and the grown shadow set between the walks. In these coordinates x grows to the east and z
 * falls to the north. The steering underneath divides by the mouse turn learned beforehand, so
 * learnTheMouseTurn() has to succeed before a way is begun. A failed ASSERT leaves just the helper
 * it stands in, which is why the ways look at HasFatalFailure() after calling another helper and
 * stop there.
 */
#include "playthrough/WaysPastTheGuards.h"

#include <cmath>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "graphics/camera/CameraSystem.h"

namespace {

CameraSystem& cameras() { return CameraSystem::getInstance(); }

// The first list comes in by value and is extended as a copy, so the shared constant routes stay
// as they are for the next way.
std::vector<btVector3> joined(std::vector<btVector3> first, const std::vector<btVector3>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Round the square's house on its west side.
const std::vector<btVector3> roundTheHousesWestSide{{-5.6f, 1, 2.5f}, {-6.0f, 1, -4}};
// North through the western back yard, in the shadows of the houses and the garden wall, to the
// courtyard's wall.
const std::vector<btVector3> upTheWesternBackYard{{-14.4f, 1, -29}, {-14.2f, 1, -36.5f}};
// Through the gap at the western garden wall's foot and along the courtyard's wall.
const std::vector<btVector3> alongTheWallFromTheWesternGap{{-11, 1, -38.6f}, {-6, 1, -38.6f}};

}  // namespace

void WaysPastTheGuards::upTheStreetToTheSquaresHouse() {
    // The first point counts as passed within 1 unit, the last within the 0.5 given here; 600 is
    // the limit in passes, not a time.
    ASSERT_TRUE(walk({{0, 1, 12}, {0, 1, 4.5f}}, nullptr, 600, 0.5f)) << "up the street to the square's house";
}

void WaysPastTheGuards::theCrowsHintOnTheSquaresHouse() {
    ASSERT_TRUE(walk({{0.5f, 1, 3.0f}}, nullptr, 100, 0.3f)) << "up to the house's face";
    ASSERT_TRUE(faceToward(btVector3(1.8f, 1, 0))) << "up the house's face, the hint on the left";
    theCrowsHintShows();
}

// Since the walk has a stop condition, reaching the point without the scene having started counts
// as a failure. The point therefore has to lie beyond the place where the scene sets in.
void WaysPastTheGuards::theSecondCameraMove(const btVector3& toward, const std::string& place) {
    ASSERT_TRUE(walk({toward}, whenASequenceStarts("CineSeq07"))) << place;
    // The rail camera is asked first, so a picture is taken only in passes where that camera is
    // active.
    ASSERT_TRUE(passUntil([&] { return cameras().isRailCameraActive() && letterboxShown(frame()); }, 100))
        << "the second camera move, to the courtyard's gate";
    ASSERT_TRUE(passUntil([&] { return sequenceName() != "CineSeq07"; }, 200));
    EXPECT_EQ(cameras().getActiveCamera(), cameras().getGameplayCamera());
    note("the courtyard's gate is shown");
    if (afterTheSecondCameraMove) afterTheSecondCameraMove();
}

void WaysPastTheGuards::theVillagesEastSide() {
    ASSERT_TRUE(walk({{5.8f, 1, 2.5f}, {6.0f, 1, -4}}, nullptr, 600, 0.5f)) << "round the house's east side";
    theSecondCameraMove(btVector3(6.3f, 1, -12), "the street's east side past the square");
    // The kill must not be tried if the camera move failed: the player could still be on the way,
    // or without the gameplay camera that the steering reads.
    if (HasFatalFailure()) return;
    // The watcher looks up the street: from behind him, in the dark.
    killFromBehind("aldea_vigia", {}, true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(walk({{5.5f, 1, -16}, {5.6f, 1, -24}, {6.6f, 1, -30}, {6.6f, 1, -36}, {6.0f, 1, -38.6f}}, nullptr, 600, 0.4f))
        << "up the dark east side to the courtyard's wall";
    EXPECT_TRUE(playerOnShadow()) << "in the dark";
    note("at the wall's foot, east of the gate");
}

void WaysPastTheGuards::theVillagesBackYards() {
    ASSERT_TRUE(walk(roundTheHousesWestSide, nullptr, 600, 0.5f)) << "round the house's west side";
    theSecondCameraMove(btVector3(-5.4f, 1, -13), "the street's west side past the square");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(walk({{-5.2f, 1, -14}, {-5.3f, 1, -21}, {-8, 1, -22.8f}, {-13.8f, 1, -22.8f}}, nullptr, 600, 0.5f))
        << "up the street's west side into the lane between the last houses";
    ASSERT_TRUE(walk(joined(upTheWesternBackYard, alongTheWallFromTheWesternGap), nullptr, 600, 0.4f))
        << "north through the back yard to the courtyard's wall, and along its foot";
    EXPECT_TRUE(playerOnShadow()) << "in the dark";
    note("at the wall's foot, west of the gate");
}

void WaysPastTheGuards::theVillagesBackYardsByTheWesternLane() {
    ASSERT_TRUE(walk(roundTheHousesWestSide, nullptr, 600, 0.5f)) << "round the house's west side";
    ASSERT_TRUE(walk({{-10, 1, -8.5f}, {-15, 1, -11}, {-15, 1, -20.5f}}, nullptr, 600, 0.5f))
        << "west behind the house and up the lane beside the house west of the street";
    ASSERT_TRUE(walk(upTheWesternBackYard, nullptr, 600, 0.4f)) << "north through the back yard to the courtyard's wall";
    // The camera move starts on the way to the gap, so this walk takes the route's first point as
    // its goal and the next walk needs only the last one.
    theSecondCameraMove(alongTheWallFromTheWesternGap.front(), "the gap at the garden wall's foot");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(walk({alongTheWallFromTheWesternGap.back()}, nullptr, 600, 0.4f)) << "along the wall's foot";
    EXPECT_TRUE(playerOnShadow()) << "in the dark";
    note("at the wall's foot, west of the gate");
}

// The route is static because callers get a reference and may keep it after the call, as a
// conditional between two routes does.
const std::vector<btVector3>& WaysPastTheGuards::intoTheVillagesDoor() const {
    // Along the wall's foot to the door, by its post.
    static const std::vector<btVector3> route{{1.5f, 1, -39.6f}};
    return route;
}

const std::vector<btVector3>& WaysPastTheGuards::intoTheVillagesDoorFromTheWest() const {
    static const std::vector<btVector3> route{{-1.5f, 1, -39.6f}};
    return route;
}

void WaysPastTheGuards::theCourtyardsWesternArcade() {
    killFromBehind("patio_oeste", {{-16, 1, 16}, {-16, 1, 4}}, true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(walk({{-16, 1, -8}, {-16, 1, -17}, {-12, 1, -18.3f}}, nullptr, 600, 0.4f)) << "up the dark arcade";
    EXPECT_TRUE(playerOnShadow()) << "in the dark";
    // The walk ended near x -12, so the shadow's middle at x -5.2 lies nearly 7 units further
    // east, and the teleport carries the player over the ground between.
    teleportIntoAShadowGrownAt(btVector3(-5.2f, 0, -18.4f), 2.6f, "the moonlit ground by the door");
}

void WaysPastTheGuards::theCourtyardsEasternArcade() {
    ASSERT_TRUE(walk({{6, 1, 17.5f}, {12, 1, 18}}, nullptr, 600, 0.5f)) << "east in the dark under the south wall";
    EXPECT_TRUE(playerOnShadow()) << "in the dark";
    // The patrol sets off north from the arcade's south end: he has turned his back on the
    // corner and is some steps away.
    Entity* patrol = named("patio_columnas");
    ASSERT_NE(patrol, nullptr);
    auto* data = EntityManager::getInstance().getComponent<EnemyDataComponent>(patrol);
    ASSERT_NE(data, nullptr);
    // A front whose z is close to -1 points north. The range of z keeps out a patrol that is still
    // at the south end or already far up: the player waits near z 18, so at z 11 he is about 7
    // units ahead.
    auto headingNorth = [&] {
        btVector3 front;
        data->transform->getFrontFlipX(front);
        const float z = positionOf(patrol).z();
        return front.z() < -0.95f && z < 11.0f && z > 4.0f;
    };
    ASSERT_TRUE(passUntil(headingNorth, 1500)) << "the patrol walks north up the arcade";
    note("the patrol sets off north");
    // The arcade is moonlit, so the kill is told not to expect the player in the dark, and it then
    // waits for a corpse and not for the body to vanish.
    killFromBehind("patio_columnas", {}, false);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(walk({{18.5f, 1, -15}, {15, 1, -18.8f}, {6, 1, -19.2f}}, nullptr, 600, 0.4f))
        << "up the arcade and along the north wall";
}

const std::vector<btVector3>& WaysPastTheGuards::intoTheCourtyardsDoorFromTheWest() const {
    // Along the wall, by the door's post.
    static const std::vector<btVector3> route{{-1.7f, 1, -19.6f}};
    return route;
}

const std::vector<btVector3>& WaysPastTheGuards::intoTheCourtyardsDoorFromTheEast() const {
    static const std::vector<btVector3> route{{1.7f, 1, -19.6f}};
    return route;
}

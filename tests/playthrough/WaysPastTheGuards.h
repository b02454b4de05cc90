#pragma once
// The ways a careful player takes past the guards of the village's gate and the courtyard's door,
// each as the player plays it with keys and mouse: where the screen shows the dark, behind the
// guards' backs, with a kill from behind where a guard stands in the way. Each way ends a step
// before its door; the caller watches the guards and walks on into the door's scene.
#include <LinearMath/btVector3.h>

#include <functional>
#include <string>
#include <vector>

#include "playthrough/WholeGame.h"

class WaysPastTheGuards : public WholeGame {
protected:
    // --- the village, from its checkpoint ----------------------------------------------------
    // Up the street's middle to the square's house, whose south face carries the crow's hint.
    void upTheStreetToTheSquaresHouse();
    // Up to the house's face and turned up it, the hint on the left of the view beside the
    // player's figure: the hint shows and is read.
    void theCrowsHintOnTheSquaresHouse();
    // Round the house's east side, where the second camera move shows the gate; behind the
    // watcher, who stands in the dark of the street's east side looking up to the gate, and his
    // kill there; on in the houses' and the garden wall's shadow to the courtyard's wall, and
    // along its foot, behind the right-hand gatekeeper's back, to before the door.
    void theVillagesEastSide();
    // Round the house's west side, where the second camera move shows the gate; up the street's
    // west side in the moonlight, beyond the guards' reach, into the lane between the last houses,
    // north through the back yards in the shadows of the houses and the western garden wall to the
    // courtyard's wall, and along its foot, behind the left-hand gatekeeper's back, to before the
    // door.
    void theVillagesBackYards();
    // Round the house's west side and on west behind it in the shadows of the houses, up the lane
    // beside the house west of the street and north through the back yards to the courtyard's
    // wall, without setting foot in the street past the square: the second camera move shows the
    // gate at the gap by the garden wall's foot; along the wall's foot, behind the left-hand
    // gatekeeper's back, to before the door.
    void theVillagesBackYardsByTheWesternLane();
    // The door from where the village's ways end: its scene, from the east and from the west.
    const std::vector<btVector3>& intoTheVillagesDoor() const;
    const std::vector<btVector3>& intoTheVillagesDoorFromTheWest() const;

    // --- the courtyard, from its way in --------------------------------------------------------
    // West in the dark under the south wall, up the western arcade behind its guard's back and his
    // kill; on up the arcade to the corner by the door, a shadow grown on the moonlit ground by the
    // door and a teleport into it, behind the door's guards.
    void theCourtyardsWesternArcade();
    // East in the dark under the south wall to its corner, where the player waits until the
    // eastern arcade's patrol sets off north; after him up the moonlit arcade behind his back and
    // his kill; on to the north wall and west along it, behind the door's guards.
    void theCourtyardsEasternArcade();
    const std::vector<btVector3>& intoTheCourtyardsDoorFromTheWest() const;
    const std::vector<btVector3>& intoTheCourtyardsDoorFromTheEast() const;

    // The second camera move from wherever the walk toward the point (at the place named)
    // starts it, seen out; then `afterTheSecondCameraMove`, when set.
    void theSecondCameraMove(const btVector3& toward, const std::string& place);
    // What the test looks at once the second camera move has handed the view back to the player.
    std::function<void()> afterTheSecondCameraMove;
};

#pragma once
// The whole game as a player plays it, in this process: the launcher's window answered with real
// keys, then the game window driven by xdotool's key and mouse events while the main loop's
// passes run on the test's clock (the game's own fixed step of 1/60 s, as many steps per pass as
// the time moved). A walk holds W and turns the camera with the mouse toward the next point of
// a route, as a player steers. What the player sees is read back from the frames: the letterbox,
// the subtitles, the credits.
#include <gtest/gtest.h>

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/GameFrames.h"
#include "support/TemporaryFolder.h"

class Entity;
class AUTPlayer;
class BehaviourTree;

class WholeGame : public GameFrames {
protected:
    void SetUp() override;
    void TearDown() override;

    // --- the launcher -------------------------------------------------------------------------
    // Opens the launcher, answers it with the keys (xdotool names) and runs its messages until
    // it has started the game; false when the launcher or the game window never shows.
    bool startFromTheLauncher(const std::string& keys);

    // --- the main loop ------------------------------------------------------------------------
    // One main-loop pass `ms` milliseconds after the last, a moment after the display's events;
    // then `afterEachPass`, when set.
    void advance(int ms = 100);
    bool passUntil(const std::function<bool()>& condition, int limit);
    // Gives the game window the keyboard with the game's clock standing still (passes that move
    // no time), so that the game is where it was however long the focus takes; false when the
    // window does not take it.
    bool focusWithTheClockStill();
    // A press the game's input sees from one update to the next: the key down over a pass, then
    // up over the next.
    void press(const std::string& key);

    // --- the levels' first frames ---------------------------------------------------------------
    // What the first frame drawn after each load of a level came from, noted by every pass.
    struct FirstFrame {
        std::string level;
        bool fromGameplayCamera = false;
        bool fromRailCamera = false;
        bool playerDrawn = false;
        // From the camera's eye to the player.
        float eyeToPlayer = 0.0f;
    };
    std::vector<FirstFrame> firstFrames;

    // --- the player's hands -------------------------------------------------------------------
    void xdo(const std::string& arguments);
    // Types a line into the developer console, opened and closed with the backslash key, and
    // runs it with Return; false when the console did not take it.
    bool typeConsoleLine(const std::string& line);
    // Measures once how far the camera turns for a mouse move across.
    bool learnTheMouseTurn();
    // Walks (W held) along the route of (x, z) points until within `reach` of the last, or
    // until `stop` holds; false when `limit` passes go by first.
    bool walk(const std::vector<btVector3>& route, const std::function<bool()>& stop, int limit = 600,
              float reach = 1.0f);
    // Walks (W held) toward the point `nextPoint` gives before each pass, while it gives one,
    // until `stop` holds; false when the points end first (unless there is no stop) or `limit`
    // passes go by.
    bool walkAfter(const std::function<bool(btVector3&)>& nextPoint, const std::function<bool()>& stop, int limit);
    // Turns the camera until the walk would go toward the point; false when it does not come.
    bool faceToward(const btVector3& point);
    // Aims (right button held) down at the ground ahead until the aim finds a place to teleport to.
    bool aimAtTheGround();
    // Aims (right button held) with the mouse until the aim's target on the ground lies within
    // `within` of the point (x and z), and with `toGo` until it is a place to teleport to; the
    // button stays held. False when it does not come.
    bool aimAt(const btVector3& point, float within, bool toGo);
    // Aims (right button held) until the aim's mark lies within `within` of the point (x and z),
    // whether the aim takes the ground there or refuses it; the button stays held. False when
    // it does not come.
    bool aimTheMarkAt(const btVector3& point, float within);
    // While aiming: holds the left button until the shadow volume growing at the target has the
    // radius, then lets go. False when no shadow grows.
    bool growAShadow(float radius);
    // While aiming at a place to go to: Space, and the teleport there until the player stands
    // again; the aim is let go.
    bool teleport();

    // Turns the aim with the mouse toward the point, by where its mark falls, until `reached`.
    bool steerTheAim(const btVector3& point, const std::function<bool()>& reached);
    // Standing in the dark: the aim on the lit ground at the cover, a shadow grown there to the
    // radius, and a teleport into it; the player lands in that shadow.
    void teleportIntoAShadowGrownAt(const btVector3& cover, float radius, const std::string& place);
    // Walks the approach, then on to within a kill's reach of the guard's back, going after the
    // guard as it walks, and the left button: a kill from behind, shown by the kill camera, until
    // the player stands again. In the dark (on shadow) the shadows take the body.
    void killFromBehind(const std::string& name, const std::vector<btVector3>& approach, bool inTheDark);

    // --- the guards ---------------------------------------------------------------------------
    // From now on, after every pass: the highest alert each guard of the level reaches while it
    // is in play, and the moments the player spends within reach of a guard's eyes (but for the
    // guard it is killing).
    void watchTheGuards();
    // None of the guards watched had the player within its eyes' reach, nor grew suspicious; the
    // watch ends.
    void noGuardSawThePlayer();

    // --- the game's state ---------------------------------------------------------------------
    Entity* player();
    AUTPlayer* automaton();
    std::string playerState();
    btVector3 playerPosition();
    // The player's visibility to the guards (blended, on shadow, visible, illuminated, teleporting).
    int playerVisibility();
    // Standing in the dark, where a guard sees the player only close by.
    bool playerOnShadow();
    // The player within reach of the guard's eyes: inside its wide view and, for the player's
    // visibility now, its range (an alerted guard's farther), walls or not.
    bool withinTheEyesOf(Entity* guard);
    Entity* named(const std::string& name);
    btVector3 positionOf(Entity* entity);
    // The newest cinematic sequence's entity and tree; null without one.
    Entity* newestSequence();
    BehaviourTree* sequenceTree(Entity* sequence);
    // The newest sequence's root name ("cineSeq01", "CineSeq03", ...), or "" without one.
    std::string sequenceName();
    // Its running step's name, or "".
    std::string sequenceStep();
    bool currentLevelIs(const std::string& level);
    // Passes until the newest sequence has that root.
    bool sequenceRuns(const std::string& root, int limit = 100);
    std::function<bool()> whenASequenceStarts(const std::string& root);
    // A line on standard output: what happened, with the game time, the level and where the
    // player stands.
    void note(const std::string& what);

    // --- what the player sees -----------------------------------------------------------------
    int width() const;
    int height() const;
    // Where the active camera shows the point, when it shows it between the letterbox's bars.
    bool onScreen(const btVector3& point, int& x, int& y);
    // The share of pixels near black in the rows [top, bottom).
    double blackShare(const std::vector<uint32_t>& picture, int top, int bottom) const;
    // Both letterbox bars down over the picture, with the scene showing between them.
    bool letterboxShown(const std::vector<uint32_t>& picture) const;
    // Near-white pixels in the subtitles' band at the bottom of the screen.
    int subtitlePixels(const std::vector<uint32_t>& picture) const;
    // Near-white pixels in the middle half of the screen, where the credits scroll, with the
    // outer quarters dark.
    int creditsPixels(const std::vector<uint32_t>& picture) const;
    // The title's name on the screen: its eight light letters, tall, within the logo's place
    // (0.6 of the screen's height, centred at 0.35 of it).
    bool titleOnScreen(const std::vector<uint32_t>& picture) const;
    // Passes, looking at a frame each time, until the rail camera shows with the letterbox's bars;
    // false when that does not come within `limit` passes.
    bool seeLetterbox(int limit = 100);
    // A tutorial sign is faded in (the keyboard's sign: no gamepad is connected).
    bool signShown(const std::string& sign);
    // The sign as the player sees it now, read off the frame: the whole board on the screen, every
    // line and word of it, in letters large enough to read.
    void readTheSign(Entity* sign, const std::vector<std::string>& lines, int smallestLetter);
    // The sign's whole board lies on the screen, through the active camera.
    bool boardWhollyOnScreen(Entity* sign);
    // The tutorial sign (its keyboard board), shown by the story and drawn in the game window,
    // the whole board on the screen.
    void theSignIsDrawn(const std::string& sign);
    // ... and read off the frame as the lines.
    void theSignShows(const std::string& sign, const std::vector<std::string>& lines);
    // The tutorial sign taken down by the story and not drawn, where its whole board is on the
    // screen: the frame is the same without it, and would not be with it up.
    void theSignIsNotDrawn(const std::string& sign);
    // The hint to call the crow, so shown and read.
    void theCrowsHintShows();

    std::unique_ptr<TemporaryFolder> folder;
    std::string window;
    // Radians of camera turn per pixel of mouse move to the right.
    float turnPerPixel = 0.0f;
    // What the test looks at after every pass of the main loop (the guards, say).
    std::function<void()> afterEachPass;
    // What watchTheGuards saw.
    std::map<std::string, int> highestAlert;
    std::vector<std::string> inSight;
    bool walking = false;

private:
    // Notes the pass's frame in firstFrames when a level was loaded in the pass: the loads make
    // new cameras.
    void noteALevelsFirstFrame();
    int lastGameplayCameraId_ = -1;
};

/*
 * Drives the one shared GameStateManager through its states with fixed steps of 1/60 s, checking
 * which state is current, how far its fade has got and how long a replaced state lives. A step
 * updates input first and then the current state, which may itself ask for the next one. The
 * manager outlives each test, and asking for the state already current keeps the old object. A
 * test that counts steps from the start of a fade must therefore begin in a different state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/FirstLoadScreen.h"
#include "core/GameStateManager.h"
#include "core/SplashScreen.h"
#include "core/TitleScreen.h"
#include "core/WindowProcedure.h"
#include "core/World.h"
#include "core/input/InputManager.h"
#include "core/sound/SoundInstance.h"
#include "core/sound/SoundSystem.h"
#include "platform/window/Window.h"

namespace window = platform::window;

namespace {

constexpr float step = 1.0f / 60.0f;

// One fixed step as the main loop runs it: input first, then the current state.
void fixedStep() {
    InputManager::getInstance()->update(step);
    GameStateManager::getInstance().update(step);
}

// Sends the button change through the window procedure, with no window behind it. Nothing reacts
// until the next fixedStep reads the input, and the button stays down until the matching call with
// false.
void pressLeftButton(bool down) {
    windowProcedure(nullptr, down ? window::MsgLButtonDown : window::MsgLButtonUp, 0, 0);
}

TEST(GameStateManager, StartsInNoStateAndIgnoresUnknownIds) {
    GameStateManager& manager = GameStateManager::getInstance();
    // Holds only while nothing in this process has changed state yet, since the manager is shared.
    EXPECT_EQ(manager.currentId(), 0);
    EXPECT_EQ(manager.currentState(), nullptr);
    manager.changeState(0);
    manager.changeState(5);
    manager.changeState(-1);
    EXPECT_EQ(manager.currentId(), 0);
    manager.changeState(GameStateManager::Title);
    GameState* title = manager.currentState();
    // Repeated with a state in place: an unknown id must leave the running state alone, not drop
    // back to none.
    manager.changeState(7);
    EXPECT_EQ(manager.currentState(), title);
}

TEST(GameStateManager, RequestingTheCurrentStateMakesNoNewOne) {
    GameStateManager& manager = GameStateManager::getInstance();
    manager.changeState(GameStateManager::Splash);
    GameState* splash = manager.currentState();
    for (int i = 0; i < 30; ++i) fixedStep();
    // Thirty steps are half a second, so the fade stands near 1/12. A value above zero is needed
    // here, because a restarted fade could not be told from one that had never moved.
    const float alpha = static_cast<SplashScreen*>(splash)->getAlpha();
    manager.changeState(GameStateManager::Splash);
    EXPECT_EQ(manager.currentState(), splash);
    // The same object kept its fade: no second enter started it over.
    EXPECT_FLOAT_EQ(static_cast<SplashScreen*>(manager.currentState())->getAlpha(), alpha);
}

TEST(GameStateManager, FirstLoadScreenEntersTheWorldOnItsFirstUpdate) {
    GameStateManager& manager = GameStateManager::getInstance();
    manager.changeState(GameStateManager::FirstLoad);
    EXPECT_EQ(manager.currentId(), GameStateManager::FirstLoad);
    fixedStep();
    EXPECT_EQ(manager.currentId(), GameStateManager::WorldState);
    // The World is a single shared object, so the pointer itself can be compared, not just the id.
    EXPECT_EQ(manager.currentState(), World::getInstance());
    // The World is never left by updating it.
    for (int i = 0; i < 10; ++i) fixedStep();
    EXPECT_EQ(manager.currentState(), World::getInstance());
}

// A state that switches twice from its own update and then goes on with its own fields, as a
// state that requests a change and finishes its step does.
class SwitchingTwice : public GameState {
public:
    // Static, because the test reads both flags after the object is gone. They keep their values
    // from one test to the next, so a test that reads destroyed a second time must clear it first.
    static inline bool destroyed = false;
    static inline bool aliveAfterTheSwitches = false;
    ~SwitchingTwice() override { destroyed = true; }
    void enter() override {}
    void update(float) override {
        GameStateManager::getInstance().changeState(GameStateManager::Splash);
        GameStateManager::getInstance().changeState(GameStateManager::Title);
        // Both changes have already replaced this object as the current state, yet its update is
        // still on the stack. Reading the static flag is valid either way; the increment after it
        // writes to the object's own memory and needs the object alive.
        aliveAfterTheSwitches = !destroyed;
        ++updates;
    }
    void render() override {}
    void onChar(int) override {}
    int updates = 0;
};

TEST(GameStateManager, AStateSwitchingTwiceInItsUpdateLivesUntilTheUpdateReturns) {
    GameStateManager& manager = GameStateManager::getInstance();
    // enterState is given the state object itself, which lets the test run a class of its own
    // under the id 100.
    manager.enterState(100, std::make_unique<SwitchingTwice>());
    ASSERT_EQ(manager.currentId(), 100);
    manager.update(step);
    EXPECT_TRUE(SwitchingTwice::aliveAfterTheSwitches) << "freed while its update was still running";
    EXPECT_TRUE(SwitchingTwice::destroyed) << "kept after its update returned";
    // Of two requests made in one update, the later one decides the state that remains.
    EXPECT_EQ(manager.currentId(), GameStateManager::Title);
    EXPECT_NE(dynamic_cast<TitleScreen*>(manager.currentState()), nullptr);
}

TEST(GameStateManager, AStateReplacedFromOutsideAnyStateGoesAtOnce) {
    GameStateManager& manager = GameStateManager::getInstance();
    // Clears what an earlier test may have left, or the final check could pass without any
    // destruction here.
    SwitchingTwice::destroyed = false;
    manager.enterState(100, std::make_unique<SwitchingTwice>());
    // No update is running, so nothing on the stack still uses the old state and it is destroyed
    // within this call.
    manager.changeState(GameStateManager::Title);
    EXPECT_TRUE(SwitchingTwice::destroyed);
}

TEST(SplashScreen, FadesInForFourSecondsThenOutIntoTheTitle) {
    GameStateManager& manager = GameStateManager::getInstance();
    manager.changeState(GameStateManager::Splash);
    auto* splash = static_cast<SplashScreen*>(manager.currentState());
    for (int i = 0; i < 120; ++i) fixedStep();
    EXPECT_NEAR(splash->getAlpha(), 2.0f / 6.0f, 1e-4);  // 1/6 per second
    for (int i = 0; i < 120; ++i) fixedStep();
    EXPECT_NEAR(splash->getAlpha(), 4.0f / 6.0f, 1e-3);  // 2/3 after 4 s
    // Fading out at 0.5 per second from 2/3 takes 4/3 s (80 steps) more.
    int steps = 0;
    // The limit ends the loop even if the title never comes. Once the id changes the splash has
    // been destroyed, so the splash pointer must not be used below.
    while (manager.currentId() == GameStateManager::Splash && steps < 200) {
        fixedStep();
        ++steps;
    }
    EXPECT_EQ(manager.currentId(), GameStateManager::Title);
    // Two steps of slack cover the rounding of many small float additions and the step in which
    // the direction turns.
    EXPECT_NEAR(steps, 80, 2);
}

TEST(SplashScreen, HoldingTheLeftButtonFadesOutFromTheOpacityReached) {
    GameStateManager& manager = GameStateManager::getInstance();
    manager.changeState(GameStateManager::Splash);
    auto* splash = static_cast<SplashScreen*>(manager.currentState());
    for (int i = 0; i < 60; ++i) fixedStep();
    const float reached = splash->getAlpha();
    EXPECT_NEAR(reached, 1.0f / 6.0f, 1e-4);
    pressLeftButton(true);
    fixedStep();  // the button is seen: leaving from now on
    EXPECT_TRUE(splash->isLeaving());
    // Leaving does not depend on the button staying down: the opacity goes on falling after the
    // release.
    pressLeftButton(false);
    fixedStep();
    EXPECT_LT(splash->getAlpha(), reached);
    int steps = 0;
    while (manager.currentId() == GameStateManager::Splash && steps < 100) {
        fixedStep();
        ++steps;
    }
    EXPECT_EQ(manager.currentId(), GameStateManager::Title);
    // A third of a second is 20 steps, and at least one was taken before the loop. Fading from 2/3
    // instead would need 80.
    EXPECT_LT(steps, 22);  // 1/6 at 0.5 per second is a third of a second
}

TEST(SplashScreen, AnyCharacterSkips) {
    GameStateManager& manager = GameStateManager::getInstance();
    manager.changeState(GameStateManager::Splash);
    fixedStep();
    // The character passes through the manager to the current state and takes effect at once, with
    // no step in between.
    manager.onChar('x');
    EXPECT_TRUE(static_cast<SplashScreen*>(manager.currentState())->isLeaving());
}

TEST(TitleScreen, ReachesFullOpacityAfterThreeSecondsAndStaysUntilSkipped) {
    GameStateManager& manager = GameStateManager::getInstance();
    manager.changeState(GameStateManager::Title);
    auto* title = static_cast<TitleScreen*>(manager.currentState());
    for (int i = 0; i < 90; ++i) fixedStep();
    EXPECT_NEAR(title->getAlpha(), 0.5f, 1e-4);
    // Opacity grows by 1/3 per second, so 90 steps give 0.5 and 180 give 1. The total of 185
    // leaves room for rounding and shows that the value stops at 1.
    for (int i = 0; i < 95; ++i) fixedStep();
    EXPECT_FLOAT_EQ(title->getAlpha(), 1.0f);
    for (int i = 0; i < 600; ++i) fixedStep();
    EXPECT_EQ(manager.currentId(), GameStateManager::Title);
    EXPECT_FLOAT_EQ(title->getAlpha(), 1.0f);

    manager.onChar(' ');
    // 1/6 per second from full opacity: 6 s, then the World.
    int steps = 0;
    while (manager.currentId() == GameStateManager::Title && steps < 400) {
        fixedStep();
        ++steps;
    }
    EXPECT_EQ(manager.currentId(), GameStateManager::WorldState);
    EXPECT_NEAR(steps, 360, 2);
}

TEST(TitleMusic, StartsWithTheSplashAndStopsWhenTheTitleHasFadedOut) {
    GameStateManager& manager = GameStateManager::getInstance();
    manager.changeState(GameStateManager::Splash);
    // The pointer is kept across the state changes below, so the instance has to outlive both
    // screens.
    SoundInstance* music = SoundSystem::getInstance().findSoundInstance("title_track");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->file, "data/music/dark_fallout.ogg");
    EXPECT_FLOAT_EQ(music->targetVolume, 1.0f);
    manager.changeState(GameStateManager::Title);
    EXPECT_FLOAT_EQ(music->targetVolume, 1.0f);  // the title has no music of its own
    manager.onChar('x');
    for (int i = 0; i < 400 && manager.currentId() == GameStateManager::Title; ++i) fixedStep();
    ASSERT_EQ(manager.currentId(), GameStateManager::WorldState);
    EXPECT_FLOAT_EQ(music->targetVolume, 0.0f);
}

}  // namespace

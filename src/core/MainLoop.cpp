// The launcher's message loop, then the fixed-step game loop: 60 updates per second of game
// time, at most 50 per pass, one rendered frame per pass.
#include "core/Application.h"
#include "platform/clock/Clock.h"

namespace window = platform::window;

int Application::winMain() {
    window::Message message;
    while (launcherRunning) {
        if (window::getMessage(message)) {
            if (!window::isDialogMessage(launcherWindow, message)) {
                window::translateMessage(message);
                window::dispatchMessage(message);
            }
        } else {
            break;  // a quit was posted
        }
    }
    if (!gameRunning) return exitStatus;

    StepClock clock(platform::clock::getTickCount());
    while (gameRunning) runPass(clock);
    releaseGraphics();
    return exitStatus;
}

int Application::runPass(StepClock& clock) {
    window::Message message;
    if (window::peekMessage(message)) {
        if (message.message == window::MsgQuit) {
            gameRunning = false;
            return -1;
        }
        // Messages are drained before any game work.
        window::translateMessage(message);
        window::dispatchMessage(message);
        return -1;
    }
    // While the device is lost nothing runs and the clock keeps its reference, so the lost
    // time counts as elapsed once the device is back.
    if (!checkDevice()) return -1;
    const float step = 1.0f / 60.0f;
    const int steps = clock.advance(platform::clock::getTickCount());
    for (int i = 0; i < steps; ++i) update(step);
    render();
    return steps;
}

// The launcher's message loop, then the fixed-step game loop: 60 updates per second of game
// time, at most 50 per pass, one rendered frame per pass.
#include "core/Application.h"
#include "core/StepClock.h"
#include "platform/clock/Clock.h"

namespace window = platform::window;

int Application::winMain() {
    window::Message message;
    while (launcherRunning) {
        if (window::getMessage(message) && !window::isDialogMessage(launcherWindow, message)) {
            window::translateMessage(message);
            window::dispatchMessage(message);
        } else if (message.message == window::MsgQuit) {
            break;
        }
    }
    if (!gameRunning) return exitStatus;

    const float step = 1.0f / 60.0f;
    StepClock clock(platform::clock::getTickCount());
    while (gameRunning) {
        if (window::peekMessage(message)) {
            if (message.message == window::MsgQuit) break;
            window::translateMessage(message);
            window::dispatchMessage(message);
            continue;
        }
        // While the device is lost nothing runs and the clock keeps its reference, so the lost
        // time counts as elapsed once the device is back.
        if (!checkDevice()) continue;
        const int steps = clock.advance(platform::clock::getTickCount());
        for (int i = 0; i < steps; ++i) update(step);
        render();
    }
    releaseGraphics();
    return exitStatus;
}

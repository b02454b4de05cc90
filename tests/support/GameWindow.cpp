/*
 * Fills in the global application's size and windowed mode before initD3D, which takes no
 * arguments, then checks its results.
 */
#include "support/GameWindow.h"

#include "core/Application.h"
#include "platform/window/Window.h"

bool openGameWindow(int width, int height) {
    application.width = width;
    application.height = height;
    application.fullscreen = 0;
    application.gameRunning = true;
    application.initD3D();
    return application.device != nullptr && platform::window::isWindow(application.gameWindow);
}

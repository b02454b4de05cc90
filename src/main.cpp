#include "core/Application.h"
#include "platform/window/Window.h"

int main() {
    application.createLauncherWindow();
    const int status = application.winMain();
    // A program ended by a termination request reports it, as one killed by the signal would.
    if (const int signalNumber = platform::window::terminationSignal()) return 128 + signalNumber;
    return status;
}

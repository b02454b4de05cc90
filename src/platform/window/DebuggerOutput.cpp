// The developer messages' way out: standard error, for whoever starts the game asking for them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window/Window.h"

namespace platform::window {

namespace {

// Read at every message, so that a process that sets or clears the variable is heeded at once.
bool debuggerOutputWanted() {
    const char* wanted = std::getenv("DUSKWEND_DEBUG_OUTPUT");
    return wanted && std::strcmp(wanted, "1") == 0;
}

}  // namespace

void outputDebugString(const char* text) {
    if (!debuggerOutputWanted()) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

}  // namespace platform::window

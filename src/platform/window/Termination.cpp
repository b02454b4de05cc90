// Requests to end the program (SIGINT from Ctrl+C, SIGTERM), once windows exist. While the
// message queue is read, a request closes every window, as the player closing them would, and
// the program ends by its usual way out. Where nothing reads the queue (a message box is up, a
// wait that repeats) or when a second request comes before the first was handled, the process
// ends at once with the signal's own status.
#include <csignal>

#include <unistd.h>

#include "platform/window/WindowInternal.h"

namespace platform::window {
namespace {

volatile std::sig_atomic_t requestedSignal = 0;
volatile std::sig_atomic_t windowsClosed = 0;
volatile std::sig_atomic_t waitsThatReadNoMessages = 0;

[[noreturn]] void endNow(int signalNumber) {
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
    _exit(128 + signalNumber);
}

void onTerminationRequest(int signalNumber) {
    if (waitsThatReadNoMessages > 0 || requestedSignal != 0) endNow(signalNumber);
    requestedSignal = signalNumber;
}

void install(int signalNumber) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    // A signal the parent chose to ignore (a background job's Ctrl+C) stays ignored.
    if (current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = onTerminationRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

namespace internal {

void installTerminationHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    install(SIGINT);
    install(SIGTERM);
}

bool takeTerminationRequest() {
    if (requestedSignal == 0 || windowsClosed) return false;
    windowsClosed = 1;
    return true;
}

}  // namespace internal

TerminationEndsProcess::TerminationEndsProcess() {
    ++waitsThatReadNoMessages;
    // A request that came before the wait began would otherwise wait with it.
    if (requestedSignal != 0) endNow(requestedSignal);
}

TerminationEndsProcess::~TerminationEndsProcess() { --waitsThatReadNoMessages; }

int terminationSignal() { return requestedSignal; }

}  // namespace platform::window

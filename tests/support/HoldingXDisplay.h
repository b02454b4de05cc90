#pragma once
// An X display of the test's own, in front of the real one (DISPLAY), that serves a client's
// connections in another order than the client wrote to them, as a busy X server is free to do.
// While the test holds it, what a client sends on a connection that has made no window waits,
// and reaches the server only when the test lets it go, after everything that the client's
// window-making connection sent meanwhile. Everything else passes byte for byte, both ways.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/XDisplaySockets.h"

class HoldingXDisplay {
public:
    HoldingXDisplay();
    ~HoldingXDisplay();
    HoldingXDisplay(const HoldingXDisplay&) = delete;
    HoldingXDisplay& operator=(const HoldingXDisplay&) = delete;

    // ":N", the DISPLAY to give a process; "" when no free display number could be taken.
    const std::string& name() const { return listener_.name(); }
    // From now on, what the windowless connections send waits.
    void hold();
    // What waited goes on to the server, in the order it came; nothing waits any more.
    void release();
    // How many requests have waited so far, released or not.
    int heldRequests() const { return heldRequests_; }
    // How many connections came so far.
    int connections() const { return connections_; }

private:
    struct Relay;
    void passOn(int client);
    void copyFromClient(Relay& relay);

    XDisplayListener listener_;
    std::atomic<bool> holding_{false};
    std::atomic<int> heldRequests_{0};
    std::atomic<int> connections_{0};
    std::mutex relaysLock_;
    std::vector<std::unique_ptr<Relay>> relays_;
};

#pragma once
// An X display of the test's own, in front of the real one (DISPLAY): it drops its first
// connections, as an X server that resets while they arrive does (it reads the client's setup
// request and closes the connection without an answer), and passes the later ones through to
// the real server byte for byte.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "support/XDisplaySockets.h"

class DroppingXDisplay {
public:
    // Drops this many connections first; every one when negative.
    explicit DroppingXDisplay(int connectionsToDrop);
    ~DroppingXDisplay();
    DroppingXDisplay(const DroppingXDisplay&) = delete;
    DroppingXDisplay& operator=(const DroppingXDisplay&) = delete;

    // ":N", the DISPLAY to give a process; "" when no free display number could be taken.
    const std::string& name() const { return listener_.name(); }
    // How many connections came so far, dropped or passed on.
    int connections() const { return connections_; }

private:
    void take(int client);
    void drop(int client);
    void passOn(int client);

    int connectionsToDrop_;
    XDisplayListener listener_;
    std::atomic<int> connections_{0};
    std::vector<std::unique_ptr<RelayEnds>> relays_;
};

#include "support/DroppingXDisplay.h"

#include <poll.h>
#include <unistd.h>

DroppingXDisplay::DroppingXDisplay(int connectionsToDrop) : connectionsToDrop_(connectionsToDrop), listener_(9300) {
    listener_.start([this](int client) { take(client); });
}

DroppingXDisplay::~DroppingXDisplay() {
    listener_.stop();
    for (auto& relay : relays_) relay->end();
}

void DroppingXDisplay::take(int client) {
    const int count = ++connections_;
    if (connectionsToDrop_ < 0 || count <= connectionsToDrop_) drop(client);
    else passOn(client);
}

void DroppingXDisplay::drop(int client) {
    // As a resetting server does with a connection it has taken in: the client's setup request
    // is read, and the connection closed without an answer.
    pollfd waiting[2] = {{client, POLLIN, 0}, {listener_.stopping(), POLLIN, 0}};
    while (poll(waiting, 2, -1) < 0) {
    }
    if (waiting[0].revents) {
        char request[4096];
        (void)!read(client, request, sizeof request);
    }
    close(client);
}

void DroppingXDisplay::passOn(int client) {
    auto relay = std::make_unique<RelayEnds>();
    if (!relay->open(client)) return;
    const int server = relay->server;
    relay->copying = std::thread([client, server] {
        relayUntilGone(client, server, [client, server] { return copyOnce(client, server); });
    });
    relays_.push_back(std::move(relay));
}

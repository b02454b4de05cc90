#include "support/HoldingXDisplay.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <unistd.h>

namespace {

constexpr unsigned char createWindowOpcode = 1;

// Follows what a client sends far enough to see where each request begins and what it is: the
// connection setup (12 bytes, then the authorisation name and data, each padded to 4 bytes),
// then requests of a 4-byte header whose length counts 4-byte units, or, where it is 0 (the
// big-requests form), 4 more bytes that hold the length.
class RequestStream {
public:
    // Takes the next bytes; returns how many requests began in them and whether one of those
    // made a window.
    int take(const unsigned char* data, size_t size, bool& madeWindow) {
        int requests = 0;
        while (size > 0) {
            if (skip_ > 0) {
                const size_t step = static_cast<size_t>(std::min<uint64_t>(skip_, size));
                data += step;
                size -= step;
                skip_ -= step;
                continue;
            }
            header_[have_++] = *data++;
            --size;
            if (have_ < needed()) continue;
            if (!setUp_) {
                bigEndian_ = header_[0] == 'B';
                skip_ = padded(number16(6)) + padded(number16(8));
                setUp_ = true;
            } else {
                const uint64_t units = number16(2) ? number16(2) : number32(4);
                skip_ = units * 4 > have_ ? units * 4 - have_ : 0;
                if (header_[0] == createWindowOpcode) madeWindow = true;
                ++requests;
            }
            have_ = 0;
        }
        return requests;
    }

private:
    size_t needed() const {
        if (!setUp_) return 12;
        return have_ >= 4 && number16(2) == 0 ? 8 : 4;
    }
    static uint64_t padded(uint64_t bytes) { return (bytes + 3) / 4 * 4; }
    uint32_t number16(size_t at) const {
        return bigEndian_ ? (header_[at] << 8) | header_[at + 1] : header_[at] | (header_[at + 1] << 8);
    }
    uint32_t number32(size_t at) const {
        const uint32_t low = number16(bigEndian_ ? at + 2 : at), high = number16(bigEndian_ ? at : at + 2);
        return (high << 16) | low;
    }

    bool setUp_ = false;
    bool bigEndian_ = false;
    unsigned char header_[12] = {};
    size_t have_ = 0;
    uint64_t skip_ = 0;
};

}  // namespace

// One connection passed on, and what waits of the client's.
struct HoldingXDisplay::Relay {
    RelayEnds ends;
    std::mutex lock;
    RequestStream requests;
    bool madeWindow = false;
    std::string held;
    bool gone = false;
};

HoldingXDisplay::HoldingXDisplay() : listener_(9400) {
    listener_.start([this](int client) {
        ++connections_;
        passOn(client);
    });
}

HoldingXDisplay::~HoldingXDisplay() {
    release();
    listener_.stop();
    for (auto& relay : relays_) relay->ends.end();
}

void HoldingXDisplay::hold() { holding_ = true; }

void HoldingXDisplay::release() {
    std::lock_guard<std::mutex> relays(relaysLock_);
    holding_ = false;
    for (auto& relay : relays_) {
        std::lock_guard<std::mutex> guard(relay->lock);
        if (!relay->gone && !sendAll(relay->ends.server, relay->held.data(), relay->held.size())) relay->gone = true;
        relay->held.clear();
    }
}

void HoldingXDisplay::passOn(int client) {
    auto relay = std::make_unique<Relay>();
    if (!relay->ends.open(client)) return;
    Relay& passed = *relay;
    relay->ends.copying = std::thread([this, &passed] {
        relayUntilGone(passed.ends.client, passed.ends.server, [this, &passed] {
            copyFromClient(passed);
            return !passed.gone;
        });
    });
    std::lock_guard<std::mutex> relays(relaysLock_);
    relays_.push_back(std::move(relay));
}

void HoldingXDisplay::copyFromClient(Relay& relay) {
    char buffer[65536];
    const ssize_t count = read(relay.ends.client, buffer, sizeof buffer);
    std::lock_guard<std::mutex> guard(relay.lock);
    if (count <= 0) {
        relay.gone = true;
        return;
    }
    bool madeWindow = false;
    const int requests =
        relay.requests.take(reinterpret_cast<const unsigned char*>(buffer), static_cast<size_t>(count), madeWindow);
    relay.madeWindow = relay.madeWindow || madeWindow;
    if (holding_ && !relay.madeWindow) {
        relay.held.append(buffer, static_cast<size_t>(count));
        heldRequests_ += requests;
        return;
    }
    // What waited goes first, so that the connection keeps its own order.
    if (!sendAll(relay.ends.server, relay.held.data(), relay.held.size()) ||
        !sendAll(relay.ends.server, buffer, static_cast<size_t>(count)))
        relay.gone = true;
    relay.held.clear();
}

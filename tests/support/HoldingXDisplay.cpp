#include "support/HoldingXDisplay.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr unsigned char createWindowOpcode = 1;

// The socket of display number `number` in the abstract namespace, where X clients look first.
sockaddr_un abstractAddress(int number, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    return address;
}

// A connection to the real X server that DISPLAY (":N" or ":N.S") names, or -1.
int connectToRealDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (!display) return -1;
    const char* colon = std::strrchr(display, ':');
    if (!colon) return -1;
    const int number = std::atoi(colon + 1);
    const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) return -1;
    socklen_t length = 0;
    sockaddr_un address = abstractAddress(number, length);
    if (connect(socketFd, reinterpret_cast<sockaddr*>(&address), length) == 0) return socketFd;
    sockaddr_un file{};
    file.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    std::strncpy(file.sun_path, path.c_str(), sizeof file.sun_path - 1);
    if (connect(socketFd, reinterpret_cast<sockaddr*>(&file), sizeof file) == 0) return socketFd;
    close(socketFd);
    return -1;
}

bool sendAll(int to, const char* data, size_t size) {
    for (size_t written = 0; written < size;) {
        // A side that is gone ends the copying, not the test process.
        const ssize_t now = send(to, data + written, size - written, MSG_NOSIGNAL);
        if (now <= 0) return false;
        written += static_cast<size_t>(now);
    }
    return true;
}

bool copyOnce(int from, int to) {
    char buffer[65536];
    const ssize_t count = read(from, buffer, sizeof buffer);
    return count > 0 && sendAll(to, buffer, static_cast<size_t>(count));
}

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

// One connection passed on: the client's socket, the real server's, the thread between them,
// and what waits of the client's.
struct HoldingXDisplay::Relay {
    int client = -1;
    int server = -1;
    std::thread copying;
    std::mutex lock;
    RequestStream requests;
    bool madeWindow = false;
    std::string held;
    bool gone = false;
};

HoldingXDisplay::HoldingXDisplay() {
    if (pipe2(wake_, O_CLOEXEC) != 0) return;
    // A number that neither an X server (which takes the abstract name too) nor a socket file
    // holds; the display tests' own servers start from 0.
    for (int number = 9400; number < 9500 && listener_ < 0; ++number) {
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) continue;
        const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socketFd < 0) return;
        socklen_t length = 0;
        sockaddr_un address = abstractAddress(number, length);
        if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(socketFd, 64) == 0) {
            listener_ = socketFd;
            name_ = ":" + std::to_string(number);
        } else {
            close(socketFd);
        }
    }
    if (listener_ >= 0) listening_ = std::thread([this] { listen(); });
}

HoldingXDisplay::~HoldingXDisplay() {
    release();
    if (wake_[1] >= 0) {
        const char stop = 0;
        (void)!write(wake_[1], &stop, 1);
    }
    if (listening_.joinable()) listening_.join();
    for (auto& relay : relays_) {
        shutdown(relay->client, SHUT_RDWR);
        shutdown(relay->server, SHUT_RDWR);
        relay->copying.join();
        close(relay->client);
        close(relay->server);
    }
    if (listener_ >= 0) close(listener_);
    for (int fd : wake_)
        if (fd >= 0) close(fd);
}

void HoldingXDisplay::hold() { holding_ = true; }

void HoldingXDisplay::release() {
    std::lock_guard<std::mutex> relays(relaysLock_);
    holding_ = false;
    for (auto& relay : relays_) {
        std::lock_guard<std::mutex> guard(relay->lock);
        if (!relay->gone && !sendAll(relay->server, relay->held.data(), relay->held.size())) relay->gone = true;
        relay->held.clear();
    }
}

void HoldingXDisplay::listen() {
    while (true) {
        pollfd waiting[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(waiting, 2, -1) < 0) continue;
        if (waiting[1].revents) return;
        if (!(waiting[0].revents & POLLIN)) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++connections_;
        passOn(client);
    }
}

void HoldingXDisplay::passOn(int client) {
    const int server = connectToRealDisplay();
    if (server < 0) {
        close(client);
        return;
    }
    auto relay = std::make_unique<Relay>();
    relay->client = client;
    relay->server = server;
    Relay& ends = *relay;
    relay->copying = std::thread([this, &ends] {
        while (true) {
            pollfd sides[2] = {{ends.client, POLLIN, 0}, {ends.server, POLLIN, 0}};
            if (poll(sides, 2, -1) < 0) continue;
            if (sides[0].revents) {
                copyFromClient(ends);
                if (ends.gone) break;
            }
            if (sides[1].revents && !copyOnce(ends.server, ends.client)) break;
        }
        // Either side gone: the other hears of it as the client or the server would.
        shutdown(ends.client, SHUT_RDWR);
        shutdown(ends.server, SHUT_RDWR);
    });
    std::lock_guard<std::mutex> relays(relaysLock_);
    relays_.push_back(std::move(relay));
}

void HoldingXDisplay::copyFromClient(Relay& relay) {
    char buffer[65536];
    const ssize_t count = read(relay.client, buffer, sizeof buffer);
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
    if (!sendAll(relay.server, relay.held.data(), relay.held.size()) ||
        !sendAll(relay.server, buffer, static_cast<size_t>(count)))
        relay.gone = true;
    relay.held.clear();
}

#include "support/DroppingXDisplay.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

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

bool copyOnce(int from, int to) {
    char buffer[65536];
    const ssize_t count = read(from, buffer, sizeof buffer);
    if (count <= 0) return false;
    for (ssize_t written = 0; written < count;) {
        // A side that is gone ends the copying, not the test process.
        const ssize_t now = send(to, buffer + written, static_cast<size_t>(count - written), MSG_NOSIGNAL);
        if (now <= 0) return false;
        written += now;
    }
    return true;
}

}  // namespace

// One connection passed on: the client's socket, the real server's, and the thread between them.
struct DroppingXDisplay::Relay {
    int client = -1;
    int server = -1;
    std::thread copying;
};

DroppingXDisplay::DroppingXDisplay(int connectionsToDrop) : connectionsToDrop_(connectionsToDrop) {
    if (pipe2(wake_, O_CLOEXEC) != 0) return;
    // A number that neither an X server (which takes the abstract name too) nor a socket file
    // holds; the display tests' own servers start from 0.
    for (int number = 9300; number < 9400 && listener_ < 0; ++number) {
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

DroppingXDisplay::~DroppingXDisplay() {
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

void DroppingXDisplay::listen() {
    while (true) {
        pollfd waiting[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(waiting, 2, -1) < 0) continue;
        if (waiting[1].revents) return;
        if (!(waiting[0].revents & POLLIN)) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const int count = ++connections_;
        if (connectionsToDrop_ < 0 || count <= connectionsToDrop_) drop(client);
        else passOn(client);
    }
}

void DroppingXDisplay::drop(int client) {
    // As a resetting server does with a connection it has taken in: the client's setup request
    // is read, and the connection closed without an answer.
    pollfd waiting[2] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (poll(waiting, 2, -1) < 0) {
    }
    if (waiting[0].revents) {
        char request[4096];
        (void)!read(client, request, sizeof request);
    }
    close(client);
}

void DroppingXDisplay::passOn(int client) {
    const int server = connectToRealDisplay();
    if (server < 0) {
        close(client);
        return;
    }
    auto relay = std::make_unique<Relay>();
    relay->client = client;
    relay->server = server;
    relay->copying = std::thread([client, server] {
        while (true) {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(ends, 2, -1) < 0) continue;
            if (ends[0].revents && !copyOnce(client, server)) break;
            if (ends[1].revents && !copyOnce(server, client)) break;
        }
        // Either side gone: the other hears of it as the client or the server would.
        shutdown(client, SHUT_RDWR);
        shutdown(server, SHUT_RDWR);
    });
    relays_.push_back(std::move(relay));
}

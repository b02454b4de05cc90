/*
 * Stands between X clients and the real X server. A listener takes a free display number and hands
 * each accepted socket to a handler; RelayEnds pairs such a socket with a connection to the real
 * server, and relayUntilGone copies between the two until one side closes. Threads blocked in poll
 * are woken from outside, the listener by a byte in a pipe and a relay by shutting its sockets,
 * and are joined before their descriptors are closed.
 */
#include "support/XDisplaySockets.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string socketPath(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }

// The socket of display number `number` in the abstract namespace, where X clients look first.
sockaddr_un abstractAddress(int number, socklen_t& length) {
    // Zeroed, so sun_path starts with the zero byte that marks an abstract name; the path is
    // copied in after it.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath(number);
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    // The length must end with the path: in an abstract name further zero bytes would count as
    // part of the name.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    return address;
}

// A connection to the real X server that DISPLAY (":N" or ":N.S") names, or -1.
int connectToRealDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (!display) return -1;
    const char* colon = std::strrchr(display, ':');
    if (!colon) return -1;
    // atoi stops at the dot, so ":1.0" gives 1.
    const int number = std::atoi(colon + 1);
    const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) return -1;
    socklen_t length = 0;
    sockaddr_un address = abstractAddress(number, length);
    if (connect(socketFd, reinterpret_cast<sockaddr*>(&address), length) == 0) return socketFd;
    // With no abstract socket to connect to, the same descriptor tries the socket file.
    sockaddr_un file{};
    file.sun_family = AF_UNIX;
    const std::string path = socketPath(number);
    std::strncpy(file.sun_path, path.c_str(), sizeof file.sun_path - 1);
    if (connect(socketFd, reinterpret_cast<sockaddr*>(&file), sizeof file) == 0) return socketFd;
    close(socketFd);
    return -1;
}

}  // namespace

bool sendAll(int to, const char* data, size_t size) {
    // send may take only part of the data, so the rest is offered again.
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
    // A count of 0 means the other side closed, and a negative one that the read failed; both end
    // the relay.
    return count > 0 && sendAll(to, buffer, static_cast<size_t>(count));
}

void relayUntilGone(int client, int server, const std::function<bool()>& fromClient) {
    while (true) {
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        // A failed poll, as when a signal interrupts it, is tried again.
        if (poll(ends, 2, -1) < 0) continue;
        // Any event counts, a hang-up too: the read that follows finds the end and returns false.
        if (ends[0].revents && !fromClient()) break;
        if (ends[1].revents && !copyOnce(server, client)) break;
    }
    // The sockets are shut but not closed here; the descriptors stay with the caller.
    shutdown(client, SHUT_RDWR);
    shutdown(server, SHUT_RDWR);
}

bool RelayEnds::open(int clientSocket) {
    client = clientSocket;
    server = connectToRealDisplay();
    if (server >= 0) return true;
    close(client);
    client = -1;
    return false;
}

// The shutdown wakes a copying thread blocked in poll. Closing waits for the join, since a closed
// descriptor's number could be reused while the thread still used it.
void RelayEnds::end() {
    shutdown(client, SHUT_RDWR);
    shutdown(server, SHUT_RDWR);
    if (copying.joinable()) copying.join();
    close(client);
    close(server);
}

XDisplayListener::XDisplayListener(int firstNumber) {
    // On failure listener_ stays -1 and the name empty, so start() does nothing.
    if (pipe2(wake_, O_CLOEXEC) != 0) return;
    // A number that neither an X server (which takes the abstract name too) nor a socket file
    // holds; the display tests' own servers start from 0.
    for (int number = firstNumber; number < firstNumber + 100 && listener_ < 0; ++number) {
        if (std::filesystem::exists(socketPath(number))) continue;
        const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socketFd < 0) return;
        socklen_t length = 0;
        sockaddr_un address = abstractAddress(number, length);
        // bind fails where another process holds the abstract name, and the loop moves on to the
        // next number.
        if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(socketFd, 64) == 0) {
            listener_ = socketFd;
            name_ = ":" + std::to_string(number);
        } else {
            close(socketFd);
        }
    }
}

XDisplayListener::~XDisplayListener() {
    // The thread polls these descriptors, so it has to end before they are closed.
    stop();
    if (listener_ >= 0) close(listener_);
    for (int fd : wake_)
        if (fd >= 0) close(fd);
}

void XDisplayListener::start(std::function<void(int client)> take) {
    if (listener_ < 0 || listening_.joinable()) return;
    take_ = std::move(take);
    listening_ = std::thread([this] { listen(); });
}

// Does nothing when no thread is running, so the destructor can call it after an explicit stop.
void XDisplayListener::stop() {
    if (!listening_.joinable()) return;
    // listen() returns without reading this byte, so it stays in the pipe for handlers that wait
    // on stopping().
    const char stop = 0;
    (void)!write(wake_[1], &stop, 1);
    listening_.join();
}

void XDisplayListener::listen() {
    while (true) {
        pollfd waiting[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(waiting, 2, -1) < 0) continue;
        // Checked before the listener, so a stop wins over a connection that arrives at the same
        // time.
        if (waiting[1].revents) return;
        if (!(waiting[0].revents & POLLIN)) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // Runs on the listening thread: until take_ returns, no further connection is accepted and
        // stop() keeps waiting.
        if (client >= 0) take_(client);
    }
}

#pragma once
// The sockets of an X display that a test puts in front of the real one (DISPLAY): a listener on
// a display number of its own, the connection to the real server, and the copying between them.
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

// Sends all of `size` bytes; false when the other side is gone.
bool sendAll(int to, const char* data, size_t size);
// Reads what has come on `from` and sends it all on `to`; false when either side is gone.
bool copyOnce(int from, int to);
// Copies what the server sends to the client, and lets `fromClient` take what the client sends
// (false: a side is gone), until either side is gone; then shuts both, so that the other hears of
// it as the client or the server would.
void relayUntilGone(int client, int server, const std::function<bool()>& fromClient);

// One connection passed on: the client's socket, the real server's, and the thread between them.
struct RelayEnds {
    int client = -1;
    int server = -1;
    std::thread copying;
    // Takes the client's socket and connects to the real server for it; false, the client's
    // socket closed, where the real server cannot be reached.
    bool open(int clientSocket);
    // Shuts both sockets, which ends the copying, waits for the thread and closes them.
    void end();
};

// Listens on the first free display number from `firstNumber` on (of a hundred), and hands each
// connection that comes to the handler on a thread of its own, until stopped.
class XDisplayListener {
public:
    explicit XDisplayListener(int firstNumber);
    ~XDisplayListener();
    XDisplayListener(const XDisplayListener&) = delete;
    XDisplayListener& operator=(const XDisplayListener&) = delete;

    // ":N", the DISPLAY to give a process; "" when no free display number could be taken.
    const std::string& name() const { return name_; }
    // Starts handing connections to `take`, which owns each client socket it is given.
    void start(std::function<void(int client)> take);
    // Ends the listening and waits for the listening thread; a handler still waiting on a client
    // can wait on `stopping()` too, which becomes readable here.
    void stop();
    int stopping() const { return wake_[0]; }

private:
    void listen();

    std::string name_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::function<void(int client)> take_;
    std::thread listening_;
};

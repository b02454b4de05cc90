#pragma once
// The game executable started in a folder of the test's, with the X tools that a person's
// keyboard and eyes stand in for.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

// The variable that sends the game's debugger output to its standard error when it is "1".
constexpr const char* debuggerOutputVariable = "DUSKWEND_DEBUG_OUTPUT";

struct GameOptions {
    // "NAME=value" sets a variable for the game, a bare "NAME" removes it. The debugger output
    // variable is set when the errors are collected and removed otherwise, before these apply.
    std::vector<std::string> environment;
    // True: the game's standard error, its debugger output with it, comes to the test through a
    // pipe, for errors() and waitForErrors(); false: it is the test's.
    bool collectErrors = false;
    // A command the game is started through: its words, then the game's path.
    std::vector<std::string> wrapper;
};

class GameProcess {
public:
    // The game, with its message boxes on standard error unless the options say otherwise.
    explicit GameProcess(const std::string& folder, const GameOptions& options = {});
    // A copy of the test process that runs `body` and ends with its result, for parts of the
    // game that no start-up reaches yet.
    explicit GameProcess(const std::function<int()>& body, const GameOptions& options = {});
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Waits for a window with this title to be shown; returns its X id or "" after the timeout.
    std::string waitForWindow(const std::string& title, double seconds, const std::string& except = "");
    // Gives the window the keyboard and types the keys (xdotool key names) one by one.
    void pressKeys(const std::string& windowId, const std::string& keys);
    // The window's size as "WIDTHxHEIGHT", or "" when it is gone.
    std::string windowSize(const std::string& windowId);
    // Waits until the window has this size ("" once it is gone); false after the timeout.
    bool waitForWindowSize(const std::string& windowId, const std::string& size, double seconds);
    // Where the window's top-left corner lies on the screen; false when it is gone.
    bool windowPosition(const std::string& windowId, int& x, int& y);
    // Moves the pointer to a point of the screen and clicks the left button there.
    void clickAt(int x, int y);
    void sendSignal(int signalNumber);
    // Waits for the process to end; returns its exit status (128 + the signal when a signal
    // ended it), or -1 after the timeout.
    int waitForExit(double seconds);
    bool running();

    // What the game wrote on its standard error: once it has ended, all of it; before, what has
    // come so far.
    std::string errors();
    // Waits until the standard error holds the text; false when the game ends or the timeout
    // passes first.
    bool waitForErrors(const std::string& text, double seconds);

private:
    void applyInChild(const GameOptions& options);
    void startCollectingErrors();
    void collectErrors();

    pid_t pid_ = -1;
    int status_ = -1;
    // The pipe's two ends while the child is made; the reading end then belongs to the thread.
    int errorPipe_[2] = {-1, -1};
    std::thread errorReader_;
    std::mutex errorMutex_;
    std::condition_variable errorsChanged_;
    std::string errorText_;
    bool errorsEnded_ = false;
};

// Runs a shell command and returns what it printed.
std::string commandOutput(const std::string& command);

// Waits until the file holds the text; false after the timeout. Only for files the game replaces
// whole (as settings.cfg), never for one it is writing into.
bool waitForText(const std::string& file, const std::string& text, double seconds);
std::string fileText(const std::string& file);

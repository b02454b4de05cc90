#pragma once
// The game executable started in a folder of the test's, with the X tools that a person's
// keyboard and eyes stand in for.
#include <string>

#include <sys/types.h>

class GameProcess {
public:
    explicit GameProcess(const std::string& folder);
    ~GameProcess();

    // Waits for a window with this title to be shown; returns its X id or "" after the timeout.
    std::string waitForWindow(const std::string& title, double seconds, const std::string& except = "");
    // Gives the window the keyboard and types the keys (xdotool key names) one by one.
    void pressKeys(const std::string& windowId, const std::string& keys);
    // The window's size as "WIDTHxHEIGHT", or "" when it is gone.
    std::string windowSize(const std::string& windowId);
    // Waits for the process to end; returns its exit status, or -1 after the timeout.
    int waitForExit(double seconds);
    bool running();

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// Runs a shell command and returns what it printed.
std::string commandOutput(const std::string& command);

#include "support/GameProcess.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
}

GameProcess::GameProcess(const std::string& folder) {
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("DUSKWEND_MESSAGE_BOX", "console", 1);
        execl(DUSKWEND_GAME_EXE, DUSKWEND_GAME_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
}

GameProcess::~GameProcess() {
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool GameProcess::running() {
    if (pid_ <= 0 || status_ != -1) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return false;
    }
    return true;
}

std::string GameProcess::waitForWindow(const std::string& title, double seconds, const std::string& except) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end && running()) {
        std::string id = commandOutput("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | tail -n 1");
        if (!id.empty() && id != except) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

void GameProcess::pressKeys(const std::string& windowId, const std::string& keys) {
    commandOutput("xdotool windowfocus --sync " + windowId + " 2>/dev/null");
    // Let the window take in its focus before the first key.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string key;
    for (size_t i = 0; i <= keys.size(); ++i) {
        if (i == keys.size() || keys[i] == ' ') {
            if (!key.empty()) {
                commandOutput("xdotool key --delay 60 " + key);
                std::this_thread::sleep_for(std::chrono::milliseconds(120));
            }
            key.clear();
        } else {
            key += keys[i];
        }
    }
}

std::string GameProcess::windowSize(const std::string& windowId) {
    return commandOutput("xdotool getwindowgeometry " + windowId +
                         " 2>/dev/null | sed -n 's/ *Geometry: //p'");
}

int GameProcess::waitForExit(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (!running()) return status_;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

/*
 * Runs the game, or a function of the test, in a forked child and watches it from outside.
 * Windows, keys and clicks go through xdotool commands, and waits poll until a deadline. When
 * errors are collected, a reader thread drains the child's standard error from a pipe into a text
 * guarded by a mutex, and wakes the waiters through a condition variable. The exit status is
 * reaped once and then kept.
 */
#include "support/GameProcess.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Blocks until the command closes its output, then strips trailing newlines and spaces so results
// compare directly. A pipe that can't be opened gives the same empty string as a silent command.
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

std::string fileText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {
// The limits the tests give are what a state takes on an idle machine; on a loaded one (CI on two
// cores) it can take many times that, so every wait gives the state at least this long before it
// gives up. A state that comes is seen at once; only a state that never comes costs the full wait.
constexpr double leastPatience = 60.0;

// The limit given can only lengthen the wait: 5 becomes 60 s, while 90 stays 90 s.
std::chrono::steady_clock::time_point deadline(double seconds) {
    const std::chrono::duration<double> patience(std::max(seconds, leastPatience));
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(patience);
}
}  // namespace

bool waitForText(const std::string& file, const std::string& text, double seconds) {
    const auto end = deadline(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (fileText(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A last look catches text written during the final sleep.
    return fileText(file).find(text) != std::string::npos;
}

void GameProcess::applyInChild(const GameOptions& options) {
    // A game whose standard error the test reads writes its debugger output there too; one whose
    // standard error is the test's keeps it to itself, as a player's game does.
    if (options.collectErrors) setenv(debuggerOutputVariable, "1", 1);
    else unsetenv(debuggerOutputVariable);
    // "NAME" alone removes the variable, "NAME=" sets it empty, and "A=b=c" sets A to "b=c", as
    // only the first equals sign splits. These entries come after the debugger variable, so they
    // can override it.
    for (const std::string& entry : options.environment) {
        const size_t equals = entry.find('=');
        if (equals == std::string::npos) unsetenv(entry.c_str());
        else setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    if (options.collectErrors && errorPipe_[1] >= 0) {
        dup2(errorPipe_[1], STDERR_FILENO);
        close(errorPipe_[0]);
        close(errorPipe_[1]);
    }
}

// The pipe is made close-on-exec, so that only the child's standard error (which dup2 leaves
// open) holds its writing end: the reader sees its end as soon as the game is gone.
void GameProcess::startCollectingErrors() {
    close(errorPipe_[1]);
    errorPipe_[1] = -1;
    // With no child there is nothing to read, so the end is marked at once and waitForErrors
    // doesn't sit out its deadline.
    if (pid_ <= 0) {
        close(errorPipe_[0]);
        errorPipe_[0] = -1;
        errorsEnded_ = true;
        return;
    }
    errorReader_ = std::thread([this] { collectErrors(); });
}

void GameProcess::collectErrors() {
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t got = read(errorPipe_[0], buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        // The lock is taken only after read returns, so a silent game never keeps errors() or
        // waitForErrors() from the text.
        std::lock_guard<std::mutex> lock(errorMutex_);
        if (got <= 0) {
            errorsEnded_ = true;
            errorsChanged_.notify_all();
            break;
        }
        errorText_.append(buffer.data(), static_cast<size_t>(got));
        errorsChanged_.notify_all();
    }
    close(errorPipe_[0]);
    errorPipe_[0] = -1;
}

std::string GameProcess::errors() {
    // Reaps the child before the lock is taken; a game still running gets its text so far without
    // waiting.
    const bool ended = !running();
    std::unique_lock<std::mutex> lock(errorMutex_);
    // Once the game is gone, what it wrote last may still be in the pipe.
    if (ended && errorReader_.joinable()) errorsChanged_.wait_until(lock, deadline(0), [this] { return errorsEnded_; });
    return errorText_;
}

bool GameProcess::waitForErrors(const std::string& text, double seconds) {
    std::unique_lock<std::mutex> lock(errorMutex_);
    // The end of the stream also ends the wait, so a game that dies early fails the test quickly.
    errorsChanged_.wait_until(lock, deadline(seconds),
                              [&] { return errorsEnded_ || errorText_.find(text) != std::string::npos; });
    return errorText_.find(text) != std::string::npos;
}

GameProcess::GameProcess(const std::string& folder, const GameOptions& options) {
    // Without a pipe both ends stay -1, and the game runs with its errors uncollected.
    if (options.collectErrors && pipe2(errorPipe_, O_CLOEXEC) != 0) errorPipe_[0] = errorPipe_[1] = -1;
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("DUSKWEND_MESSAGE_BOX", "console", 1);
        applyInChild(options);
        std::vector<char*> arguments;
        for (const std::string& word : options.wrapper) arguments.push_back(const_cast<char*>(word.c_str()));
        arguments.push_back(const_cast<char*>(DUSKWEND_GAME_EXE));
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        // Reached only when execvp fails; _exit keeps the child from running the test program's
        // exit handlers.
        _exit(127);
    }
    if (errorPipe_[0] >= 0) startCollectingErrors();
}

GameProcess::GameProcess(const std::function<int()>& body, const GameOptions& options) {
    // Output still buffered at the fork would be copied into the child and written twice. The
    // flush after the body is needed because _exit doesn't write out stdio buffers.
    std::fflush(nullptr);
    if (options.collectErrors && pipe2(errorPipe_, O_CLOEXEC) != 0) errorPipe_[0] = errorPipe_[1] = -1;
    pid_ = fork();
    if (pid_ == 0) {
        applyInChild(options);
        const int status = body();
        std::fflush(nullptr);
        _exit(status);
    }
    if (errorPipe_[0] >= 0) startCollectingErrors();
}

// The child is killed and reaped first: its death closes the pipe's writing end, which lets the
// reader finish and the join return.
GameProcess::~GameProcess() {
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (errorReader_.joinable()) errorReader_.join();
}

// A child can be reaped only once, so its status is kept and later calls answer from it. Death by
// signal becomes 128 plus the number, so SIGKILL (9) gives 137.
bool GameProcess::running() {
    if (pid_ <= 0 || status_ != -1) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

std::string GameProcess::waitForWindow(const std::string& title, double seconds, const std::string& except) {
    const auto end = deadline(seconds);
    while (std::chrono::steady_clock::now() < end && running()) {
        // The anchors demand the whole title, which xdotool reads as a regular expression. Passing
        // an earlier window's id as the exception makes the wait hold out for another one.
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
    // The loop goes one step past the end so the last key is sent without a trailing space: "Up
    // Return" sends Up at the space and Return at the end. Repeated spaces send nothing.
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

bool GameProcess::waitForWindowSize(const std::string& windowId, const std::string& size, double seconds) {
    const auto end = deadline(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (windowSize(windowId) == size) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return windowSize(windowId) == size;
}

bool GameProcess::windowPosition(const std::string& windowId, int& x, int& y) {
    const std::string position = commandOutput("xdotool getwindowgeometry " + windowId +
                                               " 2>/dev/null | sed -n 's/ *Position: \\([0-9-]*,[0-9-]*\\).*/\\1/p'");
    // Both numbers must parse; empty output from a missing window gives false. The sed pattern
    // admits minus signs, so "-5,20" works.
    return std::sscanf(position.c_str(), "%d,%d", &x, &y) == 2;
}

void GameProcess::clickAt(int x, int y) {
    commandOutput("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    commandOutput("xdotool click 1 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

void GameProcess::sendSignal(int signalNumber) {
    // The running check keeps the signal from a pid already reaped, which the system may have
    // given to another process.
    if (running()) kill(pid_, signalNumber);
}

int GameProcess::waitForExit(double seconds) {
    const auto end = deadline(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // running() stores the status that is returned here; -1 means the game was still alive at
        // the deadline.
        if (!running()) return status_;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

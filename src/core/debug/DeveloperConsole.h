#pragma once
// The five-line developer console, available while the launcher allowed debugging: the
// backslash key opens and closes it, typed lines run as Lua chunks through the script host,
// and each run leaves "OK" or "NOT OK" in the edit line with the executed line above it.
// Line 0 is the edit line; lines 1 to 4 are older lines, newest first. The World stops its
// systems while the console is open. Made on first use once the device exists; its lines last
// across levels.
#include <string>
#include <vector>

class DeveloperConsole {
public:
    static constexpr int lineCount = 5;
    static constexpr int none = -1;
    static constexpr int toggleKey = 0xDC;  // the backslash key
    static constexpr int executeKey = 0x0D;
    static constexpr int eraseKey = 0x08;
    static constexpr int firstChar = 32;
    static constexpr int lastChar = 126;
    static constexpr int textX = 5;
    static constexpr int lineSpacing = 20;
    static constexpr unsigned textColour = 0xFFFFFFFF;
    // Typed characters kept between two updates; a burst beyond this (a game that stopped
    // updating the console, say) keeps its first ones.
    static constexpr size_t maxPendingChars = 256;

    static DeveloperConsole& getInstance();

    // Every typed character, from the window procedure; all those typed before the next update
    // are kept, in order.
    void setPendingKey(int character) {
        if (pendingChars.size() < maxPendingChars) pendingChars.push_back(character);
    }
    // The release of the Up or Down arrow key, from the window procedure.
    void setPendingArrowKey(int virtualKey) { pendingArrowKey = virtualKey; }
    // Once per World update while debugging is allowed.
    void update();
    // The lines, the edit line at the bottom; nothing while closed.
    void render();

    std::string lines[lineCount];
    int historyIndex = 0;
    bool open = false;
    std::vector<int> pendingChars;
    int pendingArrowKey = none;
    const int textY;

private:
    DeveloperConsole();
    void updateOpen();
    void takePendingChars();
    void execute();
};

#pragma once
// The five-line developer console, available while the launcher allowed debugging: the
// backslash key opens and closes it, typed lines run as Lua chunks through the script host,
// and each run leaves "OK" or "NOT OK" in the edit line with the executed line above it, until
// the next line is typed.
// Line 0 is the edit line; lines 1 to 4 are older lines, newest first. The World stops its
// systems while the console is open. Made on first use once the device exists; its lines last
// across levels.
#include <bitset>
#include <string>
#include <vector>

class DeveloperConsole {
public:
    static constexpr int lineCount = 5;
    static constexpr int toggleKey = 0xDC;  // the backslash key
    static constexpr int executeKey = 0x0D;
    static constexpr int eraseKey = 0x08;
    static constexpr int firstChar = 32;
    static constexpr int lastChar = 126;
    static constexpr int textX = 5;
    static constexpr int lineSpacing = 20;
    static constexpr unsigned textColour = 0xFFFFFFFF;
    // Input kept between two updates; a burst beyond this (a game that stopped updating the
    // console, say) keeps its first part.
    static constexpr size_t maxPendingInput = 256;

    static DeveloperConsole& getInstance();

    // From the window procedure, in the order it came: every key pressed, every typed
    // character, and the release of the Up and Down arrow keys.
    void setPendingKeyPress(int virtualKey) { queueInput(PendingInput::KeyPress, virtualKey); }
    void setPendingKey(int character) { queueInput(PendingInput::Character, character); }
    void setPendingArrowKey(int virtualKey) { queueInput(PendingInput::ArrowRelease, virtualKey); }
    // Once per World update while debugging is allowed.
    void update();
    // The lines, the edit line at the bottom; nothing while closed.
    void render();

    std::string lines[lineCount];
    int historyIndex = 0;
    bool open = false;
    const int textY;

private:
    struct PendingInput {
        enum Kind { KeyPress, Character, ArrowRelease } kind;
        int code;
    };

    DeveloperConsole();
    void queueInput(PendingInput::Kind kind, int code) {
        if (pending.size() < maxPendingInput) pending.push_back(PendingInput{kind, code});
    }
    // A console key pressed, at its place among the typed characters; true when it acted.
    bool takeKeyPress(int virtualKey);
    // The console's keys held down since an earlier update, for those not pressed in this one.
    void takeHeldKeys(const std::bitset<256>& pressedNow);
    void typeCharacter(int character);
    void recallOlderLine();
    void openConsole();
    void closeConsole();
    void erase();
    void clearEditLine();
    void execute();

    std::vector<PendingInput> pending;
    // Line 0 holds the answer of the last run, untouched since: Return runs nothing then, and the
    // next typed character takes its place.
    bool answerShown = false;
};

// Message boxes: a small dialog of the stand-in's own controls, titled with the caption, the text
// in lines and an "OK" button, run in a loop of its own until it is answered (Enter, Escape,
// Space or a click on "OK") or its window is closed. The program's other messages wait until
// then. Where the box cannot be drawn the system's own box shows the text, and where there is
// no display at all (or DUSKWEND_MESSAGE_BOX=console) standard error does.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "platform/window/WindowInternal.h"

namespace platform::window {
namespace {

constexpr const char* boxClass = "#MessageBox";
constexpr int margin = 16;
constexpr int lineHeight = 18;
constexpr int textWidthLimit = 560;
constexpr int buttonWidth = 80;
constexpr int buttonHeight = 24;

std::function<void(const std::string&, const std::string&)>& messageBoxHook() {
    static auto* hook = new std::function<void(const std::string&, const std::string&)>;
    return *hook;
}

struct Answer {
    bool given = false;
};

std::map<Handle, Answer*>& openBoxes() {
    static auto* boxes = new std::map<Handle, Answer*>;
    return *boxes;
}

// Every command of the box (OK, Enter, Escape, Space) answers it.
LResult boxProcedure(Handle window, unsigned message, WParam, LParam) {
    if (message == MsgCommand) {
        auto found = openBoxes().find(window);
        if (found != openBoxes().end()) found->second->given = true;
    }
    return 0;
}

// The text in lines that fit the box: its own line ends first, then between words, and inside a
// word only where the word alone is too wide.
std::vector<std::string> wrap(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(start, end - start);
        std::replace(paragraph.begin(), paragraph.end(), '\t', ' ');
        paragraph.erase(std::remove(paragraph.begin(), paragraph.end(), '\r'), paragraph.end());
        std::string line;
        size_t position = 0;
        while (position < paragraph.size()) {
            size_t next = paragraph.find(' ', position);
            if (next == std::string::npos) next = paragraph.size();
            std::string word = paragraph.substr(position, next - position);
            position = next + 1;
            std::string candidate = line.empty() ? word : line + " " + word;
            if (internal::textWidth(candidate) <= textWidthLimit) {
                line = candidate;
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            line.clear();
            while (internal::textWidth(word) > textWidthLimit && word.size() > 1) {
                size_t cut = word.size() - 1;
                while (cut > 1 && internal::textWidth(word.substr(0, cut)) > textWidthLimit) --cut;
                lines.push_back(word.substr(0, cut));
                word = word.substr(cut);
            }
            line = word;
        }
        lines.push_back(line);
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

// The box, laid out for its text; null where it cannot be made.
Handle makeBox(const std::string& text, const std::string& caption) {
    if (!internal::dialogFontAvailable()) return nullptr;
    registerClass(WindowClass{boxClass, boxProcedure, 0});
    std::vector<std::string> lines = wrap(text);
    // A text longer than the screen is cut.
    const int maxLines = std::max(1, (desktopHeight() - 3 * margin - buttonHeight - 80) / lineHeight);
    if (static_cast<int>(lines.size()) > maxLines) {
        lines.resize(size_t(maxLines));
        lines.back() = "...";
    }
    int textWidth = buttonWidth;
    for (const std::string& line : lines) textWidth = std::max(textWidth, internal::textWidth(line));
    const int width = std::max(240, textWidth + 2 * margin);
    const int height = 3 * margin + static_cast<int>(lines.size()) * lineHeight + buttonHeight;
    Handle box = createWindow(ExStyleControlParent, boxClass, caption, StyleVisible | StyleCaption | StyleSysMenu,
                              std::max(0, (desktopWidth() - width) / 2), std::max(0, (desktopHeight() - height) / 2),
                              width, height, nullptr, 0);
    if (!box) return nullptr;
    int y = margin;
    for (const std::string& line : lines) {
        createWindow(0, "static", line, StyleChild | StyleVisible, margin, y, width - 2 * margin, lineHeight, box, 0);
        y += lineHeight;
    }
    Handle ok = createWindow(0, "button", "OK", StyleChild | StyleVisible | StyleTabStop, (width - buttonWidth) / 2,
                             y + margin, buttonWidth, buttonHeight, box, IdOk);
    setFocus(ok);
    return box;
}

// Runs the box until it is answered (IdOk) or its window closed (IdCancel).
int runBox(Handle box, Handle hadKeyboard) {
    Answer answer;
    openBoxes()[box] = &answer;
    bool closed = false;
    std::deque<Message> waiting;
    auto& queue = internal::queue();
    while (!answer.given && !closed && isWindow(box)) {
        if (queue.empty()) {
            internal::pumpEvents(50);
            continue;
        }
        Message message = queue.front();
        queue.pop_front();
        if (internal::topLevelOf(message.window) == box) {
            if (message.message == MsgClose) closed = true;
            else isDialogMessage(box, message);
        } else if (message.message != MsgMouseMove) {
            waiting.push_back(message);
        }
    }
    openBoxes().erase(box);
    // The window that had the keyboard before the box gets it back, before the box goes.
    if (isWindow(hadKeyboard) && hadKeyboard->sdlWindow) SDL_SetWindowInputFocus(hadKeyboard->sdlWindow);
    destroyWindow(box);
    // What came for the program's other windows meanwhile is theirs now, in order.
    queue.insert(queue.begin(), waiting.begin(), waiting.end());
    return answer.given ? IdOk : IdCancel;
}

}  // namespace

int messageBox(Handle owner, const std::string& text, const std::string& caption, unsigned type) {
    if (messageBoxHook()) {
        messageBoxHook()(text, caption);
        return IdOk;
    }
    const char* mode = std::getenv("DUSKWEND_MESSAGE_BOX");
    const bool console = mode && std::strcmp(mode, "console") == 0;
    if (!console && internal::ensureVideo()) {
        // The box reads none of the program's messages meanwhile.
        TerminationEndsProcess whileTheBoxIsUp;
        Handle hadKeyboard = internal::topLevelOf(getFocus());
        if (Handle box = makeBox(text, caption)) return runBox(box, hadKeyboard);
        SDL_MessageBoxButtonData ok{};
        ok.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        ok.buttonid = IdOk;
        ok.text = "OK";
        SDL_MessageBoxData data{};
        data.flags = (type & MbIconWarning) ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
        data.window = isWindow(owner) ? internal::topLevelOf(owner)->sdlWindow : nullptr;
        data.title = caption.c_str();
        data.message = text.c_str();
        data.numbuttons = 1;
        data.buttons = &ok;
        int answer = -1;
        if (SDL_ShowMessageBox(&data, &answer) == 0) return answer == IdOk ? IdOk : IdCancel;
    }
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return IdOk;
}

void setMessageBoxHook(std::function<void(const std::string&, const std::string&)> hook) {
    messageBoxHook() = std::move(hook);
}

}  // namespace platform::window

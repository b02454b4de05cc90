/*
 * Acts on other programs' windows from outside, as a window manager or a user would. Closing a
 * window and reading its pixels go through Xlib, each on a display connection opened for that one
 * call; finding, focusing, keys, typing and the pointer go through xdotool commands run by the
 * shell. Windows are named by id strings, such as findWindow prints. Keys and text carry no window
 * id, so the window has to be focused first.
 */
#include "support/XWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

#include "support/GameProcess.h"

namespace {

// Base 0 accepts both decimal ids and hexadecimal ones that start with 0x.
Window idOf(const std::string& windowId) { return static_cast<Window>(std::strtoul(windowId.c_str(), nullptr, 0)); }

}  // namespace

bool askWindowToClose(const std::string& windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window window = idOf(windowId);
    // The message a window manager sends when the user clicks the close button; the program
    // decides what to do with it.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. True says
    // that it was sent, not that the window closed.
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}

std::vector<uint32_t> windowPixels(const std::string& windowId, int& width, int& height) {
    std::vector<uint32_t> pixels;
    // Stay 0, with no pixels, when the display, the window or its image can't be had.
    width = height = 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return pixels;
    XWindowAttributes attributes{};
    const Window window = idOf(windowId);
    if (XGetWindowAttributes(display, window, &attributes)) {
        XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (image) {
            width = attributes.width;
            height = attributes.height;
            pixels.reserve(size_t(width) * height);
            // Row by row from the top, so pixel (x, y) is at y * width + x; the mask keeps the low
            // 24 bits.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return pixels;
}

std::string findWindow(const std::string& title) {
    // The title is matched as a regular expression, anchored so that a longer title containing it
    // doesn't match. Of several matches the last one printed is taken.
    return commandOutput("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | tail -n 1");
}

void focusWindow(const std::string& windowId) { commandOutput("xdotool windowfocus --sync " + windowId + " 2>/dev/null"); }

// xdotool ends by closing its display connection, which waits until the server has handled
// every request: the events are on their way to the focused window by then.
void tapKeys(const std::string& keys) { commandOutput("xdotool key --delay 0 " + keys + " 2>/dev/null"); }

// The key stays down after the command ends, until releaseKey is called for it.
void holdKey(const std::string& key) { commandOutput("xdotool keydown " + key + " 2>/dev/null"); }

void releaseKey(const std::string& key) { commandOutput("xdotool keyup " + key + " 2>/dev/null"); }

void typeText(const std::string& text) {
    // Quoted for the shell: each ' closes the quotes, stands escaped, and opens them again.
    std::string quoted = "'";
    // The text it's becomes 'it'\''s', which the shell reads as one word.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    // The -- keeps text that starts with a dash from being read as an option.
    commandOutput("xdotool type --delay 0 -- " + quoted + " 2>/dev/null");
}

void movePointerBy(int dx, int dy) {
    // Here -- lets negative offsets through, as in -5 0.
    commandOutput("xdotool mousemove_relative --sync -- " + std::to_string(dx) + " " + std::to_string(dy) +
                  " 2>/dev/null");
}

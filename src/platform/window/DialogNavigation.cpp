// Keyboard and mouse handling of a window that holds controls: Tab moves between them, arrows
// change the focused list, Enter and Escape send the dialog's OK and Cancel commands.
#include <algorithm>

#include "platform/window/KeyCodes.h"
#include "platform/window/WindowInternal.h"

namespace platform::window {
namespace internal {

// The first child that contains the point wins. Right and bottom edges are exclusive: a control at
// x = 10 with width 50 takes 10 to 59, so neighbours that touch do not overlap.
WindowObject* controlAt(WindowObject* topLevel, int x, int y) {
    for (WindowObject* control : topLevel->children) {
        const int height = control->kind == ControlKind::ComboBox ? 22 : control->height;
        if (x >= control->x && x < control->x + control->width && y >= control->y &&
            y < control->y + height)
            return control;
    }
    return nullptr;
}

}  // namespace internal

namespace {

// The id travels in the low word of the parameter, with the high word zero. The procedure may
// destroy the dialog, so callers must not touch it or its controls afterwards without checking
// isWindow.
void sendCommand(WindowObject* dialog, int id) {
    if (dialog->procedure) dialog->procedure(dialog, MsgCommand, static_cast<WParam>(id & 0xFFFF), 0);
}

WindowObject* openList(WindowObject* dialog) {
    for (WindowObject* control : dialog->children)
        if (control->kind == ControlKind::ComboBox && control->droppedDown) return control;
    return nullptr;
}

void moveFocus(WindowObject* dialog, bool backwards) {
    std::vector<WindowObject*> stops;
    for (WindowObject* control : dialog->children)
        if (internal::isTabStop(control)) stops.push_back(control);
    if (stops.empty()) return;
    auto current = std::find(stops.begin(), stops.end(), dialog->focusedControl);
    int index = current == stops.end() ? -1 : static_cast<int>(current - stops.begin());
    const int count = static_cast<int>(stops.size());
    // Wraps at both ends: with three stops, forwards from 2 gives 3 % 3 = 0 and backwards from 0
    // gives 2. When the focus is on none of them the index is -1, so forwards starts at the first
    // stop and backwards at the last.
    index = backwards ? (index <= 0 ? count - 1 : index - 1) : (index + 1) % count;
    dialog->focusedControl = stops[index];
}

void stepSelection(WindowObject* combo, int step) {
    const int count = static_cast<int>(combo->items.size());
    if (count == 0) return;
    int next = combo->selection < 0 ? (step > 0 ? 0 : count - 1) : combo->selection + step;
    // Stops at the ends instead of wrapping, so a step that is too large is allowed and lands on
    // the first or last item.
    combo->selection = std::clamp(next, 0, count - 1);
    // An open list highlights hotItem and not the selection, so the two move together, and the
    // list scrolls to keep the item in view.
    combo->hotItem = combo->selection;
    if (combo->droppedDown) internal::scrollToItem(combo, combo->selection);
}

void toggleList(WindowObject* combo) {
    if (combo->droppedDown) internal::closeUp(combo);
    else internal::dropDown(combo);
}

// True means that the key is used up, even where it changed nothing; false hands it back to the
// caller of isDialogMessage.
bool handleKey(WindowObject* dialog, int virtualKey) {
    WindowObject* focused = dialog->focusedControl;
    WindowObject* dropped = openList(dialog);
    const bool alt = internal::keyState(key::Menu);
    switch (virtualKey) {
        case key::Tab:
            // Closed before the focus moves, so that no list stays open on a control that has lost
            // the keyboard.
            if (dropped) internal::closeUp(dropped);
            moveFocus(dialog, internal::keyState(key::Shift));
            return true;
        case key::Escape:
            // An open list takes Escape and Return for itself; only the next press reaches the
            // dialog's commands.
            if (dropped) {
                internal::closeUp(dropped);
                return true;
            }
            sendCommand(dialog, IdCancel);
            return true;
        case key::Return:
            if (dropped) {
                internal::closeUp(dropped);
                return true;
            }
            // A focused button stands in for OK: Return sends its own id, and IdOk from anywhere
            // else.
            sendCommand(dialog, focused && focused->kind == ControlKind::Button ? focused->controlId : IdOk);
            return true;
        case key::Space:
            if (focused && focused->kind == ControlKind::Button) sendCommand(dialog, focused->controlId);
            return true;
        case key::F4:
            if (focused && focused->kind == ControlKind::ComboBox) toggleList(focused);
            return true;
        case key::Up:
        case key::Left:
        case key::Down:
        case key::Right:
        case key::Home:
        case key::End:
            if (focused && focused->kind == ControlKind::ComboBox) {
                if (alt && (virtualKey == key::Down || virtualKey == key::Up)) {
                    toggleList(focused);
                    return true;
                }
                const int count = static_cast<int>(focused->items.size());
                // A step of the whole count reaches the end from any selected item through the
                // clamp: with 5 items and item 3 selected, -5 gives -2 and so 0, while +5 gives 8
                // and so 4.
                if (virtualKey == key::Home) stepSelection(focused, -count);
                else if (virtualKey == key::End) stepSelection(focused, count);
                else stepSelection(focused, (virtualKey == key::Up || virtualKey == key::Left) ? -1 : 1);
            } else if (focused) {
                moveFocus(dialog, virtualKey == key::Up || virtualKey == key::Left);
            }
            return true;
        default:
            return false;
    }
}

void handleClick(WindowObject* dialog, int x, int y, bool down) {
    if (WindowObject* dropped = openList(dialog)) {
        // While a list is open it takes the mouse. The release must be ignored, or letting go
        // after the click that opened the list would close it again.
        if (!down) return;
        const int item = internal::droppedItemAt(dropped, x, y);
        // A press outside the items gives -1 and keeps the selection; it closes the list without
        // reaching the control beneath.
        if (item >= 0) dropped->selection = item;
        internal::closeUp(dropped);
        return;
    }
    WindowObject* control = internal::controlAt(dialog, x, y);
    // A button fires only when press and release both fall on it. Pressing one and releasing over
    // another clears the first here, and the second was never pressed, so no command is sent.
    for (WindowObject* child : dialog->children)
        if (child != control) child->pressed = false;
    if (!control || control->kind == ControlKind::Static) return;
    if (down) dialog->focusedControl = control;
    if (control->kind == ControlKind::ComboBox) {
        if (down) internal::dropDown(control);
    } else if (control->kind == ControlKind::Button) {
        if (down) {
            control->pressed = true;
        } else if (control->pressed) {
            // Reset before the command, because the button may no longer exist when the command
            // returns.
            control->pressed = false;
            sendCommand(dialog, control->controlId);
        }
    }
}

}  // namespace

bool isDialogMessage(Handle dialog, Message& message) {
    if (!isWindow(dialog) || !isWindow(message.window)) return false;
    if (internal::topLevelOf(message.window) != dialog) return false;
    // The cast to 16 bits keeps the sign: a list opened above its control can lie at negative
    // coordinates, and 0xFFFB must read as -5, not 65531.
    const int x = static_cast<int16_t>(message.lParam & 0xFFFF);
    const int y = static_cast<int16_t>((message.lParam >> 16) & 0xFFFF);
    switch (message.message) {
        case MsgKeyDown:
            if (!handleKey(dialog, static_cast<int>(message.wParam))) return false;
            break;
        case MsgKeyUp:
        case MsgChar:
            // Swallowed without a repaint, since the key press has already done the work.
            return true;
        case MsgLButtonDown:
        case MsgLButtonUp:
            handleClick(dialog, x, y, message.message == MsgLButtonDown);
            break;
        case MsgMouseMove:
            if (WindowObject* dropped = openList(dialog)) {
                // Outside the items this is -1, which removes the highlight.
                dropped->hotItem = internal::droppedItemAt(dropped, x, y);
            } else {
                return true;
            }
            break;
        case MsgMouseWheel:
            // The wheel scrolls an open list that does not show whole.
            if (WindowObject* dropped = openList(dialog)) {
                const int notches = highWordSigned(message.wParam) / WheelDelta;
                dropped->firstVisibleItem -= notches;
                // The new first item is passed as its own target, so the call only brings it back
                // into range: from item 1, three notches up give -2, which becomes 0.
                internal::scrollToItem(dropped, dropped->firstVisibleItem);
                break;
            }
            return false;
        default:
            return false;
    }
    // The command may have destroyed the dialog.
    if (isWindow(dialog)) dialog->needsPaint = true;
    return true;
}

}  // namespace platform::window

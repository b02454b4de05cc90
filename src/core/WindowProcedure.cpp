/*
 * Turns window messages into calls on the input manager, the developer console and the
 * application, for launcher and game alike. The console is reached only once `application.device`
 * exists. Cases that break still pass through the default procedure at the end, while key presses
 * and commands return 0 and skip it.
 */
#include "core/WindowProcedure.h"

#include "core/Application.h"
#include "core/DebugOutput.h"
#include "core/debug/DebugFlags.h"
#include "core/debug/DeveloperConsole.h"
#include "core/input/InputManager.h"
#include "platform/window/KeyCodes.h"

namespace window = platform::window;

window::LResult windowProcedure(window::Handle hwnd, unsigned message, window::WParam wParam,
                                window::LParam lParam) {
    switch (message) {
        case window::MsgDestroy:
            // Escape and Cancel only destroy the window; both run flags are cleared here, when the
            // destroy message arrives.
            application.launcherRunning = false;
            application.gameRunning = false;
            break;
        case window::MsgSetFocus:
            InputManager::getInstance()->onFocusGained();
            break;
        case window::MsgKillFocus:
            InputManager::getInstance()->onFocusLost();
            break;
        case window::MsgKeyDown:
            InputManager::getInstance()->onKeyPressed(static_cast<int>(wParam));
            // The console takes every key press in order with the typed characters.
            if (application.device) DeveloperConsole::getInstance().setPendingKeyPress(static_cast<int>(wParam));
            // Comes after the input manager and the console have had the key, and applies even
            // while the console is open.
            if (wParam == window::key::Escape) window::destroyWindow(hwnd);
            return 0;
        case window::MsgKeyUp:
            // The console takes the release of the arrow keys once the game's device exists.
            if (application.device && (wParam == window::key::Up || wParam == window::key::Down))
                DeveloperConsole::getInstance().setPendingArrowKey(static_cast<int>(wParam));
            break;
        case window::MsgChar:
            // Console and application both get the character, so a handler that must ignore
            // console typing has to check for it, as World::onChar does for Backspace.
            if (application.device) DeveloperConsole::getInstance().setPendingKey(static_cast<int>(wParam));
            application.onChar(static_cast<int>(wParam));
            break;
        case window::MsgCommand:
            switch (window::lowWord(wParam)) {
                case window::IdOk:
                    // Settings are saved and the run flags switched before the device is made.
                    application.saveSettings();
                    application.launcherRunning = false;
                    application.gameRunning = true;
                    // Key messages go to the window with the focus, so it is taken back from the
                    // launcher's controls.
                    window::setFocus(hwnd);
                    application.initD3D();
                    break;
                case window::IdCancel:
                    window::destroyWindow(hwnd);
                    break;
                default:
                    break;
            }
            return 0;
        case window::MsgLButtonDown:
            InputManager::getInstance()->setLeftButton(true);
            break;
        case window::MsgLButtonUp:
            InputManager::getInstance()->setLeftButton(false);
            break;
        case window::MsgRButtonDown:
            InputManager::getInstance()->setRightButton(true);
            break;
        case window::MsgRButtonUp:
            InputManager::getInstance()->setRightButton(false);
            break;
        case window::MsgMouseWheel: {
            // The high word is read as signed so that turning back gives a negative step: 0xFF88
            // is -120, not 65416.
            const int delta = window::highWordSigned(wParam);
            // A developer's trace, kept out of the output of a game played without debugging.
            if (DebugFlags::getInstance().debugAllowed) debugPrintf("current_mouse_wheel = %d\n", delta);
            InputManager::getInstance()->setWheel(delta);
            break;
        }
        default:
            break;
    }
    return window::defWindowProc(hwnd, message, wParam, lParam);
}

// The launcher: a small window of drop-down lists and the "Start" and "Cancel" buttons.
#include "core/Application.h"
#include "core/LauncherChoices.h"
#include "core/WindowProcedure.h"

namespace window = platform::window;

// Builds the launcher in a fixed order: class, window, rows, buttons, list items, then the stored
// settings. The child windows need launcherWindow as their parent, and loadSettings needs every
// list to exist and be filled.
void Application::createLauncherWindow() {
    window::initCommonControls();
    window::registerClass(window::WindowClass{"Launcher", windowProcedure, 101});

    // Centres the 350 x 330 window: on a 1920 x 1080 desktop it opens at (785, 375).
    const int x = (window::desktopWidth() - 350) / 2;
    const int y = (window::desktopHeight() - 330) / 2;
    launcherWindow = window::createWindow(
        window::ExStyleControlParent, "Launcher", "Duskwend",
        window::StyleVisible | window::StyleCaption | window::StyleSysMenu | window::StyleMinimizeBox,
        x, y, 350, 330, nullptr, 0);
    if (!launcherWindow) {
        window::messageBox(nullptr, "The launcher window could not be opened: " + window::getLastErrorText(),
                           "Duskwend", window::MbIconWarning);
        // With launcherRunning false, winMain skips its message loop, which would otherwise wait
        // on a window that does not exist.
        launcherRunning = false;
        exitStatus = 1;
        return;
    }

    // Labels sit 4 pixels lower than their lists to line up with the text inside. The list height
    // of 360 covers the opened drop-down as well as the closed box, which is why it exceeds the
    // spacing of 30 between rows.
    for (int row = 0; row < launcherRowCount; ++row) {
        const LauncherRow& r = launcherRows[row];
        labels[row] = window::createWindow(0, "static", r.label, window::StyleChild | window::StyleVisible,
                                           20, r.y + 4, 200, 18, launcherWindow, 0);
        lists[row] = window::createWindow(
            0, "combobox", "",
            window::StyleChild | window::StyleVisible | window::StyleTabStop | window::StyleDropDownList,
            160, r.y, 160, 360, launcherWindow, 0);
    }
    const unsigned buttonStyle = window::StyleChild | window::StyleVisible | window::StyleTabStop;
    // The tab-stop style lets isDialogMessage in winMain move the focus with the Tab key through
    // the lists and then both buttons, in the order they were created.
    startButton = window::createWindow(0, "button", "Start", buttonStyle, 65, 260, 80, 24, launcherWindow,
                                       window::IdOk);
    cancelButton = window::createWindow(0, "button", "Cancel", buttonStyle, 175, 260, 80, 24,
                                        launcherWindow, window::IdCancel);

    // Items are added in table order, so an item's position in the list equals its index in
    // launcherRows and the value tables.
    for (int row = 0; row < launcherRowCount; ++row)
        for (int item = 0; item < launcherRows[row].itemCount; ++item)
            window::comboAddString(lists[row], launcherRows[row].items[item]);

    // This selects items by position, so it must follow the filling: an empty list has nothing to
    // select.
    loadSettings();
    // The keyboard starts in the first list.
    window::setFocus(lists[RowResolution]);
}

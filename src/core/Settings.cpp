// "settings.cfg": the launcher's choices, twelve integers one per line.
#include <cstring>
#include <fstream>
#include <string>

#include "core/Application.h"
#include "core/LauncherChoices.h"
#include "core/WholeFileWriter.h"
#include "platform/gfx/Direct3D.h"

namespace gfx = platform::gfx;
namespace window = platform::window;

namespace {

const char* const settingsFile = "settings.cfg";

bool isOneOf(int value, std::initializer_list<int> allowed) {
    for (int a : allowed)
        if (value == a) return true;
    return false;
}

// Device flags: exactly one vertex-processing mode, with only known modifiers beside it.
bool validBehaviourFlags(int flags) {
    const int vertexProcessing = flags & (0x20 | 0x40 | 0x80);
    const int known = 0x20 | 0x40 | 0x80 | 0x10 | 0x04 | 0x02;
    return isOneOf(vertexProcessing, {0x20, 0x40, 0x80}) && (flags & ~known) == 0;
}

// Whether the game window and its device can be made at a size: positive, no larger than the
// screen, and within the largest back buffer the graphics device makes (where that can be read:
// without a device the game does not start at any size).
bool sizeCanBeOpened(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (width > window::desktopWidth() || height > window::desktopHeight()) return false;
    gfx::Direct3D* direct3D = gfx::direct3DCreate9(gfx::sdkVersion);
    if (!direct3D) return true;
    gfx::DeviceCaps caps;
    const bool known = gfx::succeeded(direct3D->getDeviceCaps(0, gfx::DeviceTypeHal, &caps));
    direct3D->release();
    return !known || (unsigned(width) <= caps.maxTextureWidth && unsigned(height) <= caps.maxTextureHeight);
}

}  // namespace

void Application::loadSettings() {
    // Up to twelve values; reading stops at the first that is missing or not a number. Each
    // value read replaces the current one only when it is one the game can use.
    int values[12];
    int read = 0;
    std::ifstream file(settingsFile);
    while (file && read < 12 && file >> values[read]) ++read;

    if (read >= 2 && values[0] > 0 && values[1] > 0) {
        width = values[0];
        height = values[1];
    } else if (read == 1 && values[0] > 0) {
        width = values[0];
    }
    if (read >= 5 && validBehaviourFlags(values[4])) behaviourFlags = values[4];
    if (read >= 6 && isOneOf(values[5], {0, 1, 2, 4, 8, 16})) anisotropy = values[5];
    if (read >= 7 && isOneOf(values[6], {0, 1})) fullscreen = values[6];
    if (read >= 8 && isOneOf(values[7], {0, 1, 2})) subtitles = values[7];
    if (read >= 9 && isOneOf(values[8], {0, 1})) invertX = values[8];
    if (read >= 10 && isOneOf(values[9], {0, 1})) invertY = values[9];
    if (read >= 11 && isOneOf(values[10], {0, 1, 2})) level = values[10];
    if (read >= 12 && isOneOf(values[11], {0, 1})) debug = values[11];
    backBufferFormat = platform::gfx::FormatA8R8G8B8;
    depthFormat = platform::gfx::FormatD24S8;

    // A size no item has shows no item, and "Start" keeps it. One the game cannot open at all
    // falls back to 800 x 600: were it kept, "Start" would write it back and every start would
    // fail alike.
    int resolution = resolutionItemFor(width, height);
    if (resolution < 0 && !sizeCanBeOpened(width, height)) {
        width = 800;
        height = 600;
        resolution = resolutionItemFor(width, height);
    }

    // Each row's item, or nothing for a value that has no item.
    auto select = [this](int row, int index) {
        window::comboSetCurSel(lists[row], index >= 0 && index < launcherRows[row].itemCount ? index : -1);
    };
    select(RowResolution, resolution);
    select(RowAnisotropy, anisotropyItemFor(anisotropy));
    select(RowDisplayMode, fullscreen);
    select(RowSubtitles, subtitles);
    select(RowInvertX, invertX);
    select(RowInvertY, invertY);
    select(RowLevel, level);
    select(RowDebug, debug);
}

void Application::saveSettings() {
    // Written whole or not at all: another game started from this folder reads it as its launcher
    // opens.
    WholeFileWriter file(settingsFile);

    const int resolution = window::comboGetCurSel(lists[RowResolution]);
    if (resolution >= 0 && resolution < launcherResolutionCount) {
        width = launcherResolutions[resolution].width;
        height = launcherResolutions[resolution].height;
    }
    backBufferFormat = platform::gfx::FormatA8R8G8B8;
    depthFormat = platform::gfx::FormatD24S8;
    behaviourFlags = 64;
    const int anisotropyItem = window::comboGetCurSel(lists[RowAnisotropy]);
    if (anisotropyItem >= 0 && anisotropyItem < anisotropyChoiceCount) anisotropy = anisotropyValues[anisotropyItem];
    auto take = [this](int row, int& field) {
        const int selected = window::comboGetCurSel(lists[row]);
        if (selected >= 0) field = selected;
    };
    take(RowDisplayMode, fullscreen);
    take(RowSubtitles, subtitles);
    take(RowInvertX, invertX);
    take(RowInvertY, invertY);
    take(RowLevel, level);
    take(RowDebug, debug);

    const int values[12] = {width,      height,   backBufferFormat, depthFormat,
                            behaviourFlags, anisotropy, fullscreen, subtitles,
                            invertX,    invertY,  level,            debug};
    std::string text;
    for (int value : values) text += std::to_string(value) + '\n';
    file.write(text.data(), text.size());
    if (!file.finish()) reportUnsavedSettings(file.error());
}

void Application::reportUnsavedSettings(int error) {
    // The game still starts with the choices; only the next start will not find them.
    std::string text = std::string("Your choices could not be saved in ") + settingsFile;
    if (error) text += std::string(" (") + std::strerror(error) + ")";
    text += ". The game starts with them now, but the launcher will not show them next time.";
    window::messageBox(launcherWindow, text, "Duskwend", window::MbIconWarning);
}

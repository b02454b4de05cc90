/*
 * Holds the tables that fill the launcher's lists and translate between list positions and
 * settings. The window code builds one label and one list per row, and the settings code uses the
 * selected position to index the value tables or stores it directly. The tables are tied together
 * only by their order, so text, values and counts must change together.
 */
#include "core/LauncherChoices.h"

namespace {

// Item i here must describe entry i of launcherResolutions, because the selected position is used
// to index that table.
const char* const resolutionItems[] = {
    "640 x 480",   "800 x 600",   "1024 x 768",  "1152 x 864",  "1280 x 720",
    "1280 x 960",  "1280 x 1024", "1366 x 768",  "1440 x 900",  "1440 x 1080",
    "1600 x 900",  "1600 x 1200", "1680 x 1050", "1920 x 1080", "1920 x 1200",
    "2048 x 1152", "4096 x 2304", "7680 x 4320", "8192 x 4608"};
const char* const anisotropyItems[] = {"No AF", "2x AF", "4x AF", "8x AF", "16x AF"};
// For this list and those below, the position itself is the stored setting: level "1" is saved as
// 0. Reordering items would change the meaning of settings files already written.
const char* const displayModeItems[] = {"Windowed Borderless", "Full Screen"};
const char* const subtitleItems[] = {"Disabled", "English", "Spanish"};
const char* const noYesItems[] = {"No", "Yes"};
const char* const levelItems[] = {"1", "2", "3"};
const char* const debugItems[] = {"Off", "On (Press TAB)"};

}  // namespace

// Rows follow LauncherRowIndex, and each last number must equal the length of its item list, since
// the loops that fill the lists trust it.
const LauncherRow launcherRows[launcherRowCount] = {
    {"Resolution:", 20, resolutionItems, 19},
    {"Anisotropy:", 50, anisotropyItems, 5},
    {"Display Mode:", 80, displayModeItems, 2},
    {"Subtitles:", 110, subtitleItems, 3},
    {"Invert X axis:", 140, noYesItems, 2},
    {"Invert Y axis:", 170, noYesItems, 2},
    {"Level selector:", 200, levelItems, 3},
    {"Debug:", 230, debugItems, 2},
};

const Resolution launcherResolutions[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},
    {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},  {1440, 1080},
    {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200},
    {2048, 1152}, {4096, 2304}, {7680, 4320}, {8192, 4608}};
const int launcherResolutionCount = 19;

const int anisotropyValues[anisotropyChoiceCount] = {1, 2, 4, 8, 16};

int resolutionItemFor(int width, int height) {
    // A height that one item alone has selects it whatever the width; shared heights need the
    // width as well.
    int onlyItem = -1, matches = 0;
    for (int i = 0; i < launcherResolutionCount; ++i) {
        if (launcherResolutions[i].height != height) continue;
        ++matches;
        onlyItem = i;
        if (launcherResolutions[i].width == width) return i;
    }
    // Height 720 belongs to one item, so 1000 x 720 selects item 4. Height 1080 belongs to two, so
    // 1920 x 1080 selects item 13 but 1000 x 1080 gives -1.
    return matches == 1 ? onlyItem : -1;
}

int anisotropyItemFor(int anisotropy) {
    for (int i = 0; i < anisotropyChoiceCount; ++i)
        if (anisotropyValues[i] == anisotropy) return i;
    // A stored 0 is accepted by loadSettings but ends here: the list shows no selection, and
    // saving then keeps the 0.
    return -1;
}

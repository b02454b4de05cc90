#pragma once
// The launcher's rows: labels, list items and the value each item stands for.

struct LauncherRow {
    const char* label;
    int y;
    const char* const* items;
    int itemCount;
};

enum LauncherRowIndex {
    RowResolution,
    RowAnisotropy,
    RowDisplayMode,
    RowSubtitles,
    RowInvertX,
    RowInvertY,
    RowLevel,
    RowDebug,
    launcherRowCount
};

struct Resolution {
    int width;
    int height;
};

extern const LauncherRow launcherRows[launcherRowCount];
extern const Resolution launcherResolutions[];
extern const int launcherResolutionCount;
constexpr int anisotropyChoiceCount = 5;
extern const int anisotropyValues[anisotropyChoiceCount];

// The resolution item a stored width and height select, or -1.
int resolutionItemFor(int width, int height);
// The anisotropy item of a value, or -1.
int anisotropyItemFor(int anisotropy);

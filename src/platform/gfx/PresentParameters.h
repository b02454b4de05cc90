#pragma once
// The presentation parameters a device is created and reset with.
#include "platform/window/Window.h"

namespace platform::gfx {

enum Format : int {
    FormatUnknown = 0,
    FormatA8R8G8B8 = 21,
    FormatX8R8G8B8 = 22,
    FormatD24S8 = 75,
    FormatR32F = 114,
};

enum SwapEffect : int { SwapEffectDiscard = 1 };

constexpr unsigned PresentIntervalImmediate = 0x80000000u;

struct PresentParameters {
    unsigned backBufferWidth = 0;
    unsigned backBufferHeight = 0;
    int backBufferFormat = FormatUnknown;
    unsigned backBufferCount = 0;
    int multiSampleType = 0;
    unsigned multiSampleQuality = 0;
    int swapEffect = 0;
    window::Handle deviceWindow = nullptr;
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    int autoDepthStencilFormat = FormatUnknown;
    unsigned flags = 0;
    unsigned fullScreenRefreshRateInHz = 0;
    unsigned presentationInterval = 0;
};

}  // namespace platform::gfx

/*
 * Holds plain data and constants: a PresentParameters starts out with each field zero, null, false
 * or FormatUnknown, to be filled in before use.
 */
#pragma once
// The presentation parameters a device is created and reset with.
#include <cstdint>

#include "platform/window/Window.h"

namespace platform::gfx {

// Packs the first letter into the lowest byte: 'D', 'X', 'T', '1' gives 0x31545844. Going through
// uint8_t stops a negative char from spreading its sign over the higher bytes.
constexpr int makeFourCC(char a, char b, char c, char d) {
    return int(unsigned(uint8_t(a)) | unsigned(uint8_t(b)) << 8 | unsigned(uint8_t(c)) << 16 |
               unsigned(uint8_t(d)) << 24);
}

// Small numbers and four-letter codes share this one int range, so a format cannot serve as an
// index into a small table.
enum Format : int {
    FormatUnknown = 0,
    FormatA8R8G8B8 = 21,
    FormatX8R8G8B8 = 22,
    FormatA8 = 28,
    FormatL8 = 50,
    FormatD24S8 = 75,
    FormatIndex16 = 101,
    FormatIndex32 = 102,
    FormatR32F = 114,
    FormatA32B32G32R32F = 116,
    FormatDxt1 = makeFourCC('D', 'X', 'T', '1'),
    FormatDxt3 = makeFourCC('D', 'X', 'T', '3'),
    FormatDxt5 = makeFourCC('D', 'X', 'T', '5'),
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

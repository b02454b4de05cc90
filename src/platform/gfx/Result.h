#pragma once
#include <cstdint>
// Result codes of the graphics layer, numbered as the game's checks expect them.

namespace platform::gfx {

using Result = int32_t;  // negative for failures, as the platform's codes are

constexpr Result Ok = 0;
constexpr Result ErrorDeviceLost = static_cast<Result>(0x88760868u);
constexpr Result ErrorDeviceNotReset = static_cast<Result>(0x88760869u);
constexpr Result ErrorInvalidCall = static_cast<Result>(0x8876086Cu);
constexpr Result ErrorNotAvailable = static_cast<Result>(0x8876086Au);
constexpr Result ErrorNotFound = static_cast<Result>(0x88760866u);
constexpr Result ErrorInvalidData = static_cast<Result>(0x88760B59u);
constexpr Result ErrorOutOfVideoMemory = static_cast<Result>(0x8876017Cu);
constexpr Result ErrorOutOfMemory = static_cast<Result>(0x8007000Eu);
constexpr Result ErrorFail = static_cast<Result>(0x80004005u);

inline bool failed(Result result) { return result < 0; }
inline bool succeeded(Result result) { return result >= 0; }

}  // namespace platform::gfx

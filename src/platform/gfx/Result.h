#pragma once
// Result codes of the graphics layer, numbered as the game's checks expect them.

namespace platform::gfx {

using Result = long;

constexpr Result Ok = 0;
constexpr Result ErrorDeviceLost = static_cast<Result>(0x88760868L);
constexpr Result ErrorDeviceNotReset = static_cast<Result>(0x88760869L);
constexpr Result ErrorInvalidCall = static_cast<Result>(0x8876086CL);
constexpr Result ErrorNotAvailable = static_cast<Result>(0x8876086AL);
constexpr Result ErrorFail = static_cast<Result>(0x80004005L);

inline bool failed(Result result) { return result < 0; }
inline bool succeeded(Result result) { return result >= 0; }

}  // namespace platform::gfx

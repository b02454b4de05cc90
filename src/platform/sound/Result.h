#pragma once
// Result codes of every sound call, and a short text for each.

namespace platform::sound {

enum Result : int {
    Ok = 0,
    ErrFileNotFound = 1,
    ErrFileBad = 2,
    ErrFormat = 3,
    ErrInvalidParam = 4,
    ErrInvalidHandle = 5,
    ErrUninitialized = 6,
    ErrInitialized = 7,
    ErrNeeds3D = 8,
    ErrMemory = 9,
    ErrOutputCreateBuffer = 56,
};

// The library's own text for a result; unknown codes get a generic text.
const char* errorString(Result result);

}  // namespace platform::sound

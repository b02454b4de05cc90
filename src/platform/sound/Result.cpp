/*
 * Turns a result code into a fixed English text. The strings are literals, so the pointer stays
 * valid and is not to be freed.
 */
#include "platform/sound/Result.h"

namespace platform::sound {

const char* errorString(Result result) {
    switch (result) {
    case Ok: return "No errors.";
    case ErrFileNotFound: return "File not found.";
    case ErrFileBad: return "The file is damaged or holds no sound data.";
    case ErrFormat: return "Not a sound file this library can read.";
    case ErrInvalidParam: return "An invalid parameter was passed.";
    case ErrInvalidHandle:
        return "The channel is no longer playing (it ended, was stopped or was taken over).";
    case ErrUninitialized: return "The sound system has not been initialised.";
    case ErrInitialized: return "The sound system is already initialised.";
    case ErrNeeds3D: return "The channel is not in 3D mode.";
    case ErrMemory: return "Out of sound memory.";
    case ErrOutputCreateBuffer:
        return "The output could not create its buffer in the requested speaker mode.";
    }
    // Reached by a number cast to Result that no case names, such as 10. A new code needs its own
    // case above or it ends here too.
    return "Unknown error.";
}

}  // namespace platform::sound

#pragma once
// What the output drivers report about themselves (name, capabilities, speaker mode, how
// many output channels they can open). Normally read from the sound devices of this machine;
// tests replace the list to stand for hardware the machine does not have. The sound still
// goes to the machine's default device.
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/SoundTypes.h"

namespace platform::sound {

struct DriverDescription {
    std::string name;
    Caps caps = CapsNone;
    SpeakerMode speakerMode = SpeakerModeStereo;
    int outputChannels = 8;  // a speaker mode needing more channels cannot be opened
};

// Replaces the reported drivers until called with nullopt. Call before the system is created.
void setReportedDrivers(std::optional<std::vector<DriverDescription>> drivers);

// The drivers as the system sees them, first driver first.
std::vector<DriverDescription> reportedDrivers();

}  // namespace platform::sound

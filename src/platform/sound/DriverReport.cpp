#include "platform/sound/DriverReport.h"

#include <AL/alc.h>

#include <algorithm>
#include <cstring>

namespace platform::sound {
namespace {

std::optional<std::vector<DriverDescription>>& replacement() {
    static std::optional<std::vector<DriverDescription>> drivers;
    return drivers;
}

std::vector<std::string> splitList(const char* list) {
    std::vector<std::string> names;
    while (list && *list) {
        names.emplace_back(list);
        list += std::strlen(list) + 1;
    }
    return names;
}

// OpenAL's playback devices, the default one first. OpenAL Soft's null backend ("No Output")
// is no driver: with only that, the machine has no sound device.
std::vector<DriverDescription> openAlDevices() {
    bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
    std::vector<std::string> names =
        splitList(alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER));
    const char* preferred =
        alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
    if (preferred) {
        auto found = std::find(names.begin(), names.end(), std::string(preferred));
        if (found != names.end()) std::rotate(names.begin(), found, found + 1);
    }
    std::vector<DriverDescription> drivers;
    for (const std::string& name : names) {
        if (name == "No Output") continue;
        DriverDescription driver;
        driver.name = name;
        drivers.push_back(driver);  // OpenAL mixes any layout and fits it to the device
    }
    return drivers;
}

}  // namespace

void setReportedDrivers(std::optional<std::vector<DriverDescription>> drivers) {
    replacement() = std::move(drivers);
}

std::vector<DriverDescription> reportedDrivers() {
    if (replacement()) return *replacement();
    return openAlDevices();
}

}  // namespace platform::sound

#pragma once
// The camera-rail elements of a level file: "cam_pos" and "cam_lookAt" (attributes "id", "x",
// "y", "z") add the next eye or look-at control point of a rail; "cam_timing" ("id", "time",
// "start_delay", "finish_delay", "from_player", "to_player") sets its timing. Numbers are read
// as C reads them (a missing or unreadable value is 0); a flag is set only by the text "true".
//
// The target is anything with addRailPosition, addRailLookAt and setRailTiming: the camera
// system, or a CameraRails of one's own.
#include <cstdlib>
#include <map>
#include <string>

#include "graphics/camera/CameraRails.h"

namespace railElements {

inline const std::string* find(const std::map<std::string, std::string>& attributes, const char* name) {
    auto found = attributes.find(name);
    return found == attributes.end() ? nullptr : &found->second;
}

inline float number(const std::map<std::string, std::string>& attributes, const char* name) {
    const std::string* value = find(attributes, name);
    return value ? float(std::atof(value->c_str())) : 0.0f;
}

inline int integer(const std::map<std::string, std::string>& attributes, const char* name) {
    const std::string* value = find(attributes, name);
    return value ? std::atoi(value->c_str()) : 0;
}

inline bool flag(const std::map<std::string, std::string>& attributes, const char* name) {
    const std::string* value = find(attributes, name);
    return value && *value == "true";
}

}  // namespace railElements

inline bool isCameraRailElement(const std::string& name) {
    return name == "cam_pos" || name == "cam_lookAt" || name == "cam_timing";
}

// Hands one start element to the target when it is a rail element; true when it was one.
template <class Target>
bool readCameraRailElement(const std::string& name, const std::map<std::string, std::string>& attributes,
                           Target& target) {
    using namespace railElements;
    if (name == "cam_pos" || name == "cam_lookAt") {
        const Vector4 point(number(attributes, "x"), number(attributes, "y"), number(attributes, "z"), 0);
        if (name == "cam_pos") target.addRailPosition(integer(attributes, "id"), point);
        else target.addRailLookAt(integer(attributes, "id"), point);
        return true;
    }
    if (name == "cam_timing") {
        RailTiming timing;
        timing.duration = number(attributes, "time");
        timing.startDelay = number(attributes, "start_delay");
        timing.finishDelay = number(attributes, "finish_delay");
        target.setRailTiming(integer(attributes, "id"), timing, flag(attributes, "from_player"),
                             flag(attributes, "to_player"));
        return true;
    }
    return false;
}

#pragma once
// The camera-rail elements of a level file: "cam_pos" and "cam_lookAt" (attributes "id", "x",
// "y", "z") add the next eye or look-at control point of a rail; "cam_timing" ("id", "time",
// "start_delay", "finish_delay", "from_player", "to_player") sets its timing. Numbers are read
// as C reads them (a missing value is 0); a flag is set only by the text "true".
//
// Bad values are reported once per element, naming the file, the line and the element
// (LevelDamage.h), and read as follows: a value that is not a number, or an id that is missing
// or not a whole number, keeps what C reads from it; a number that is missing or empty reads as
// 0; a point with a coordinate that is not finite is left out of its rail, so that no camera is
// sent nowhere; a time or delay that is not finite reads as 0, so that the rail still ends. A
// rail whose time is not above 0 ends as it starts; that is reported too.
//
// The target is anything with addRailPosition, addRailLookAt and setRailTiming: the camera
// system, or a CameraRails of one's own.
#include <map>
#include <string>

#include "core/scene/LevelAttributeNumbers.h"
#include "core/scene/LevelDamage.h"
#include "graphics/camera/CameraRails.h"

class CXMLParser;

namespace railElements {

inline bool flag(const std::map<std::string, std::string>& attributes, const char* name) {
    auto found = attributes.find(name);
    return found != attributes.end() && found->second == "true";
}

}  // namespace railElements

inline bool isCameraRailElement(const std::string& name) {
    return name == "cam_pos" || name == "cam_lookAt" || name == "cam_timing";
}

// Hands one start element, read from `file`, to the target when it is a rail element; true when
// it was one.
template <class Target>
bool readCameraRailElement(const std::string& name, const std::map<std::string, std::string>& attributes,
                           Target& target, const CXMLParser& file) {
    if (!isCameraRailElement(name)) return false;
    LevelAttributeNumbers numbers(attributes);
    const int id = numbers.whole("id", true);
    const std::string rail = "rail " + std::to_string(id);
    if (name == "cam_pos" || name == "cam_lookAt") {
        // One after the other, so the faults are told in the attributes' order.
        const float x = numbers.number("x", true);
        const float y = numbers.number("y", true);
        const float z = numbers.number("z", true);
        const Vector4 point(x, y, z, 0);
        if (numbers.anyNotFinite()) {
            reportLevelDamage(file, name, numbers.problems(false) + "; the point is left out of " + rail);
            return true;
        }
        if (numbers.anyProblem()) reportLevelDamage(file, name, numbers.problems());
        if (name == "cam_pos") target.addRailPosition(id, point);
        else target.addRailLookAt(id, point);
        return true;
    }
    RailTiming timing;
    timing.duration = numbers.number("time", true);
    timing.startDelay = numbers.number("start_delay", true);
    timing.finishDelay = numbers.number("finish_delay", true);
    if (!(timing.duration > 0))
        numbers.addProblem(rail + " runs for " + LevelAttributeNumbers::text(timing.duration) +
                           " seconds: it ends as it starts");
    if (numbers.anyProblem()) reportLevelDamage(file, name, numbers.problems());
    target.setRailTiming(id, timing, railElements::flag(attributes, "from_player"),
                         railElements::flag(attributes, "to_player"));
    return true;
}

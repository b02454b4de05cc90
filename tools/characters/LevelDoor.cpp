#include "characters/LevelDoor.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/scene/CXMLParser.h"

namespace {

// The numbers of a text, read in double precision as written, so that what the tool builds from
// them does not depend on a float's rounding; false when any word is not a finite number.
bool readNumbers(const std::string& text, std::vector<double>& numbers) {
    numbers.clear();
    const char* at = text.c_str();
    while (true) {
        while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r') ++at;
        if (!*at) return true;
        char* end = nullptr;
        const double value = std::strtod(at, &end);
        if (end == at || !std::isfinite(value)) return false;
        numbers.push_back(value);
        at = end;
    }
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Gathers, for each object of the level, the texts of its name, its placement and its model's
// character and bounds, and keeps those of the first object named "door".
class DoorReader : public CXMLParser {
public:
    void onStartElement(const std::string& name, std::map<std::string, std::string>&) override {
        path.push_back(name);
        text.clear();
        if (name == "obj") object.clear();
    }
    void onData(const std::string& piece) override { text += piece; }
    void onEndElement(const std::string& name) override {
        const std::string parent = path.size() >= 2 ? path[path.size() - 2] : "";
        if (parent == "obj" && (name == "name" || name == "transform")) object[name] = trimmed(text);
        if (parent == "model" && path.size() >= 3 && path[path.size() - 3] == "obj" &&
            (name == "character" || name == "aabb"))
            object[name] = trimmed(text);
        if (name == "obj" && !found && object["name"] == "door") {
            door = object;
            found = true;
        }
        path.pop_back();
        text.clear();
    }

    std::vector<std::string> path;
    std::string text;
    std::map<std::string, std::string> object;
    std::map<std::string, std::string> door;
    bool found = false;
};

}  // namespace

bool readLevelDoor(const std::string& levelFile, LevelDoor& door, std::string& problem) {
    DoorReader reader;
    if (!reader.xmlParseFile(levelFile)) {
        problem = reader.lastError;
        while (!problem.empty() && problem.back() == '\n') problem.pop_back();
        return false;
    }
    if (!reader.found) {
        problem = "no object named \"door\"";
        return false;
    }
    door.character = reader.door["character"];
    if (door.character.empty()) {
        problem = "the door names no character";
        return false;
    }
    std::vector<double> placement, bounds;
    if (!readNumbers(reader.door["transform"], placement) || placement.size() != 12) {
        problem = "the door's transform is not twelve numbers";
        return false;
    }
    if (!readNumbers(reader.door["aabb"], bounds) || bounds.size() != 6) {
        problem = "the door's aabb is not six numbers";
        return false;
    }
    door.height = placement[10];
    door.boundsBottom = bounds[1];
    door.boundsTop = bounds[4];
    return true;
}

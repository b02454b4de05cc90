#include "gameplay/ai/NavigationManager.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/DebugOutput.h"
#include "gameplay/ai/WaypointGraph.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The whole text, blanks around it aside, must be the number.
bool wholeNumber(const std::string& text, const char* end) {
    while (*end && isSpace(*end)) ++end;
    return *end == '\0' && !text.empty();
}

// The attribute as an integer; absent reads as 0. False for anything else than a whole integer
// within range, with the reason.
bool readInt(const std::map<std::string, std::string>& attributes, const char* name, int& value, std::string& why) {
    value = 0;
    auto found = attributes.find(name);
    if (found == attributes.end()) return true;
    const std::string& text = found->second;
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || !wholeNumber(text, end) || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        why = std::string("\"") + name + "\" is \"" + text + "\", not a whole number";
        return false;
    }
    value = int(number);
    return true;
}

// The attribute as a finite float; absent reads as 0.
bool readFloat(const std::map<std::string, std::string>& attributes, const char* name, float& value,
               std::string& why) {
    value = 0;
    auto found = attributes.find(name);
    if (found == attributes.end()) return true;
    const std::string& text = found->second;
    char* end = nullptr;
    const float number = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || !wholeNumber(text, end) || !std::isfinite(number)) {
        why = std::string("\"") + name + "\" is \"" + text + "\", not a finite number";
        return false;
    }
    value = number;
    return true;
}

}  // namespace

bool NavigationManager::loadFile(const std::string& path) {
    if (xmlParseFile(path)) return true;
    debugPrintf("navigation file %s not read, the waypoint graph stays empty: %s\n", path.c_str(),
                lastError.c_str());
    graph_.clear();
    return false;
}

void NavigationManager::onParseStart() {
    currentNodeId = -1;
    insideEdges_ = false;
    rejectedElements = 0;
}

void NavigationManager::reject(const char* element, const std::string& why) {
    ++rejectedElements;
    debugPrintf("navigation file %s: a \"%s\" element is left out: %s\n", currentPlace().c_str(), element, why.c_str());
}

void NavigationManager::onStartElement(const std::string& name, std::map<std::string, std::string>& attributes) {
    std::string why;
    if (name == "node") {
        int id;
        float x, y, z;
        if (!readInt(attributes, "id", id, why) || !readFloat(attributes, "pos_x", x, why) ||
            !readFloat(attributes, "pos_y", y, why) || !readFloat(attributes, "pos_z", z, why)) {
            reject("node", why);
            return;
        }
        // A coordinate the node lacks reads as 0; the node is kept, and the gap is told.
        std::string missing;
        for (const char* coordinate : {"pos_x", "pos_y", "pos_z"}) {
            if (attributes.count(coordinate)) continue;
            if (!missing.empty()) missing += "; ";
            missing += std::string("\"") + coordinate + "\" is missing: read as 0";
        }
        if (!missing.empty())
            debugPrintf("navigation file %s: a \"node\" element: %s\n", currentPlace().c_str(), missing.c_str());
        graph_.addNode(id, btVector3(x, y, z));
        if (attributes.count("final")) graph_.finalNodeId = id;
    } else if (name == "edges") {
        insideEdges_ = true;
        int id;
        if (!readInt(attributes, "id", id, why)) {
            // Its edges belong to no node.
            currentNodeId = -1;
            reject("edges", why);
            return;
        }
        currentNodeId = id;
        if (!graph_.getNode(id)) reject("edges", "node " + std::to_string(id) + " is not defined before its edges");
    } else if (name == "edge") {
        if (!insideEdges_) {
            reject("edge", "it stands outside any \"edges\" element");
            return;
        }
        // The edges of an "edges" element with a bad id were reported with it.
        if (currentNodeId == -1) return;
        int id;
        float distance;
        if (!readInt(attributes, "id", id, why) || !readFloat(attributes, "distance", distance, why)) {
            reject("edge", why);
            return;
        }
        if (distance < 0) {
            reject("edge", "its distance " + attributes["distance"] + " is negative");
            return;
        }
        // Edges of an undefined node were reported once, at their "edges" element.
        graph_.addEdge(currentNodeId, id, distance);
    }
}

void NavigationManager::onEndElement(const std::string& name) {
    if (name == "edges") {
        currentNodeId = -1;
        insideEdges_ = false;
    }
}

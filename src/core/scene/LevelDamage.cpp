/*
 * Writes one debugger line for each fault; the version with a reader only asks it for the current
 * place and hands on to the other.
 */
#include "core/scene/LevelDamage.h"

#include "core/DebugOutput.h"
#include "core/scene/CXMLParser.h"

void reportLevelDamage(const CXMLParser& reader, const std::string& element, const std::string& what) {
    reportLevelDamageAt(reader.currentPlace(), element, what);
}

void reportLevelDamageAt(const std::string& place, const std::string& element, const std::string& what) {
    debugPrintf("%s%sLevel element <%s>: %s\n", place.c_str(), place.empty() ? "" : ": ", element.c_str(),
                what.c_str());
}

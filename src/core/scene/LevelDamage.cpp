#include "core/scene/LevelDamage.h"

#include "core/DebugOutput.h"
#include "core/scene/CXMLParser.h"

void reportLevelDamage(const CXMLParser& reader, const std::string& element, const std::string& what) {
    const std::string place = reader.currentPlace();
    debugPrintf("%s%sLevel element <%s>: %s\n", place.c_str(), place.empty() ? "" : ": ", element.c_str(),
                what.c_str());
}

#pragma once
// How the readers of a level file report bad data: one line on the debugger output for each
// fault, naming the file and line where the reader stands and the element,
//   "data/scenes/patio.xml:57: Level element <cam_timing>: ..."
// (without the place when no file is being read). The level loads on.
#include <string>

class CXMLParser;

void reportLevelDamage(const CXMLParser& reader, const std::string& element, const std::string& what);
// The same, at a place ("<file>:<line>") found earlier in the read.
void reportLevelDamageAt(const std::string& place, const std::string& element, const std::string& what);

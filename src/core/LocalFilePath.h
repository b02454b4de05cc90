#pragma once
// Names in the data are written with backslashes between folders ("aldea\casa"); the files
// themselves sit in folders separated by "/". Names are otherwise kept as written: file names
// here are case-sensitive and may contain spaces.
#include <algorithm>
#include <string>

inline std::string localFilePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

/*
 * Collects root-motion samples through parser callbacks and publishes them only when the whole
 * read succeeds. Both read methods run beginRead, then the parse, then finishRead. During the
 * parse, samples gather in the current track, and the closing animation element copies it into a
 * staging map. finishRead moves the staged tracks into the lasting map or drops them, so a failed
 * read leaves no partial result.
 */
#include "graphics/character/RootTrackReader.h"

#include <cmath>
#include <cstdlib>

float RootTrackReader::readCoordinate(const std::map<std::string, std::string>& attributes, const char* name) {
    auto found = attributes.find(name);
    if (found == attributes.end()) return 0.0f;
    return std::strtof(found->second.c_str(), nullptr);
}

void RootTrackReader::onStartElement(const std::string& name, std::map<std::string, std::string>& attributes) {
    if (name != "at") return;
    float x = readCoordinate(attributes, "x"), y = readCoordinate(attributes, "y"), z = readCoordinate(attributes, "z");
    // The callback cannot report failure, so the flag carries it to finishRead, which then rejects
    // the whole read.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) badSample_ = true;
    currentTrack_.points.push_back(Vector3(x, z, -y));
}

void RootTrackReader::onEndElement(const std::string& name) {
    if (name == "animation") readTracks_[currentTrack_.name] = currentTrack_;
}

void RootTrackReader::beginRead(const std::string& animationName) {
    currentTrack_ = RootTrack();
    currentTrack_.name = animationName;
    readTracks_.clear();
    badSample_ = false;
}

bool RootTrackReader::readRootTrackFile(const std::string& fileName, const std::string& animationName) {
    beginRead(animationName);
    return finishRead(xmlParseFile(fileName));
}

bool RootTrackReader::readRootTrackStream(std::istream& stream, const std::string& streamName,
                                          const std::string& animationName) {
    beginRead(animationName);
    return finishRead(xmlParseStream(stream, streamName.c_str()));
}

bool RootTrackReader::finishRead(bool parsed) {
    bool ok = parsed && !badSample_;
    // A read that closed no animation element stages nothing, so it passes this check and leaves
    // the stored tracks unchanged.
    for (const auto& entry : readTracks_)
        if (entry.second.points.empty()) ok = false;
    if (ok)
        for (auto& entry : readTracks_) rootTracks_[entry.first] = std::move(entry.second);
    readTracks_.clear();
    currentTrack_ = RootTrack();
    return ok;
}

// The pointer refers to the stored track itself; a later successful read of the same animation
// changes the contents behind it.
const RootTrack* RootTrackReader::findRootTrack(const std::string& animationName) const {
    auto found = rootTracks_.find(animationName);
    return found == rootTracks_.end() ? nullptr : &found->second;
}

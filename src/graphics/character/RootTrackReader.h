#pragma once
// Reads root-motion track files: every element named "at" adds one sample from its attributes
// "x", "y" and "z" (decimal numbers, a missing one reads 0), stored as (x, z, -y) to turn the
// file's upright z into the game's upright y; the end of an element named "animation" stores the
// track under its animation name. Other elements and text are ignored.
#include <istream>
#include <map>
#include <string>

#include "core/scene/CXMLParser.h"
#include "graphics/character/RootTrack.h"

class RootTrackReader : public CXMLParser {
public:
    void onStartElement(const std::string& name, std::map<std::string, std::string>& attributes) override;
    void onEndElement(const std::string& name) override;

    // Reads one track file for an animation into the stored tracks. False when the file is
    // missing, is not well-formed, holds a sample that is not a finite number, or stores a track
    // without samples; the stored tracks keep what they held before.
    bool readRootTrackFile(const std::string& fileName, const std::string& animationName);
    bool readRootTrackStream(std::istream& stream, const std::string& streamName, const std::string& animationName);

    // The tracks read so far, by animation name.
    const std::map<std::string, RootTrack>& getRootTracks() const { return rootTracks_; }
    const RootTrack* findRootTrack(const std::string& animationName) const;

    // The one reading of a sample's coordinate: a decimal number, or 0 when missing or unreadable.
    static float readCoordinate(const std::map<std::string, std::string>& attributes, const char* name);

private:
    void beginRead(const std::string& animationName);
    bool finishRead(bool parsed);

    std::map<std::string, RootTrack> rootTracks_;
    std::map<std::string, RootTrack> readTracks_;
    RootTrack currentTrack_;
    bool badSample_ = false;
};

#pragma once
// Kill and death cameras: short sequences of fixed shots placed around the player, read from
// "data/kill_cameras.xml". A camera holds alternative sequences; the one shown is chosen so that
// walls do not block it. Shot offsets are relative to the player's local matrix: a world point is
// (o . row0, o . row1, o . row2) + row3.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math3D.h"

struct KillCameraShot {
    Vector4 eyeOffset;
    Vector4 lookAtOffset;
    // The kill animation's frame at which the next shot follows.
    int frame = 0;
};

struct KillCameraSequence {
    // How often it was chosen from the unobstructed sequences.
    unsigned useCount = 0;
    // The shot shown; never reset, so a sequence goes on where it last stood.
    int currentShot = 0;
    std::vector<KillCameraShot> shots;
};

struct KillCamera {
    std::string name;
    Vector4 shadowTranslation;
    int shadow = 0;
    int air = 0;
    int blend = 0;
    int panic = 0;
    std::vector<std::unique_ptr<KillCameraSequence>> sequences;
};

using KillCameraMap = std::map<std::string, KillCamera*>;

// Every camera read, kill and death cameras by name. Owns them all, also those a later camera
// of the same name replaced in its map.
struct KillCameraSet {
    KillCameraMap killCameras;
    KillCameraMap deathCameras;
    std::vector<std::unique_ptr<KillCamera>> owned;
};

#pragma once
// The door of a level file: the object named "door", the wings of the level's gate character,
// as the file writes it. The level file is the one place its height above the ground is
// written; the character tool reads it from there to stand the gate's wings on the ground.
#include <string>

struct LevelDoor {
    // The character its model names.
    std::string character;
    // The y of its placement: its height above the level's ground, which lies at y 0.
    double height = 0;
    // The lower and upper y of its bounds, in its own frame.
    double boundsBottom = 0;
    double boundsTop = 0;
};

// Reads the level file's door (the first object named "door"); false, with what is wrong in
// `problem`, when the file cannot be read, has no door, or its door lacks a character, a
// placement of twelve numbers or bounds of six.
bool readLevelDoor(const std::string& levelFile, LevelDoor& door, std::string& problem);

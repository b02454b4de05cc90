#pragma once
// What each kind of character is made of: its fixed list of animations (in load order; each name
// is also its file name), the animations among them that carry a root-motion track, and the
// meshes it loads before its own body mesh.
#include <string>
#include <vector>

struct CharacterAnimationList {
    std::vector<std::string> animations;
    std::vector<std::string> rootTracked;
    // Loaded in this order, before the mesh named like the character.
    std::vector<std::string> extraMeshes;
};

// The list of a character name, compared exactly; a name outside the known kinds has one
// animation named like itself, no root tracks and no extra meshes.
CharacterAnimationList characterAnimationList(const std::string& characterName);

// The known character names, in a fixed order (for the data tools and tests).
const std::vector<std::string>& knownCharacterNames();

#pragma once
// The textures the sample levels name, by texture name ("escenario\piedra" is the file
// "data/textures/escenario/piedra.dds"): stone, marble, grass, earth, wood, plaster, roof tiles,
// cobbles, iron, ivy, water, cloth, lantern glass (lit and put out) and its glow, the masks that
// lay paths into the ground, and the skins of the characters the game places itself (guards, crow,
// goddess).
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/DdsImage.h"

struct LevelTexture {
    std::string name;
    std::function<platform::gfx::DdsImage()> paint;
};

const std::vector<LevelTexture>& levelTextures();

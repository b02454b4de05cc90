#pragma once
// What one mesh group of a model is drawn with: the effect technique and the textures bound to
// it. The textures belong to TextureManager; a material only points at them.
#include <string>

namespace platform::gfx {
class Texture;
}

class Material {
public:
    // Technique "tech_basic", every texture none.
    Material() = default;

    std::string technique = "tech_basic";
    // The texture the skinned draws bind as "Diffuse"; whoever sets diffuse sets it too.
    platform::gfx::Texture* currentDiffuse = nullptr;
    platform::gfx::Texture* diffuse = nullptr;
    platform::gfx::Texture* diffuse2 = nullptr;
    platform::gfx::Texture* diffuse3 = nullptr;
    platform::gfx::Texture* mask = nullptr;
    platform::gfx::Texture* lightmap = nullptr;
    platform::gfx::Texture* emissive = nullptr;
    platform::gfx::Texture* normalmap = nullptr;
    platform::gfx::Texture* bumpmap = nullptr;
};

// Bakes the moon's light and shadows of the three levels into the lightmaps their level files
// name ("data/textures/<name>.dds" in the game's run folder). Each level is read with the game's
// own loader, its physics and its moon with it, on a device that draws nothing (no display is
// needed), and each lightmapped surface (the ground, and what a player may stand on over it:
// wall tops, roofs, slabs, steps) is asked, texel by texel, the game's own question of a player
// standing there: is its feet's point lit by the moon? So a surface shows dark exactly where the
// game counts the player on shadow. Deterministic: the same data bakes the same texels.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/LocalFilePath.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/scene/TSceneManager.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/TextureManager.h"
#include "moon_lightmaps/LightmapSlots.h"
#include "moon_lightmaps/MoonlightBake.h"
#include "moon_lightmaps/NullRenderBackend.h"
#include "platform/gfx/Device.h"

namespace fs = std::filesystem;

namespace {

const char* const levels[] = {"cementerio", "aldea", "patio"};

fs::path lightmapFile(const std::string& name) { return fs::path("data/textures") / (localFilePath(name) + ".dds"); }

bool writeLightmap(const std::string& name, const platform::gfx::DdsImage& image) {
    const fs::path path = lightmapFile(name);
    fs::create_directories(path.parent_path());
    const std::vector<unsigned char> bytes = platform::gfx::encodeDds(image);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (file) return true;
    std::fprintf(stderr, "make_moon_lightmaps: cannot write %s\n", path.string().c_str());
    return false;
}

bool bakeLevel(const std::string& level) {
    const std::string file = "data/scenes/" + level + ".xml";
    std::vector<LightmapSlot> slots;
    std::string error;
    if (!readLightmapSlots(file, slots, error)) {
        std::fprintf(stderr, "make_moon_lightmaps: %s\n", error.c_str());
        return false;
    }
    // The level names its lightmaps, so the loader reports those not baked before as missing.
    int unbaked = 0;
    for (const LightmapSlot& slot : slots) unbaked += !fs::exists(lightmapFile(slot.texture));
    if (unbaked)
        std::printf("make_moon_lightmaps: %s: %d lightmaps baked for the first time (reported missing as it loads)\n",
                    file.c_str(), unbaked);
    TSceneManager* loader = TSceneManager::getInstance();
    if (!loader->xmlParseFile(file)) {
        std::fprintf(stderr, "make_moon_lightmaps: %s\n", loader->lastError.c_str());
        return false;
    }
    const MoonlightBakeSettings settings;
    bool ok = true;
    // Each lightmap holds the light of one material's faces.
    std::set<std::string> baked;
    for (const LightmapSlot& slot : slots) {
        if (!baked.insert(slot.texture).second) {
            std::fprintf(stderr, "make_moon_lightmaps: %s: the lightmap %s is named by two materials\n", file.c_str(),
                         slot.texture.c_str());
            ok = false;
            continue;
        }
        platform::gfx::DdsImage image;
        Entity* entity = EntityManager::getInstance().findEntityByName(slot.object);
        if (!bakeMoonlight(entity, slot.material, settings, image, error)) {
            std::fprintf(stderr, "make_moon_lightmaps: %s: the lightmap %s of \"%s\" cannot be baked: %s\n", file.c_str(),
                         slot.texture.c_str(), slot.object.c_str(), entity ? error.c_str() : "no such object");
            ok = false;
            continue;
        }
        ok = writeLightmap(slot.texture, image) && ok;
    }
    World::getInstance()->unloadLevel();
    World::getInstance()->player = nullptr;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) fs::current_path(argv[1]);
    // The levels' sounds are made as the loader makes them, heard by no one.
    setenv("ALSOFT_DRIVERS", "null", 1);
    application.width = 320;
    application.height = 240;
    application.device = platform::gfx::createNullDevice(unsigned(application.width), unsigned(application.height));
    bool ok = true;
    for (const char* level : levels) ok = bakeLevel(level) && ok;
    TextureManager::getInstance().clear();
    MeshCache::getInstance().clear();
    application.device->release();
    application.device = nullptr;
    return ok ? 0 : 1;
}

#pragma once
// The textures of the program by name, loaded from "data/textures/" + name with the first of
// the extensions ".tga", ".png", ".bmp", ".jpg", ".dds" that loads. A name that loads under none
// is remembered as no texture and not tried again. Textures live until the program ends, when
// they are released before the device.
#include <map>
#include <string>

#include "platform/gfx/Resources.h"

class TextureManager {
public:
    static TextureManager& getInstance();
    ~TextureManager();

    platform::gfx::Texture* getTexture(const std::string& name);
    // The same cache, loading at the given size (truncated to whole pixels) with a full mip
    // chain. Sized textures live in the managed pool, so a device reset keeps them where they
    // are and callers' pointers stay good.
    platform::gfx::Texture* getTextureEx(const std::string& name, float width, float height);

    // Releases every texture and forgets every name; at the program's end, before the device.
    void clear();

    // How many loads were tried from disk (for tests of the cache).
    int diskLoads() const { return loads; }

private:
    TextureManager() = default;
    platform::gfx::Texture* load(const std::string& name, bool sized, unsigned width, unsigned height);

    std::map<std::string, platform::gfx::Texture*> textures;
    int loads = 0;
};

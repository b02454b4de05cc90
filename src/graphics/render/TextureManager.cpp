/*
 * Loads textures from disk the first time a name is asked for and answers from a map after that.
 * Both getters look in the map first and fall back on load, storing its result even when it is
 * null, so a failure is not retried. The map holds the reference to each texture, which clear
 * gives back; callers get a plain pointer that is good until then.
 */
#include "graphics/render/TextureManager.h"

#include "core/Application.h"
#include "core/LocalFilePath.h"
#include "platform/gfx/TextureLoading.h"

namespace gfx = platform::gfx;

TextureManager& TextureManager::getInstance() {
    static TextureManager manager;
    return manager;
}

TextureManager::~TextureManager() { clear(); }

void TextureManager::clear() {
    // A texture outlives a device that went first, so it is released either way.
    for (auto& entry : textures)
        if (entry.second) entry.second->release();
    textures.clear();
}

gfx::Texture* TextureManager::getTexture(const std::string& name) {
    auto found = textures.find(name);
    if (found != textures.end()) return found->second;
    return textures[name] = load(name, false, 0, 0);
}

// The name alone is the key, so the size counts only on the first request: asking for 64 x 64
// after 128 x 128 returns the texture loaded at 128 x 128.
gfx::Texture* TextureManager::getTextureEx(const std::string& name, float width, float height) {
    auto found = textures.find(name);
    if (found != textures.end()) return found->second;
    return textures[name] = load(name, true, unsigned(width), unsigned(height));
}

gfx::Texture* TextureManager::load(const std::string& name, bool sized, unsigned width, unsigned height) {
    if (!application.device) return nullptr;
    // Counted once per call, however many extensions are tried, and not at all without a device.
    ++loads;
    static const char* const extensions[] = {".tga", ".png", ".bmp", ".jpg", ".dds"};
    for (const char* extension : extensions) {
        std::string path = localFilePath("data/textures/" + name + extension);
        gfx::Texture* texture = nullptr;
        gfx::Result result =
            sized ? gfx::createTextureFromFileEx(application.device, path.c_str(), width ? width : gfx::UseDefault,
                                                 height ? height : gfx::UseDefault, 0, 0, gfx::FormatUnknown,
                                                 gfx::PoolManaged, gfx::UseDefault, gfx::UseDefault, 0, nullptr,
                                                 nullptr, &texture)
                  : gfx::createTextureFromFile(application.device, path.c_str(), &texture);
        if (gfx::succeeded(result)) return texture;
    }
    return nullptr;
}

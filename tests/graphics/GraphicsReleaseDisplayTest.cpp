// At the end of the game everything made on the device goes before the device: the cached
// textures (plain and screen-sized) and meshes with their buffers, the renderer's sprite and
// the effect.
#include <gtest/gtest.h>

#include "core/Application.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/RendererSystem.h"
#include "graphics/render/TextureManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Sprite.h"
#include "support/GameWindow.h"

namespace gfx = platform::gfx;

TEST(GraphicsRelease, TheGameReleasesWhatItMadeBeforeTheDevice) {
    ASSERT_TRUE(openGameWindow());
    TextureManager& textures = TextureManager::getInstance();
    gfx::Texture* plain = textures.getTexture("hardcoded/noise");
    gfx::Texture* sized = textures.getTextureEx("hardcoded/logo", 320, 240);
    CMesh* mesh = MeshCache::getInstance().getMesh("quadmesh");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(sized, nullptr);
    ASSERT_NE(mesh, nullptr);
    application.loadEffect("data/shaders/shaders.fx");
    ASSERT_NE(application.effect, nullptr);
    ASSERT_NE(RendererSystem::getInstance().sprite, nullptr);

    // The test keeps one reference of its own on each: after the release it holds the last one.
    plain->addRef();
    sized->addRef();
    gfx::VertexBuffer* vertices = mesh->getVertexBuffer();
    gfx::IndexBuffer* indices = mesh->getIndexBuffer();
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    vertices->addRef();
    indices->addRef();

    application.releaseGraphics();
    EXPECT_EQ(application.device, nullptr);
    EXPECT_EQ(application.effect, nullptr);
    EXPECT_EQ(RendererSystem::getInstance().sprite, nullptr);
    EXPECT_EQ(MeshCache::getInstance().find("quadmesh"), nullptr);
    EXPECT_EQ(plain->release(), 0u) << "the texture cache kept the texture";
    EXPECT_EQ(sized->release(), 0u) << "the texture cache kept the screen-sized texture";
    EXPECT_EQ(vertices->release(), 0u) << "the mesh cache kept the mesh";
    EXPECT_EQ(indices->release(), 0u) << "the mesh cache kept the mesh";

}

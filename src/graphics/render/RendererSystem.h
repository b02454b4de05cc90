#pragma once
// The renderer. For now it holds the one sprite through which every 2D image of the game is
// drawn, and the three sprite operations; the frame, its render targets and passes join it here.
#include "platform/gfx/Sprite.h"
#include "platform/math/Math3D.h"

class RendererSystem {
public:
    static RendererSystem& getInstance();
    // The renderer when it has been made, without making it.
    static RendererSystem* existing();
    ~RendererSystem();
    RendererSystem(const RendererSystem&) = delete;
    RendererSystem& operator=(const RendererSystem&) = delete;

    // The overlay image: additive-free alpha blending through the sprite with the caller's
    // transform; leaves destination blend INVSRCALPHA and Z writes on.
    void drawSprite(platform::gfx::Texture* texture, const Matrix* transform, platform::gfx::Color colour);
    // The image scaled about the origin, then moved by translation.
    void drawSpriteScaled(Vector2 rotationCentre, Vector2 translation, platform::gfx::Texture* texture,
                          Vector2 scaling, platform::gfx::Color colour);
    // The image with its centre at position, under the transform the sprite kept from the last
    // of the two operations above.
    void drawSpriteAt(Vector3 centre, Vector3 position, platform::gfx::Texture* texture, platform::gfx::Color colour);

    // Around a device reset.
    void onLostDevice();
    void onResetDevice();
    // Releases what the renderer made on the device, before the device goes.
    void releaseDeviceObjects();

    platform::gfx::Sprite* sprite = nullptr;

private:
    RendererSystem();
};

// The renderer's sprite helpers: every 2D image of the game states and overlays goes through them.
#include "core/Application.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Device.h"

namespace gfx = platform::gfx;

// A null transform leaves the sprite's last one in force, so the image lands where that one puts
// it.
void RendererSystem::drawSprite(gfx::Texture* texture, const Matrix* transform, gfx::Color colour) {
    gfx::Device* device = application.device;
    if (!device || !sprite) return;
    device->setRenderState(gfx::RsDestBlend, gfx::BlendOne);
    device->setRenderState(gfx::RsZWriteEnable, 0);
    sprite->begin(gfx::SpriteAlphaBlend);
    if (transform) sprite->setTransform(transform);
    sprite->draw(texture, nullptr, nullptr, nullptr, colour);
    sprite->end();
    device->setRenderState(gfx::RsDestBlend, gfx::BlendInvSrcAlpha);
    device->setRenderState(gfx::RsZWriteEnable, 1);
}

// Scaling is about the origin and the rotation is 0, so rotationCentre does not affect the result.
// A 100 x 50 texture scaled by 2 and moved by (10, 20) covers x 10 to 210 and y 20 to 120.
void RendererSystem::drawSpriteScaled(Vector2 rotationCentre, Vector2 translation, gfx::Texture* texture,
                                      Vector2 scaling, gfx::Color colour) {
    if (!sprite) return;
    sprite->begin(gfx::SpriteAlphaBlend);
    Matrix transform;
    matrixTransformation2D(&transform, nullptr, 0.0f, &scaling, &rotationCentre, 0.0f, &translation);
    sprite->setTransform(&transform);
    sprite->draw(texture, nullptr, nullptr, nullptr, colour);
    sprite->end();
}

// Position passes through the kept transform: after a scale of 2 and a move of (10, 20), position
// (5, 5) lands at (20, 30).
void RendererSystem::drawSpriteAt(Vector3 centre, Vector3 position, gfx::Texture* texture, gfx::Color colour) {
    if (!sprite) return;
    sprite->begin(gfx::SpriteAlphaBlend);
    sprite->draw(texture, nullptr, &centre, &position, colour);
    sprite->end();
}

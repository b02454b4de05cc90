#pragma once
// The sprite: images drawn in screen pixels, at their level-0 size, through a 2D transform,
// modulated by a colour whose alpha fades them.
#include "platform/gfx/QuadBatch.h"
#include "platform/math/Math3D.h"

namespace platform::gfx {

enum SpriteFlag : unsigned { SpriteDoNotSaveState = 0x1, SpriteAlphaBlend = 0x10 };

class Sprite {
public:
    Result begin(unsigned flags);
    Result setTransform(const Matrix* transform);
    Result getTransform(Matrix* transform) const;
    // The texture's level-0 rectangle (or `source`), its `centre` at `position`, then the
    // transform. A null texture draws nothing.
    Result draw(Texture* texture, const Rect* source, const Vector3* centre, const Vector3* position, Color colour);
    Result flush();
    Result end();
    Result onLostDevice();
    Result onResetDevice();
    unsigned long release();

private:
    friend Result createSprite(Device* device, Sprite** sprite);
    explicit Sprite(Device* device);
    ~Sprite() = default;

    QuadBatch batch_;
    Matrix transform_;
};

Result createSprite(Device* device, Sprite** sprite);

}  // namespace platform::gfx

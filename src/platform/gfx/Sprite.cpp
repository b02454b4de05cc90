/*
 * Turns each image into one textured quad, transformed here on the CPU, and passes it to a
 * QuadBatch. Drawing is accepted only between begin and end, and a second begin before end fails.
 * The transform starts as identity and outlasts end, so a caller that changes it must set it back.
 */
#include "platform/gfx/Sprite.h"

namespace platform::gfx {

Sprite::Sprite(Device* device) : batch_(device) { matrixIdentity(&transform_); }

Result createSprite(Device* device, Sprite** sprite) {
    if (!device || !sprite) return ErrorInvalidCall;
    *sprite = new Sprite(device);
    return Ok;
}

unsigned long Sprite::release() {
    delete this;
    return 0;
}

Result Sprite::begin(unsigned flags) {
    if (batch_.active()) return ErrorInvalidCall;
    // The save flag is inverted: flags of 0x10 blend and save state, 0x11 blend without saving.
    batch_.begin((flags & SpriteAlphaBlend) != 0, !(flags & SpriteDoNotSaveState));
    return Ok;
}

Result Sprite::setTransform(const Matrix* transform) {
    if (!transform) return ErrorInvalidCall;
    // Quads already added were transformed with the old matrix; the new one affects later draws.
    batch_.flush();
    transform_ = *transform;
    return Ok;
}

Result Sprite::getTransform(Matrix* transform) const {
    if (!transform) return ErrorInvalidCall;
    *transform = transform_;
    return Ok;
}

Result Sprite::draw(Texture* texture, const Rect* source, const Vector3* centre, const Vector3* position, Color colour) {
    if (!batch_.active()) return ErrorInvalidCall;
    if (!texture) return Ok;
    SurfaceDesc desc;
    texture->getLevelDesc(0, &desc);
    Rect r = source ? *source : Rect{0, 0, int(desc.width), int(desc.height)};
    float w = float(r.right - r.left), h = float(r.bottom - r.top);
    Vector3 offset(position ? position->x : 0.0f, position ? position->y : 0.0f, position ? position->z : 0.0f);
    // The centre is subtracted before the transform, so a rotation or scale acts about the origin
    // of the drawing space, not about the image's centre.
    if (centre) offset = Vector3(offset.x - centre->x, offset.y - centre->y, offset.z - centre->z);
    const float local[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    float corners[4][3];
    for (int i = 0; i < 4; ++i) {
        Vector3 p(local[i][0] + offset.x, local[i][1] + offset.y, offset.z), out;
        vec3TransformCoord(&out, &p, &transform_);
        corners[i][0] = out.x;
        corners[i][1] = out.y;
        corners[i][2] = out.z;
    }
    // Texture coordinates are fractions of level 0: in a 64 by 32 texture, a source from (16, 0)
    // to (32, 16) gives u 0.25 to 0.5 and v 0 to 0.5.
    batch_.add(texture, corners, float(r.left) / float(desc.width), float(r.top) / float(desc.height),
               float(r.right) / float(desc.width), float(r.bottom) / float(desc.height), colour);
    return Ok;
}

Result Sprite::flush() {
    batch_.flush();
    return Ok;
}

Result Sprite::end() {
    if (!batch_.active()) return ErrorInvalidCall;
    batch_.end();
    return Ok;
}

Result Sprite::onLostDevice() { return Ok; }

Result Sprite::onResetDevice() { return Ok; }

}  // namespace platform::gfx

#pragma once
// A batch of small textured quads drawn straight through OpenGL with the same state, texture and
// parameter changes per draw as the game's passes make through the layer: the yardstick that the
// layer's own cost is measured against in the draw benchmark.
namespace platform::gfx {

class Device;
struct PlainGlObjects;

class PlainGlBatch {
public:
    // Draws on the device's context and current render target.
    PlainGlBatch(Device* device, unsigned textureCount);
    ~PlainGlBatch();
    PlainGlBatch(const PlainGlBatch&) = delete;
    PlainGlBatch& operator=(const PlainGlBatch&) = delete;

    // `draws` quads of 8 x 8 pixels; each changes texture, blending, depth test, tint and place.
    void draw(unsigned draws);

private:
    Device* device_;
    PlainGlObjects* gl_;
};

}  // namespace platform::gfx

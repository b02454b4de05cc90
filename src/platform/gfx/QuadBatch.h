#pragma once
// Screen-space textured quads, collected and drawn in batches with the device's own stages;
// the common ground of the sprite and the font. Corners are pixel edges: a quad from (0, 0) to
// (w, h) with texture coordinates 0..1 lays a w x h texture onto the screen texel for pixel.
#include <vector>

#include "platform/gfx/Device.h"

namespace platform::gfx {

class QuadBatch {
public:
    explicit QuadBatch(Device* device) : device_(device) {}
    ~QuadBatch();

    // Saves the states the batch changes (unless told not to) and sets alpha blending when asked.
    void begin(bool alphaBlend, bool saveState);
    // Corners in order top-left, top-right, bottom-right, bottom-left, each (x, y, z).
    void add(BaseTexture* texture, const float corners[4][3], float u0, float v0, float u1, float v1, Color colour);
    void flush();
    void end();
    bool active() const { return active_; }

private:
    struct Vertex {
        float x, y, z, rhw;
        Color colour;
        float u, v;
    };

    Device* device_;
    bool active_ = false;
    bool saved_ = false;
    BaseTexture* texture_ = nullptr;
    std::vector<Vertex> vertices_;
    std::vector<std::pair<int, unsigned>> savedStates_;
    unsigned savedSampler_[samplerStateCount] = {};
    BaseTexture* savedTexture_ = nullptr;
    unsigned savedFvf_ = 0;
    VertexDeclaration* savedDeclaration_ = nullptr;
};

}  // namespace platform::gfx

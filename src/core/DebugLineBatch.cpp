#include "core/DebugLineBatch.h"

#include <cstring>

#include "core/Application.h"
#include "platform/gfx/Device.h"

namespace gfx = platform::gfx;

namespace {

constexpr unsigned lineFvf = gfx::FvfXyz | gfx::FvfDiffuse;
// Room for 2048 lines to begin with; a frame with more doubles it until they fit.
constexpr size_t firstBufferBytes = 64 * 1024;

}  // namespace

DebugLineBatch::~DebugLineBatch() { releaseBuffer(); }

void DebugLineBatch::add(const Vector3& from, const Vector3& to, uint32_t colour) {
    vertices_.push_back({from.x, from.y, from.z, colour});
    vertices_.push_back({to.x, to.y, to.z, colour});
}

void DebugLineBatch::releaseBuffer() {
    if (buffer_) buffer_->release();
    buffer_ = nullptr;
}

gfx::VertexBuffer* DebugLineBatch::bufferFor(size_t bytes) {
    gfx::Device* device = application.device;
    // A buffer of an ended device (its own device gone, or another in its place) is let go.
    if (buffer_ && buffer_->getDevice() != device) releaseBuffer();
    if (buffer_ && buffer_->length() >= bytes) return buffer_;
    size_t length = buffer_ ? size_t(buffer_->length()) * 2 : firstBufferBytes;
    while (length < bytes) length *= 2;
    releaseBuffer();
    // Managed, so that a device reset has nothing of it to release.
    device->createVertexBuffer(unsigned(length), gfx::UsageWriteOnly, lineFvf, gfx::PoolManaged, &buffer_, nullptr);
    return buffer_;
}

void DebugLineBatch::flush() {
    gfx::Device* device = application.device;
    const size_t count = vertices_.size();
    if (!device || count == 0) {
        vertices_.clear();
        return;
    }
    const size_t bytes = count * sizeof(Vertex);
    gfx::VertexBuffer* buffer = bufferFor(bytes);
    void* data = nullptr;
    device->setFVF(lineFvf);
    if (buffer && gfx::succeeded(buffer->lock(0, unsigned(bytes), &data, 0))) {
        std::memcpy(data, vertices_.data(), bytes);
        buffer->unlock();
        device->setStreamSource(0, buffer, 0, sizeof(Vertex));
        device->drawPrimitive(gfx::PtLineList, 0, unsigned(count / 2));
        // As a draw from memory leaves it, so no later draw finds this buffer on stream 0.
        device->setStreamSource(0, nullptr, 0, 0);
    } else {
        device->drawPrimitiveUP(gfx::PtLineList, unsigned(count / 2), vertices_.data(), sizeof(Vertex));
    }
    vertices_.clear();
}

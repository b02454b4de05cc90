// Device resources. Lockable resources keep their bytes in memory; an unlock sends them to the
// device's backend. A resource orphaned by its device's end touches no graphics object again:
// another device may have reused the names it held.
#include <cstring>

#include "platform/gfx/Device.h"
#include "platform/gfx/RenderBackend.h"
#include "platform/gfx/Resources.h"

namespace platform::gfx {

// Compressed, depth, index and unknown formats give 0. A texture of such a format then gets empty
// level storage, which lockBytes() refuses to lock.
unsigned formatBytesPerPixel(int format) {
    switch (format) {
    case FormatA8R8G8B8: case FormatX8R8G8B8: case FormatR32F: return 4;
    case FormatA8: case FormatL8: return 1;
    case FormatA32B32G32R32F: return 16;
    default: return 0;
    }
}

namespace {

// Counts halvings of the longer side down to 1: 256 x 64 takes eight, so it has 9 levels. A size
// of 0 still gives 1 level.
unsigned fullChain(unsigned width, unsigned height) {
    unsigned levels = 1;
    for (unsigned size = width > height ? width : height; size > 1; size >>= 1) ++levels;
    return levels;
}

// Each side halves on its own and stops at 1: level 7 of a 256 x 64 texture is 2 x 1.
unsigned levelSize(unsigned size, unsigned level) { return size >> level ? size >> level : 1; }

// Points a lock at a rectangle of a level's bytes.
Result lockBytes(std::vector<unsigned char>& bytes, unsigned width, unsigned height, int format,
                 LockedRect* locked, const Rect* rect) {
    if (!locked || bytes.empty()) return ErrorInvalidCall;
    unsigned bpp = formatBytesPerPixel(format);
    // The pitch is that of the whole level even when a smaller rectangle is locked, because the
    // caller steps through the level's own rows.
    locked->pitch = static_cast<int>(width * bpp);
    size_t offset = 0;
    if (rect) {
        // The rectangle must lie inside the level and hold at least one pixel; right and bottom
        // are exclusive.
        if (rect->left < 0 || rect->top < 0 || rect->right > int(width) || rect->bottom > int(height) ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return ErrorInvalidCall;
        // At 4 bytes a pixel and 64 pixels a row the pitch is 256, so left 8, top 2 starts at 2 *
        // 256 + 8 * 4 = 544.
        offset = size_t(rect->top) * locked->pitch + size_t(rect->left) * bpp;
    }
    locked->bits = bytes.data() + offset;
    return Ok;
}

}  // namespace

// A request for 0 levels means the full chain, and one for too many is cut to it: 256 x 64 gives 9
// for both 0 and 20, but 3 for 3.
unsigned mipChainLength(unsigned width, unsigned height, unsigned levels) {
    unsigned full = fullChain(width, height);
    return levels == 0 || levels > full ? full : levels;
}

// Resource -------------------------------------------------------------------------------------

Resource::Resource(Device* device, int pool) : device_(device), pool_(pool) {}

Resource::~Resource() = default;

unsigned long Resource::addRef() { return ++references_; }

// Checked before each backend call in these classes, as a resource can outlive its device or hold
// a device that no longer works.
bool Resource::deviceUsable() const { return device_ && device_->usable(); }

// The last release tells the device while the object is still whole, then deletes it. The count is
// kept in a local because the member is gone by the time it is returned.
unsigned long Resource::release() {
    unsigned long left = --references_;
    if (left == 0) {
        if (device_) device_->resourceDestroyed(this);
        delete this;
    }
    return left;
}

BaseTexture::BaseTexture(Device* device, int pool, unsigned levels, int format, unsigned usage, unsigned handle)
    : Resource(device, pool), levels_(levels), format_(format), usage_(usage), handle_(handle) {}

// Without a usable device the handle is simply dropped, since the name may no longer belong to
// this texture.
BaseTexture::~BaseTexture() {
    if (deviceUsable()) device_->backend()->destroyTexture(handle_);
}

// Texture --------------------------------------------------------------------------------------

Texture::Texture(Device* device, unsigned width, unsigned height, unsigned levels, unsigned usage,
                 int format, int pool, unsigned handle)
    : BaseTexture(device, pool, levels, format, usage, handle), width_(width), height_(height) {
    // Render targets are drawn by the graphics API and keep no copy in memory. Their data_ stays
    // empty, which is what makes lockRect() and unlockRect() refuse them.
    if (!(usage & UsageRenderTarget))
        for (unsigned level = 0; level < levels_; ++level)
            data_.emplace_back(size_t(levelSize(width, level)) * levelSize(height, level) * formatBytesPerPixel(format), 0);
    surfaces_.assign(levels_, nullptr);
}

Texture::~Texture() {
    // Deleted directly, because a surface's release() would only count down on this texture. Slots
    // never asked for are null, which delete accepts.
    for (Surface* surface : surfaces_) delete surface;
}

// Each surface holds its own device pointer, so the news has to be passed on to those already
// made.
void Texture::orphan() {
    Resource::orphan();
    for (Surface* surface : surfaces_)
        if (surface) surface->orphan();
}

Result Texture::getLevelDesc(unsigned level, SurfaceDesc* desc) const {
    if (level >= levels_ || !desc) return ErrorInvalidCall;
    *desc = SurfaceDesc{format_, RtypeSurface, usage_, pool_, 0, 0, levelSize(width_, level),
                        levelSize(height_, level)};
    return Ok;
}

// Surfaces are made on first request and kept, so asking again for a level returns the same
// pointer. The texture owns them, and the caller owes one release() for each successful call.
Result Texture::getSurfaceLevel(unsigned level, Surface** surface) {
    if (level >= levels_ || !surface) return ErrorInvalidCall;
    if (!surfaces_[level])
        surfaces_[level] = new Surface(device_, Surface::Kind::TextureLevel, this, level, 0,
                                       levelSize(width_, level), levelSize(height_, level), format_, usage_, pool_);
    // Counted on the texture, since the surface forwards its own release() there.
    addRef();
    *surface = surfaces_[level];
    return Ok;
}

// The caller writes straight into the memory copy; the graphics API sees nothing until
// unlockRect(). The flags are ignored.
Result Texture::lockRect(unsigned level, LockedRect* locked, const Rect* rect, unsigned) {
    if (level >= levels_ || data_.empty()) return ErrorInvalidCall;
    return lockBytes(data_[level], levelSize(width_, level), levelSize(height_, level), format_, locked, rect);
}

Result Texture::unlockRect(unsigned level) {
    if (level >= levels_ || data_.empty()) return ErrorInvalidCall;
    // The written bytes stay in data_ even when they cannot be sent.
    if (!deviceUsable()) return ErrorDeviceLost;
    unsigned w = levelSize(width_, level), h = levelSize(height_, level);
    // The locked rectangle is not remembered, so the whole level is sent even after a small or
    // read-only lock.
    return device_->backend()->uploadTexture(handle_, TextureKind::Flat, 0, level, format_, 0, 0, w, h, w,
                                             data_[level].data());
}

// Cube texture ---------------------------------------------------------------------------------

CubeTexture::CubeTexture(Device* device, unsigned edge, unsigned levels, unsigned usage, int format, int pool,
                         unsigned handle)
    : BaseTexture(device, pool, levels, format, usage, handle), edge_(edge) {
    // Faces form the outer loop, so a level is found at face * levels_ + level: with 4 levels,
    // face 2, level 1 is entry 9. surfaces_ uses the same order, and the lookups below depend on
    // it.
    if (!(usage & UsageRenderTarget))
        for (int face = 0; face < 6; ++face)
            for (unsigned level = 0; level < levels_; ++level) {
                unsigned size = levelSize(edge, level);
                data_.emplace_back(size_t(size) * size * formatBytesPerPixel(format), 0);
            }
    surfaces_.assign(size_t(levels_) * 6, nullptr);
}

CubeTexture::~CubeTexture() {
    for (Surface* surface : surfaces_) delete surface;
}

// As with a flat texture, the surfaces already made hold their own device pointers and must be
// told too.
void CubeTexture::orphan() {
    Resource::orphan();
    for (Surface* surface : surfaces_)
        if (surface) surface->orphan();
}

Result CubeTexture::getLevelDesc(unsigned level, SurfaceDesc* desc) const {
    if (level >= levels_ || !desc) return ErrorInvalidCall;
    unsigned size = levelSize(edge_, level);
    *desc = SurfaceDesc{format_, RtypeSurface, usage_, pool_, 0, 0, size, size};
    return Ok;
}

Result CubeTexture::getCubeMapSurface(int face, unsigned level, Surface** surface) {
    if (face < 0 || face > 5 || level >= levels_ || !surface) return ErrorInvalidCall;
    // Taken by reference so that a new surface lands in the table and is found again by the next
    // call.
    Surface*& slot = surfaces_[size_t(face) * levels_ + level];
    unsigned size = levelSize(edge_, level);
    if (!slot) slot = new Surface(device_, Surface::Kind::CubeFace, this, level, face, size, size, format_, usage_, pool_);
    // The reference is counted on the cube, which owns all its face surfaces.
    addRef();
    *surface = slot;
    return Ok;
}

Result CubeTexture::lockRect(int face, unsigned level, LockedRect* locked, const Rect* rect, unsigned) {
    if (face < 0 || face > 5 || level >= levels_ || data_.empty()) return ErrorInvalidCall;
    unsigned size = levelSize(edge_, level);
    return lockBytes(data_[size_t(face) * levels_ + level], size, size, format_, locked, rect);
}

Result CubeTexture::unlockRect(int face, unsigned level) {
    if (face < 0 || face > 5 || level >= levels_ || data_.empty()) return ErrorInvalidCall;
    if (!deviceUsable()) return ErrorDeviceLost;
    unsigned size = levelSize(edge_, level);
    // Sends this one face and level whole; the other faces keep what they had.
    return device_->backend()->uploadTexture(handle_, TextureKind::Cube, face, level, format_, 0, 0, size, size, size,
                                             data_[size_t(face) * levels_ + level].data());
}

// Surface --------------------------------------------------------------------------------------

Surface::Surface(Device* device, Kind kind, BaseTexture* container, unsigned level, int face,
                 unsigned width, unsigned height, int format, unsigned usage, int pool)
    : Resource(device, pool), kind_(kind), container_(container), level_(level), face_(face),
      width_(width), height_(height), format_(format), usage_(usage) {
    // Other kinds keep no bytes here: a texture's surface uses the texture's storage, and a back
    // buffer has none to lock.
    if (kind == Kind::OffscreenPlain) data_.assign(size_t(width) * height * formatBytesPerPixel(format), 0);
}

Surface::~Surface() = default;

// A surface that is part of a texture has no life of its own: holding it holds the whole texture.
unsigned long Surface::addRef() { return container_ ? container_->addRef() : Resource::addRef(); }

// Releasing the last reference through a surface deletes the texture and this surface with it, so
// neither may be used afterwards.
unsigned long Surface::release() { return container_ ? container_->release() : Resource::release(); }

Result Surface::getDesc(SurfaceDesc* desc) const {
    if (!desc) return ErrorInvalidCall;
    *desc = SurfaceDesc{format_, RtypeSurface, usage_, pool_, 0, 0, width_, height_};
    return Ok;
}

Result Surface::lockRect(LockedRect* locked, const Rect* rect, unsigned flags) {
    // The kind says which class the container really is, so the cast relies on the two having been
    // set together at construction.
    if (kind_ == Kind::TextureLevel) return static_cast<Texture*>(container_)->lockRect(level_, locked, rect, flags);
    if (kind_ == Kind::CubeFace) return static_cast<CubeTexture*>(container_)->lockRect(face_, level_, locked, rect, flags);
    if (kind_ != Kind::OffscreenPlain) return ErrorInvalidCall;
    return lockBytes(data_, width_, height_, format_, locked, rect);
}

Result Surface::unlockRect() {
    if (kind_ == Kind::TextureLevel) return static_cast<Texture*>(container_)->unlockRect(level_);
    if (kind_ == Kind::CubeFace) return static_cast<CubeTexture*>(container_)->unlockRect(face_, level_);
    // A plain surface lives in memory alone, so there is nothing to send.
    return kind_ == Kind::OffscreenPlain ? Ok : ErrorInvalidCall;
}

// Buffers --------------------------------------------------------------------------------------

void LockedRange::add(unsigned offset, unsigned size) {
    // A range of no bytes must not stretch the span to its offset.
    if (size == 0) return;
    if (empty()) {
        begin = offset;
        end = offset + size;
    } else {
        // Keeps one span around all the locks: 0 to 16 and then 64 to 80 becomes 0 to 80. The gap
        // is sent as well, with the bytes already held in memory.
        begin = offset < begin ? offset : begin;
        end = offset + size > end ? offset + size : end;
    }
}

VertexBuffer::VertexBuffer(Device* device, unsigned length, unsigned usage, unsigned fvf, int pool, unsigned handle)
    : Resource(device, pool), data_(length, 0), usage_(usage), fvf_(fvf), handle_(handle) {}

VertexBuffer::~VertexBuffer() {
    if (deviceUsable()) device_->backend()->destroyBuffer(handle_);
}

// Size 0 means everything from the offset on: in a 1000-byte buffer, offset 200 marks bytes 200 to
// 1000 as written. The pointer leads into the memory copy, and the lock only notes what unlock()
// has to send.
Result VertexBuffer::lock(unsigned offset, unsigned size, void** data, unsigned flags) {
    if (!data || offset > data_.size() || (size && offset + size > data_.size())) return ErrorInvalidCall;
    // A read-only lock adds nothing, so an unlock after it causes no upload.
    if (!(flags & LockReadOnly)) written_.add(offset, size ? size : unsigned(data_.size()) - offset);
    *data = data_.data() + offset;
    return Ok;
}

Result VertexBuffer::unlock() {
    // Taken and cleared before anything can return, so the next lock starts with an empty range
    // whatever happens to this one. Several locks before one unlock are sent together.
    const LockedRange range = written_;
    written_ = LockedRange();
    // With nothing written the call succeeds even if the device is unusable.
    if (range.empty()) return Ok;
    if (!deviceUsable()) return ErrorDeviceLost;
    return device_->backend()->updateBuffer(handle_, range.begin, range.end - range.begin, data_.data() + range.begin);
}

IndexBuffer::IndexBuffer(Device* device, unsigned length, unsigned usage, int format, int pool, unsigned handle)
    : Resource(device, pool), data_(length, 0), usage_(usage), format_(format), handle_(handle) {}

// The buffer's name is given back only to a device that still works.
IndexBuffer::~IndexBuffer() {
    if (deviceUsable()) device_->backend()->destroyBuffer(handle_);
}

// Offsets and sizes are in bytes, not indices, and the range is tracked just as in a vertex
// buffer.
Result IndexBuffer::lock(unsigned offset, unsigned size, void** data, unsigned flags) {
    if (!data || offset > data_.size() || (size && offset + size > data_.size())) return ErrorInvalidCall;
    if (!(flags & LockReadOnly)) written_.add(offset, size ? size : unsigned(data_.size()) - offset);
    *data = data_.data() + offset;
    return Ok;
}

// Sends the one span that covers all writes since the last unlock, and clears it first.
Result IndexBuffer::unlock() {
    const LockedRange range = written_;
    written_ = LockedRange();
    if (range.empty()) return Ok;
    if (!deviceUsable()) return ErrorDeviceLost;
    return device_->backend()->updateBuffer(handle_, range.begin, range.end - range.begin, data_.data() + range.begin);
}

// Declarations ---------------------------------------------------------------------------------

VertexDeclaration::VertexDeclaration(Device* device, const VertexElement* elements)
    : Resource(device, PoolManaged) {
    // The array must end with an element whose stream is 0xFF, as nothing else stops the loop.
    // That end marker is not copied.
    for (const VertexElement* e = elements; e->stream != 0xFF; ++e) {
        elements_.push_back(*e);
        // One such element marks the entire declaration as holding positions already in screen
        // space.
        if (e->usage == DeclUsagePositionT) pretransformed_ = true;
    }
}

// The fields of such a vertex have a fixed order, so the order of the calls below sets the
// offsets. FvfXyzRhw | FvfDiffuse | FvfTex1 gives a position at 0, a colour at 16 and a texture
// coordinate at 20. The list carries no end marker, so it cannot be passed to VertexDeclaration as
// it stands.
std::vector<VertexElement> declarationFromFvf(unsigned fvf) {
    std::vector<VertexElement> out;
    uint16_t offset = 0;
    auto add = [&](uint8_t type, uint8_t usage, uint8_t index, uint16_t size) {
        out.push_back(VertexElement{0, offset, type, DeclMethodDefault, usage, index});
        offset = uint16_t(offset + size);
    };
    switch (fvf & FvfPositionMask) {
    case FvfXyz: add(DeclFloat3, DeclUsagePosition, 0, 12); break;
    case FvfXyzRhw: add(DeclFloat4, DeclUsagePositionT, 0, 16); break;
    // Any other position kind adds no position element, and the remaining fields then start at
    // offset 0.
    default: break;
    }
    if (fvf & FvfNormal) add(DeclFloat3, DeclUsageNormal, 0, 12);
    if (fvf & FvfPSize) add(DeclFloat1, DeclUsagePSize, 0, 4);
    if (fvf & FvfDiffuse) add(DeclColor, DeclUsageColor, 0, 4);
    // The second colour shares the usage of the first and differs by its index of 1.
    if (fvf & FvfSpecular) add(DeclColor, DeclUsageColor, 1, 4);
    unsigned sets = (fvf & FvfTexCountMask) >> FvfTexCountShift;
    for (unsigned set = 0; set < sets; ++set) {
        // Each set has two bits from bit 16 up. Set 1 reads bits 18 and 19, where
        // fvfTexCoordSize4(1) puts a 2, meaning four floats or 16 bytes.
        unsigned sizeBits = (fvf >> (16 + set * 2)) & 3;
        static const uint8_t types[4] = {DeclFloat2, DeclFloat3, DeclFloat4, DeclFloat1};
        static const uint16_t sizes[4] = {8, 12, 16, 4};
        add(types[sizeBits], DeclUsageTexCoord, uint8_t(set), sizes[sizeBits]);
    }
    return out;
}

unsigned fvfVertexSize(unsigned fvf) {
    unsigned size = 0;
    // Indexed by the element's type number, so the sizes must stay in the order of those types; a
    // type past the table adds nothing. The example of 16, 4 and 8 bytes comes to 28.
    static const unsigned elementSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4};
    for (const VertexElement& e : declarationFromFvf(fvf)) size += e.type <= DeclUByte4N ? elementSizes[e.type] : 0;
    return size;
}

}  // namespace platform::gfx

#pragma once
// Device resources: textures, cube textures, surfaces, vertex and index buffers and vertex
// declarations. Each is reference counted: creation gives one reference, release() drops one.
// Lockable resources keep their bytes in memory as well, so they can be read back and restored.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/Result.h"
#include "platform/gfx/Types.h"

namespace platform::gfx {

class Device;
class Surface;

class Resource {
public:
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    virtual unsigned long addRef();
    virtual unsigned long release();
    Device* getDevice() const { return device_; }
    int pool() const { return pool_; }

protected:
    friend class Device;
    Resource(Device* device, int pool);
    virtual ~Resource();
    // The device is gone: the resource lives on without it (its graphics objects went with the
    // device's context) and touches nothing of it again.
    virtual void orphan() { device_ = nullptr; }
    // Whether the device can take calls for this resource now.
    bool deviceUsable() const;

    Device* device_;
    int pool_;
    unsigned long references_ = 1;
    bool deviceOwned_ = false;  // the back buffer and the depth buffer, counted in no pool
};

class BaseTexture : public Resource {
public:
    unsigned getLevelCount() const { return levels_; }
    int format() const { return format_; }
    unsigned usage() const { return usage_; }
    virtual bool isCube() const = 0;
    // The backend's name of the texture object.
    unsigned handle() const { return handle_; }

protected:
    BaseTexture(Device* device, int pool, unsigned levels, int format, unsigned usage, unsigned handle);
    ~BaseTexture() override;

    unsigned levels_;
    int format_;
    unsigned usage_;
    unsigned handle_ = 0;
};

class Texture : public BaseTexture {
public:
    Result getLevelDesc(unsigned level, SurfaceDesc* desc) const;
    // The surface of one level; holds a reference on the texture until released.
    Result getSurfaceLevel(unsigned level, Surface** surface);
    Result lockRect(unsigned level, LockedRect* locked, const Rect* rect, unsigned flags);
    Result unlockRect(unsigned level);
    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    bool isCube() const override { return false; }

private:
    friend class Device;
    void orphan() override;
    Texture(Device* device, unsigned width, unsigned height, unsigned levels, unsigned usage,
            int format, int pool, unsigned handle);
    ~Texture() override;

    unsigned width_, height_;
    std::vector<std::vector<unsigned char>> data_;  // per level; empty for render targets
    std::vector<Surface*> surfaces_;
    friend class Surface;
};

class CubeTexture : public BaseTexture {
public:
    Result getLevelDesc(unsigned level, SurfaceDesc* desc) const;
    Result getCubeMapSurface(int face, unsigned level, Surface** surface);
    Result lockRect(int face, unsigned level, LockedRect* locked, const Rect* rect, unsigned flags);
    Result unlockRect(int face, unsigned level);
    unsigned edge() const { return edge_; }
    bool isCube() const override { return true; }

private:
    friend class Device;
    void orphan() override;
    CubeTexture(Device* device, unsigned edge, unsigned levels, unsigned usage, int format, int pool,
                unsigned handle);
    ~CubeTexture() override;

    unsigned edge_;
    std::vector<std::vector<unsigned char>> data_;  // face-major: face * levels + level
    std::vector<Surface*> surfaces_;
    friend class Surface;
};

class Surface : public Resource {
public:
    // A surface of a texture shares its texture's references.
    unsigned long addRef() override;
    unsigned long release() override;
    Result getDesc(SurfaceDesc* desc) const;
    Result lockRect(LockedRect* locked, const Rect* rect, unsigned flags);
    Result unlockRect();

    enum class Kind { TextureLevel, CubeFace, BackBuffer, DepthStencil, OffscreenPlain };
    Kind kind() const { return kind_; }
    BaseTexture* container() const { return container_; }
    unsigned level() const { return level_; }
    int face() const { return face_; }
    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    int format() const { return format_; }
    unsigned usage() const { return usage_; }
    // Texel bytes of an off-screen plain surface, rows top first.
    unsigned char* bytes() { return data_.data(); }
    const unsigned char* bytes() const { return data_.data(); }
private:
    friend class Device;
    friend class Texture;
    friend class CubeTexture;
    Surface(Device* device, Kind kind, BaseTexture* container, unsigned level, int face,
            unsigned width, unsigned height, int format, unsigned usage, int pool);
    ~Surface() override;

    Kind kind_;
    BaseTexture* container_;
    unsigned level_;
    int face_;
    unsigned width_, height_;
    int format_;
    unsigned usage_;
    std::vector<unsigned char> data_;
};

// The bytes of a buffer written under locks since its last unlock (every lock taken meanwhile).
struct LockedRange {
    unsigned begin = 0, end = 0;
    bool empty() const { return end == begin; }
    void add(unsigned offset, unsigned size);
};

class VertexBuffer : public Resource {
public:
    // A size of 0 locks from the offset to the end. The unlock sends the locked bytes (none after
    // a read-only lock) into the buffer's storage; the rest of the buffer keeps what it had.
    Result lock(unsigned offset, unsigned size, void** data, unsigned flags);
    Result unlock();
    unsigned length() const { return static_cast<unsigned>(data_.size()); }
    unsigned fvf() const { return fvf_; }
    const unsigned char* bytes() const { return data_.data(); }
    unsigned handle() const { return handle_; }

private:
    friend class Device;
    VertexBuffer(Device* device, unsigned length, unsigned usage, unsigned fvf, int pool, unsigned handle);
    ~VertexBuffer() override;

    std::vector<unsigned char> data_;
    unsigned usage_, fvf_;
    unsigned handle_ = 0;
    LockedRange written_;
};

class IndexBuffer : public Resource {
public:
    // Locked and sent as a vertex buffer is.
    Result lock(unsigned offset, unsigned size, void** data, unsigned flags);
    Result unlock();
    unsigned length() const { return static_cast<unsigned>(data_.size()); }
    int format() const { return format_; }
    const unsigned char* bytes() const { return data_.data(); }
    unsigned handle() const { return handle_; }

private:
    friend class Device;
    IndexBuffer(Device* device, unsigned length, unsigned usage, int format, int pool, unsigned handle);
    ~IndexBuffer() override;

    std::vector<unsigned char> data_;
    unsigned usage_;
    int format_;
    unsigned handle_ = 0;
    LockedRange written_;
};

class VertexDeclaration : public Resource {
public:
    const std::vector<VertexElement>& elements() const { return elements_; }
    // Whether positions arrive already transformed to screen pixels.
    bool pretransformed() const { return pretransformed_; }

private:
    friend class Device;
    VertexDeclaration(Device* device, const VertexElement* elements);

    std::vector<VertexElement> elements_;
    bool pretransformed_ = false;
};

// Levels of a texture asked for with `levels` (0: a full chain), at most a full chain.
unsigned mipChainLength(unsigned width, unsigned height, unsigned levels);

// The declaration a flexible vertex format stands for, and the bytes of one vertex of it.
std::vector<VertexElement> declarationFromFvf(unsigned fvf);
unsigned fvfVertexSize(unsigned fvf);

}  // namespace platform::gfx

#pragma once
// Resource descriptions shared by the device and its resources: pools, usages, lock flags,
// vertex declarations, surface descriptions and rectangles.
#include <cstdint>

#include "platform/gfx/PresentParameters.h"
#include "platform/window/Window.h"

namespace platform::gfx {

using Color = uint32_t;  // ARGB
using Rect = window::Rect;

enum Pool : int { PoolDefault = 0, PoolManaged = 1, PoolSystemMem = 2, PoolScratch = 3 };

enum Usage : unsigned {
    UsageRenderTarget = 0x1,
    UsageDepthStencil = 0x2,
    UsageWriteOnly = 0x8,
    UsageDynamic = 0x200,
};

enum LockFlag : unsigned { LockReadOnly = 0x10, LockDiscard = 0x2000, LockNoOverwrite = 0x1000 };

enum ResourceType : int { RtypeSurface = 1, RtypeTexture = 3, RtypeCubeTexture = 5, RtypeVertexBuffer = 6, RtypeIndexBuffer = 7 };

enum CubeFace : int { CubeFacePositiveX = 0, CubeFaceNegativeX, CubeFacePositiveY, CubeFaceNegativeY, CubeFacePositiveZ, CubeFaceNegativeZ };

enum DeclType : uint8_t {
    DeclFloat1 = 0,
    DeclFloat2 = 1,
    DeclFloat3 = 2,
    DeclFloat4 = 3,
    DeclColor = 4,  // four bytes B, G, R, A read as normalised floats
    DeclUByte4 = 5,
    DeclShort2 = 6,
    DeclShort4 = 7,
    DeclUByte4N = 8,
    DeclUnused = 17,
};

enum DeclUsage : uint8_t {
    DeclUsagePosition = 0,
    DeclUsageBlendWeight = 1,
    DeclUsageBlendIndices = 2,
    DeclUsageNormal = 3,
    DeclUsagePSize = 4,
    DeclUsageTexCoord = 5,
    DeclUsageTangent = 6,
    DeclUsageBinormal = 7,
    DeclUsagePositionT = 9,
    DeclUsageColor = 10,
};

enum DeclMethod : uint8_t { DeclMethodDefault = 0 };

struct VertexElement {
    uint16_t stream;
    uint16_t offset;
    uint8_t type;
    uint8_t method;
    uint8_t usage;
    uint8_t usageIndex;
};
// The element that ends a declaration.
constexpr VertexElement declEnd() { return VertexElement{0xFF, 0, DeclUnused, 0, 0, 0}; }

struct LockedRect {
    int pitch = 0;
    void* bits = nullptr;
};

struct SurfaceDesc {
    int format = FormatUnknown;
    int type = RtypeSurface;
    unsigned usage = 0;
    int pool = PoolDefault;
    int multiSampleType = 0;
    unsigned multiSampleQuality = 0;
    unsigned width = 0;
    unsigned height = 0;
};

// Bytes one texel of an uncompressed format takes; 0 for formats a texture cannot hold.
unsigned formatBytesPerPixel(int format);

}  // namespace platform::gfx

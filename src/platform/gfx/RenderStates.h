/*
 * Gives names to the numbers that pass between the game, the device and the backend as plain ints
 * and unsigneds. The values are fixed by the tables they come from, so they have gaps and must not
 * be renumbered. The counts size arrays that are indexed directly by state id.
 */
#pragma once
// Render-state and sampler-state ids and their values, numbered as the game's tables give them.
#include <cstdint>

namespace platform::gfx {

enum RenderState : int {
    RsZEnable = 7,
    RsFillMode = 8,
    RsShadeMode = 9,
    RsZWriteEnable = 14,
    RsAlphaTestEnable = 15,
    RsLastPixel = 16,
    RsSrcBlend = 19,
    RsDestBlend = 20,
    RsCullMode = 22,
    RsZFunc = 23,
    RsAlphaRef = 24,
    RsAlphaFunc = 25,
    RsDitherEnable = 26,
    RsAlphaBlendEnable = 27,
    RsFogEnable = 28,
    RsSpecularEnable = 29,
    RsStencilEnable = 52,
    RsLighting = 137,
    // A mask with one bit per colour channel; 0xF writes all four.
    RsColorWriteEnable = 168,
    RsBlendOp = 171,
    RsScissorTestEnable = 174,
    // While this is off, alpha is blended with the same factors and operation as colour, and the
    // three states after it have no effect.
    RsSeparateAlphaBlendEnable = 206,
    RsSrcBlendAlpha = 207,
    RsDestBlendAlpha = 208,
    RsBlendOpAlpha = 209,
};
// Larger than the highest id above, 209, so an id can be used directly as an index.
constexpr int renderStateCount = 256;

enum CullMode : int { CullNone = 1, CullClockwise = 2, CullCounterClockwise = 3 };
enum FillMode : int { FillPoint = 1, FillWireframe = 2, FillSolid = 3 };
enum Blend : int {
    BlendZero = 1,
    BlendOne = 2,
    BlendSrcColor = 3,
    BlendInvSrcColor = 4,
    BlendSrcAlpha = 5,
    BlendInvSrcAlpha = 6,
    BlendDestAlpha = 7,
    BlendInvDestAlpha = 8,
    BlendDestColor = 9,
    BlendInvDestColor = 10,
    BlendSrcAlphaSat = 11,
};
enum BlendOp : int { BlendOpAdd = 1, BlendOpSubtract = 2, BlendOpRevSubtract = 3, BlendOpMin = 4, BlendOpMax = 5 };
enum CompareFunc : int {
    CmpNever = 1,
    CmpLess = 2,
    CmpEqual = 3,
    CmpLessEqual = 4,
    CmpGreater = 5,
    CmpNotEqual = 6,
    CmpGreaterEqual = 7,
    CmpAlways = 8,
};

// Ids begin at 1, so loops over sampler states start there too.
enum SamplerState : int {
    SampAddressU = 1,
    SampAddressV = 2,
    SampAddressW = 3,
    SampBorderColor = 4,
    SampMagFilter = 5,
    SampMinFilter = 6,
    SampMipFilter = 7,
    SampMipMapLodBias = 8,
    SampMaxMipLevel = 9,
    SampMaxAnisotropy = 10,
};
// An upper bound for indexing, not the number of names above, which end at 10.
constexpr int samplerStateCount = 14;
constexpr int samplerCount = 16;

enum TextureAddress : int {
    AddressWrap = 1, AddressMirror = 2, AddressClamp = 3, AddressBorder = 4, AddressMirrorOnce = 5,
};
enum TextureFilter : int { FilterNone = 0, FilterPoint = 1, FilterLinear = 2, FilterAnisotropic = 3 };

// The value every render and sampler state has on a new or reset device.
unsigned defaultRenderState(int state);
unsigned defaultSamplerState(int state);

// Flexible vertex formats.
enum Fvf : unsigned {
    FvfXyz = 0x002,
    FvfXyzRhw = 0x004,
    // Covers the bits of both position kinds, which are compared as a whole after masking, not
    // tested bit by bit.
    FvfPositionMask = 0x400E,
    FvfNormal = 0x010,
    FvfPSize = 0x020,
    FvfDiffuse = 0x040,
    FvfSpecular = 0x080,
    // These four bits hold a number, not flags: FvfTex2 shifted down by 8 is 2 sets, and FvfTex1 |
    // FvfTex2 would mean 3.
    FvfTexCountMask = 0xF00,
    FvfTexCountShift = 8,
    FvfTex1 = 0x100,
    FvfTex2 = 0x200,
};
// Size bits of texture-coordinate set i: 0 two floats, 1 three, 2 four, 3 one.
constexpr unsigned fvfTexCoordSize4(unsigned set) { return 2u << (set * 2 + 16); }

// Clear flags.
enum ClearFlag : unsigned { ClearTarget = 1, ClearZBuffer = 2, ClearStencil = 4 };

enum PrimitiveType : int {
    PtPointList = 1,
    PtLineList = 2,
    PtLineStrip = 3,
    PtTriangleList = 4,
    PtTriangleStrip = 5,
    PtTriangleFan = 6,
};

// TsWorld lies far from the other two, so a table indexed by these values needs more than 256
// entries.
enum TransformState : int { TsView = 2, TsProjection = 3, TsWorld = 256 };

// Stream frequencies of instanced drawing.
constexpr unsigned StreamSourceIndexedData = 1u << 30;
// This is the top bit of a 32-bit value, so the constant has to be unsigned.
constexpr unsigned StreamSourceInstanceData = 2u << 30;

}  // namespace platform::gfx

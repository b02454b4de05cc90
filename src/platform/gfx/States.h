/*
 * Gives names to the state numbers and to the 32-bit values those states take, following Direct3D
 * 9. The first two enums say which state is meant, the smaller ones what to put in it, and the two
 * functions at the end link them by giving a starting value for each state.
 */
#pragma once
// Render states, sampler states and their values, numbered as the game's data and code know them.
#include <cstdint>

namespace platform::gfx {

enum RenderStateType : int {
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
    RsColorWriteEnable = 168,
    RsBlendOp = 171,
    RsScissorTestEnable = 174,
    RsSeparateAlphaBlendEnable = 206,
    RsSrcBlendAlpha = 207,
    RsDestBlendAlpha = 208,
    RsBlendOpAlpha = 209,
    // A bound above the highest number, 209, not a count of the names; the numbering has gaps.
    RenderStateCount = 256,
};

enum SamplerStateType : int {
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
    SamplerStateCount = 14,
};

constexpr int SamplerCount = 16;

enum ZBufferType : uint32_t { ZbFalse = 0, ZbTrue = 1 };
enum FillMode : uint32_t { FillPoint = 1, FillWireframe = 2, FillSolid = 3 };
// Names the winding that is dropped: CullCCW keeps clockwise triangles, the order ShapeMesh gives
// its outward faces.
enum Cull : uint32_t { CullNone = 1, CullCW = 2, CullCCW = 3 };
// Less one, each value is a set of bits, 1 for less, 2 for equal, 4 for greater: CmpGreaterEqual
// is 7, and 6 is 4 + 2.
enum Cmp : uint32_t {
    CmpNever = 1, CmpLess = 2, CmpEqual = 3, CmpLessEqual = 4,
    CmpGreater = 5, CmpNotEqual = 6, CmpGreaterEqual = 7, CmpAlways = 8,
};
enum Blend : uint32_t {
    BlendZero = 1, BlendOne = 2, BlendSrcColor = 3, BlendInvSrcColor = 4, BlendSrcAlpha = 5,
    BlendInvSrcAlpha = 6, BlendDestAlpha = 7, BlendInvDestAlpha = 8, BlendDestColor = 9,
    BlendInvDestColor = 10, BlendSrcAlphaSat = 11,
};
enum BlendOp : uint32_t {
    BlendOpAdd = 1, BlendOpSubtract = 2, BlendOpRevSubtract = 3, BlendOpMin = 4, BlendOpMax = 5,
};
enum TextureAddress : uint32_t {
    AddressWrap = 1, AddressMirror = 2, AddressClamp = 3, AddressBorder = 4, AddressMirrorOnce = 5,
};
enum TextureFilter : uint32_t {
    TexfNone = 0, TexfPoint = 1, TexfLinear = 2, TexfAnisotropic = 3,
};

// The value every render and sampler state has on a new or reset device.
uint32_t defaultRenderState(int state);
// Sampler and render state numbers overlap, and both functions take a plain int: 7 is
// SampMipFilter here but RsZEnable above, so a mix-up compiles.
uint32_t defaultSamplerState(int state);

}  // namespace platform::gfx

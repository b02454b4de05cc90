#pragma once
// Render-state and sampler-state ids and their values, numbered as the game's tables give them.

namespace platform::gfx {

enum RenderState : int {
    RsZEnable = 7,
    RsFillMode = 8,
    RsZWriteEnable = 14,
    RsAlphaTestEnable = 15,
    RsSrcBlend = 19,
    RsDestBlend = 20,
    RsCullMode = 22,
    RsZFunc = 23,
    RsAlphaRef = 24,
    RsAlphaFunc = 25,
    RsAlphaBlendEnable = 27,
    RsLighting = 137,
    RsBlendOp = 171,
};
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
constexpr int samplerStateCount = 14;
constexpr int samplerCount = 16;

enum TextureFilter : int { FilterNone = 0, FilterPoint = 1, FilterLinear = 2, FilterAnisotropic = 3 };

// Flexible vertex formats.
enum Fvf : unsigned {
    FvfXyz = 0x002,
    FvfXyzRhw = 0x004,
    FvfNormal = 0x010,
    FvfDiffuse = 0x040,
    FvfTex1 = 0x100,
};

// Clear flags.
enum ClearFlag : unsigned { ClearTarget = 1, ClearZBuffer = 2, ClearStencil = 4 };

}  // namespace platform::gfx

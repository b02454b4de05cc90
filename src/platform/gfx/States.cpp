/*
 * Answers, for a state number, the value it starts with, through one switch for render states and
 * one for samplers. A number with no case gives 0, which leaves switches such as alpha blending,
 * fog and scissoring off.
 */
#include "platform/gfx/States.h"

namespace platform::gfx {

uint32_t defaultRenderState(int state) {
    switch (state) {
    case RsZEnable: return ZbTrue;
    case RsFillMode: return FillSolid;
    case RsShadeMode: return 2;  // Gouraud
    case RsZWriteEnable: return 1;
    case RsLastPixel: return 1;
    // One and zero make the source replace the destination.
    case RsSrcBlend: return BlendOne;
    case RsDestBlend: return BlendZero;
    case RsCullMode: return CullCCW;
    case RsZFunc: return CmpLessEqual;
    case RsAlphaFunc: return CmpAlways;
    case RsLighting: return 1;
    // One bit each for red, green, blue and alpha.
    case RsColorWriteEnable: return 0xF;
    case RsBlendOp: return BlendOpAdd;
    case RsSrcBlendAlpha: return BlendOne;
    case RsDestBlendAlpha: return BlendZero;
    case RsBlendOpAlpha: return BlendOpAdd;
    default: return 0;
    }
}

uint32_t defaultSamplerState(int state) {
    switch (state) {
    case SampAddressU: case SampAddressV: case SampAddressW: return AddressWrap;
    case SampMagFilter: case SampMinFilter: return TexfPoint;
    case SampMipFilter: return TexfNone;
    case SampMaxAnisotropy: return 1;
    default: return 0;
    }
}

}  // namespace platform::gfx

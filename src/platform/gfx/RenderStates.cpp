/*
 * Maps a state number to its starting value through two switches that keep no data of their own.
 * Both accept any int and answer 0 for a number without a case.
 */
#include "platform/gfx/RenderStates.h"

namespace platform::gfx {

unsigned defaultRenderState(int state) {
    switch (state) {
    case RsZEnable: return 1;
    case RsFillMode: return FillSolid;
    case RsShadeMode: return 2;  // Gouraud
    case RsZWriteEnable: return 1;
    case RsLastPixel: return 1;
    case RsSrcBlend: return BlendOne;
    case RsDestBlend: return BlendZero;
    case RsCullMode: return CullCounterClockwise;
    case RsZFunc: return CmpLessEqual;
    case RsAlphaFunc: return CmpAlways;
    case RsLighting: return 1;
    case RsColorWriteEnable: return 0xF;
    case RsBlendOp: return BlendOpAdd;
    case RsSrcBlendAlpha: return BlendOne;
    case RsDestBlendAlpha: return BlendZero;
    case RsBlendOpAlpha: return BlendOpAdd;
    // Alpha blending, alpha testing, fog, stencil and the alpha reference all start at 0, so they
    // share this answer with unknown numbers.
    default: return 0;
    }
}

unsigned defaultSamplerState(int state) {
    switch (state) {
    case SampAddressU: case SampAddressV: case SampAddressW: return AddressWrap;
    case SampMagFilter: case SampMinFilter: return FilterPoint;
    // Mip levels stay unused until a mip filter is set.
    case SampMipFilter: return FilterNone;
    case SampMaxAnisotropy: return 1;
    default: return 0;
    }
}

}  // namespace platform::gfx

#pragma once
// The effect file format: named, typed parameters with defaults, sampler blocks that bind a
// texture parameter with sampler states, shared GLSL, and techniques made of passes that set
// render states and carry their GLSL stages.
//
//   float FogStart = 1.0;            float3 FogColor = {0.1, 0.2, 0.25};
//   float4x4 World;                  float4 bones[192];        texture Diffuse;
//   sampler2D DiffuseSampler { Texture = Diffuse; MinFilter = Linear; AddressU = Clamp; }
//   samplerCube SkySampler { Texture = SkyBoxTexture; }
//   glsl { float luminance(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); } }
//   technique tech_final {
//       pass p0 {
//           ZEnable = false; AlphaBlendEnable = true; DestBlend = InvSrcAlpha;
//           vertex { void main() { gl_Position = vec4(inPosition.xyz, 1.0) * WorldViewProjection; } }
//           fragment { void main() { outColor0 = texture(DiffuseSampler, vTexCoord0); } }
//       }
//   }
//
// Parameters become uniforms and samplers become sampler uniforms of every stage. A pass
// without a vertex stage gets the device's own, which hands vColor and vTexCoord0 to the
// fragment stage. A pass that sets AlphaTestEnable = false has no alpha test compiled in (the
// device's alpha test is read from its states at each draw otherwise). Comments are // and /* */.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::gfx {

enum class ParameterType { Float, Float2, Float3, Float4, Float4x4, Int, Bool, Texture };

// Floats one element of a type holds (16 for a matrix; 1 for int, bool and texture).
int parameterTypeFloats(ParameterType type);
const char* parameterTypeName(ParameterType type);

struct EffectParameterDesc {
    std::string name;
    ParameterType type = ParameterType::Float;
    int arraySize = 0;  // 0 for a single value
    std::vector<float> defaults;
    int line = 0;
};

using StateSetting = std::pair<int, uint32_t>;

struct EffectSamplerDesc {
    std::string name;
    bool cube = false;
    std::string texture;  // the texture parameter it reads
    std::vector<StateSetting> states;  // sampler state ids and values
    int line = 0;
};

struct ShaderCode {
    std::string text;
    int line = 0;  // the file line of the code's first line
};

struct EffectPassDesc {
    std::string name;
    std::vector<StateSetting> renderStates;
    ShaderCode vertex;    // empty: the device's own vertex stage
    ShaderCode fragment;
    int line = 0;
};

struct EffectTechniqueDesc {
    std::string name;
    std::vector<EffectPassDesc> passes;
    int line = 0;
};

struct EffectDescription {
    std::vector<EffectParameterDesc> parameters;
    std::vector<EffectSamplerDesc> samplers;
    std::vector<ShaderCode> shared;
    std::vector<EffectTechniqueDesc> techniques;
};

// Parses effect source. On failure returns false with errors as "file(line): error: text".
bool parseEffect(const std::string& source, const std::string& fileName, EffectDescription& out,
                 std::string& errors);

}  // namespace platform::gfx

// a tint
float4 Tint = {1.0, 0.5, 0.25, 1.0};
float Scale = 2.0;
int Frames = 3;
bool Lit = true;
float4x4 World;
float4 bones[4];
texture Diffuse;
sampler2D DiffuseSampler { Texture = Diffuse; MinFilter = Point; MagFilter = Point; AddressU = Clamp; }
samplerCube SkySampler { Texture = <Diffuse>; BorderColor = 0xFF00FF00; MaxAnisotropy = 8; }
glsl { float luminance(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); } }
technique tint {
  pass p0 { ZEnable = false; CullMode = None; AlphaBlendEnable = true; DestBlend = One; BlendOp = Max;
    AlphaRef = -1; ColorWriteEnable = 0xF; SeparateAlphaBlendEnable = true; SrcBlendAlpha = SrcAlpha;
    fragment { void main() { outColor0 = Tint; /* } */ } } }
}
technique textured { pass { AlphaBlendEnable = false; ZEnable = false; ZFunc = LessEqual; FillMode = Wireframe;
  vertex { void main() { gl_Position = vec4(inPosition.xyz, 1.0) * World; } }
  fragment { void main() { outColor0 = texture(DiffuseSampler, vTexCoord0); } } } }

// The game's one effect. Parameters are set by name from the renderer; each technique's passes
// set the states they need and carry their GLSL stages.

float ScreenWidth = 0.00125;
float ScreenHeight = 0.0016667;
float4x4 World;
float4x4 ViewProjection;
float4 DiffuseColor = {1.0, 1.0, 1.0, 1.0};

texture FinalRT;
texture Diffuse;

sampler2D FinalSampler {
    Texture = FinalRT;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
}

sampler2D DiffuseSampler {
    Texture = Diffuse;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
}

// The finished image onto the back buffer, texel for pixel.
technique tech_final {
    pass p0 {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
        CullMode = None;
        fragment {
            void main() {
                outColor0 = vec4(texture(FinalSampler, vTexCoord0).rgb, 1.0);
            }
        }
    }
}

// A textured, tinted model drawn with its world matrix.
technique tech_fwd_basic {
    pass p0 {
        vertex {
            out vec2 texCoord;
            void main() {
                texCoord = inTexCoord0.xy;
                gl_Position = vec4(inPosition.xyz, 1.0) * World * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            void main() {
                outColor0 = texture(DiffuseSampler, texCoord) * DiffuseColor;
            }
        }
    }
}

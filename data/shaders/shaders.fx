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

// Skinned characters. Each vertex carries four bone weights and four indices into its group's
// palette; the palette holds three rows per bone (rotation and translation, bone space to
// world), so the skinned position is already in the world and World is not applied again.
float4 bones[192];
float3 LightDir = {0.0, -1.0, 0.0};

glsl {
    vec3 skinPoint(vec4 point, vec4 weights, vec4 indices) {
        vec3 sum = vec3(0.0);
        for (int i = 0; i < 4; ++i) {
            int row = int(min(indices[i], 63.0)) * 3;
            sum += weights[i] * vec3(dot(bones[row], point), dot(bones[row + 1], point), dot(bones[row + 2], point));
        }
        return sum;
    }
    // The world position of the vertex and its world normal.
    void skinVertex(vec4 position, vec4 normal, vec4 weights, vec4 indices, out vec3 world, out vec3 worldNormal) {
        world = skinPoint(vec4(position.xyz, 1.0), weights, indices);
        worldNormal = skinPoint(vec4(normal.xyz, 0.0), weights, indices);
    }
}

// The G-buffer of a skinned character: colour, normal, depth, and no light of its own.
technique tech_skin {
    pass p0 {
        vertex {
            out vec2 texCoord;
            out vec3 normal;
            void main() {
                vec3 world;
                skinVertex(inPosition, inNormal, inBlendWeight, inBlendIndices, world, normal);
                texCoord = inTexCoord0.xy;
                gl_Position = vec4(world, 1.0) * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec3 normal;
            void main() {
                outColor0 = texture(DiffuseSampler, texCoord) * DiffuseColor;
                outColor1 = vec4(normalize(normal) * 0.5 + 0.5, 1.0);
                outColor2 = vec4(gl_FragCoord.z);
                outColor3 = vec4(0.0);
            }
        }
    }
}

// As tech_skin, for characters the directional light reaches: its light goes into the light buffer.
technique tech_skin_dirLight {
    pass p0 {
        vertex {
            out vec2 texCoord;
            out vec3 normal;
            void main() {
                vec3 world;
                skinVertex(inPosition, inNormal, inBlendWeight, inBlendIndices, world, normal);
                texCoord = inTexCoord0.xy;
                gl_Position = vec4(world, 1.0) * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec3 normal;
            void main() {
                vec4 colour = texture(DiffuseSampler, texCoord) * DiffuseColor;
                vec3 n = normalize(normal);
                outColor0 = colour;
                outColor1 = vec4(n * 0.5 + 0.5, 1.0);
                outColor2 = vec4(gl_FragCoord.z);
                outColor3 = vec4(colour.rgb * max(dot(n, -normalize(LightDir)), 0.0), 1.0);
            }
        }
    }
}

// A skinned character drawn straight into the picture, lit by a fixed key light.
technique tech_fwd_skin {
    pass p0 {
        vertex {
            out vec2 texCoord;
            out vec3 normal;
            void main() {
                vec3 world;
                skinVertex(inPosition, inNormal, inBlendWeight, inBlendIndices, world, normal);
                texCoord = inTexCoord0.xy;
                gl_Position = vec4(world, 1.0) * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec3 normal;
            void main() {
                float key = max(dot(normalize(normal), normalize(vec3(0.3, 0.8, 0.5))), 0.0);
                vec4 colour = texture(DiffuseSampler, texCoord) * DiffuseColor;
                outColor0 = vec4(colour.rgb * (0.4 + 0.6 * key), colour.a);
            }
        }
    }
}

// The crow: a dark, blended silhouette with a sheen on the feathers that face the sky, fading
// with the tint's alpha.
technique tech_crow {
    pass p0 {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        vertex {
            out vec2 texCoord;
            out vec3 normal;
            void main() {
                vec3 world;
                skinVertex(inPosition, inNormal, inBlendWeight, inBlendIndices, world, normal);
                texCoord = inTexCoord0.xy;
                gl_Position = vec4(world, 1.0) * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec3 normal;
            void main() {
                vec3 n = normalize(normal);
                vec4 colour = texture(DiffuseSampler, texCoord) * DiffuseColor;
                float sheen = pow(max(n.y, 0.0), 4.0) * 0.25;
                outColor0 = vec4(colour.rgb * 0.3 + vec3(0.1, 0.12, 0.2) * sheen, DiffuseColor.a);
                outColor1 = vec4(n * 0.5 + 0.5, 1.0);
                outColor2 = vec4(gl_FragCoord.z);
                outColor3 = vec4(0.0);
            }
        }
    }
}

// The game's one effect. Parameters are set by name from the renderer; each technique's passes
// set the states they need and carry their GLSL stages.

float ScreenWidth = 0.00125;
float ScreenHeight = 0.0016667;
float4x4 World;
float4x4 ViewProjection;
float4 DiffuseColor = {1.0, 1.0, 1.0, 1.0};

// Per frame: the screen, the time and the active camera.
float WorldTime;
float4x4 Projection;
float4x4 View;
float4x4 InvertViewProjection;
float CameraNear = 0.25;
float CameraFar = 300.0;
float DistanceToTarget;
float4 VportXformInv;
float3 CameraPosition;
float3 CameraLeft;
float3 CameraUp;
float3 CameraViewDirection;
float PlayerLife = 100.0;
float BloomIntensity = 1.2;
float WiggleTime;
texture Noise;
texture Stereo;

// The G-buffer: surface colour, world normal (n * 0.5 + 0.5), depth (the projected z / w, 1 where
// nothing was drawn) and the light target: in its colour the light a surface gives off or has
// baked in, in its alpha the share of the ambient light that reaches it (1 as drawn; shadow
// decals and blob spots lower it).
texture ColorRT;
texture NormalRT;
texture DepthRT;
texture LightRT;

// The light every surface of the composed picture receives, scaled by the light target's ambient
// share, before the lights add theirs; the debug keys divide it by the reduction factor.
float3 AmbientLight = {0.55, 0.55, 0.6};
float AmbientReductionFactor = 1.0;

// The normal's y above which a face is a floor, set by the renderer every frame from the game's
// own rule, the one a teleport lands a player standing by: only floors take the lightmaps' light.
// A draw before the frame's parameters are set finds the same value here.
float FloorNormalY = 0.8;

// A model's material textures.
texture Diffuse2;
texture Lightmap;
texture Mask;
texture Normal;
texture Emissive;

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

// The G-buffer and light targets, read texel for pixel.
sampler2D ColorSampler {
    Texture = ColorRT;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
}

sampler2D NormalSampler {
    Texture = NormalRT;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
}

sampler2D DepthSampler {
    Texture = DepthRT;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
}

sampler2D LightSampler {
    Texture = LightRT;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
}

// The material textures: the diffuse ones and the normal map tile over the surface, the mask
// and the lightmap are spread once over the mesh's ground plan (its second coordinates).
sampler2D Diffuse2Sampler {
    Texture = Diffuse2;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
}

sampler2D MaskSampler {
    Texture = Mask;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Clamp;
    AddressV = Clamp;
}

sampler2D LightmapSampler {
    Texture = Lightmap;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Clamp;
    AddressV = Clamp;
}

sampler2D NormalMapSampler {
    Texture = Normal;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
}

sampler2D EmissiveSampler {
    Texture = Emissive;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
}

glsl {
    // The world normal of a surface point: the vertex normal, bent by the normal map along the
    // tangent frame. A mesh without tangents, or a material without a normal map (whose
    // texels read as zero), keeps the vertex normal.
    vec3 surfaceNormal(vec3 normal, vec4 tangent, vec2 uv) {
        vec3 n = normalize(normal);
        vec3 mapped = texture(NormalMapSampler, uv).xyz;
        if (dot(tangent.xyz, tangent.xyz) < 1e-6 || dot(mapped, mapped) < 1e-6) return n;
        vec3 t = normalize(tangent.xyz - n * dot(n, tangent.xyz));
        vec3 b = cross(n, t) * (tangent.w < 0.0 ? -1.0 : 1.0);
        vec3 m = mapped * 2.0 - 1.0;
        return normalize(t * m.x + b * m.y + n * m.z);
    }
    // The diffuse texture blended into the second one where the mask is white.
    vec4 mixedColour(vec2 uv, vec2 planUv) {
        float mask = texture(MaskSampler, planUv).r;
        return mix(texture(DiffuseSampler, uv), texture(Diffuse2Sampler, uv), mask);
    }
    // The ambient light of the composed picture, before a surface's share of it.
    vec3 ambientLight() {
        return AmbientLight / max(AmbientReductionFactor, 1e-3);
    }
    // Whether a face turned the way of the (world) normal takes the light baked into the
    // lightmap: it holds the light of the surfaces a player stands on, so only the faces the game
    // takes as floors take it; the steeper faces and those turned aside or down, which lie over
    // the same plan, take none.
    bool takesBakedLight(vec3 normal) {
        return normalize(normal).y > FloorNormalY;
    }
    // The light baked into the lightmap at a point of the ground plan, for a face so turned.
    vec3 bakedLight(vec2 planUv, vec3 normal) {
        return takesBakedLight(normal) ? texture(LightmapSampler, planUv).rgb : vec3(0.0);
    }
    // In the forward draw: a face that takes the baked light is lit as the composition lights it,
    // by the ambient light and its baked light; any other keeps its colour, as the forward draw
    // shows the surfaces without baked light.
    vec3 forwardLighting(vec2 planUv, vec3 normal) {
        return takesBakedLight(normal) ? ambientLight() + texture(LightmapSampler, planUv).rgb : vec3(1.0);
    }
}

// The G-buffer techniques of static models: colour, normal, depth and the light the surface
// gives off (emissive) or has baked in (lightmap) into the four targets at once. Blending is
// off, so every target takes the values as they are, whatever their alpha; texels less than
// half opaque are cut out.
technique tech_basic {
    pass p0 {
        AlphaBlendEnable = false;
        AlphaTestEnable = true;
        AlphaFunc = GreaterEqual;
        AlphaRef = 128;
        vertex {
            out vec2 texCoord;
            out vec3 normal;
            out vec4 tangent;
            void main() {
                texCoord = inTexCoord0.xy;
                normal = (vec4(inNormal.xyz, 0.0) * World).xyz;
                tangent = vec4((vec4(inTexCoord2.xyz, 0.0) * World).xyz, inTexCoord2.w);
                gl_Position = vec4(inPosition.xyz, 1.0) * World * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec3 normal;
            in vec4 tangent;
            void main() {
                outColor0 = texture(DiffuseSampler, texCoord) * DiffuseColor;
                outColor1 = vec4(surfaceNormal(normal, tangent, texCoord) * 0.5 + 0.5, 1.0);
                outColor2 = vec4(gl_FragCoord.z, 0.0, 0.0, 1.0);
                outColor3 = vec4(texture(EmissiveSampler, texCoord).rgb, 1.0);
            }
        }
    }
}

technique tech_mix {
    pass p0 {
        AlphaBlendEnable = false;
        AlphaTestEnable = true;
        AlphaFunc = GreaterEqual;
        AlphaRef = 128;
        vertex {
            out vec2 texCoord;
            out vec2 planCoord;
            out vec3 normal;
            out vec4 tangent;
            void main() {
                texCoord = inTexCoord0.xy;
                planCoord = inTexCoord1.xy;
                normal = (vec4(inNormal.xyz, 0.0) * World).xyz;
                tangent = vec4((vec4(inTexCoord2.xyz, 0.0) * World).xyz, inTexCoord2.w);
                gl_Position = vec4(inPosition.xyz, 1.0) * World * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec2 planCoord;
            in vec3 normal;
            in vec4 tangent;
            void main() {
                outColor0 = mixedColour(texCoord, planCoord) * DiffuseColor;
                outColor1 = vec4(surfaceNormal(normal, tangent, texCoord) * 0.5 + 0.5, 1.0);
                outColor2 = vec4(gl_FragCoord.z, 0.0, 0.0, 1.0);
                outColor3 = vec4(texture(EmissiveSampler, texCoord).rgb, 1.0);
            }
        }
    }
}

technique tech_lightmap {
    pass p0 {
        AlphaBlendEnable = false;
        AlphaTestEnable = true;
        AlphaFunc = GreaterEqual;
        AlphaRef = 128;
        vertex {
            out vec2 texCoord;
            out vec2 planCoord;
            out vec3 normal;
            out vec4 tangent;
            void main() {
                texCoord = inTexCoord0.xy;
                planCoord = inTexCoord1.xy;
                normal = (vec4(inNormal.xyz, 0.0) * World).xyz;
                tangent = vec4((vec4(inTexCoord2.xyz, 0.0) * World).xyz, inTexCoord2.w);
                gl_Position = vec4(inPosition.xyz, 1.0) * World * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec2 planCoord;
            in vec3 normal;
            in vec4 tangent;
            void main() {
                outColor0 = texture(DiffuseSampler, texCoord) * DiffuseColor;
                outColor1 = vec4(surfaceNormal(normal, tangent, texCoord) * 0.5 + 0.5, 1.0);
                outColor2 = vec4(gl_FragCoord.z, 0.0, 0.0, 1.0);
                outColor3 = vec4(bakedLight(planCoord, normal) + texture(EmissiveSampler, texCoord).rgb, 1.0);
            }
        }
    }
}

technique tech_mix_lightmap {
    pass p0 {
        AlphaBlendEnable = false;
        AlphaTestEnable = true;
        AlphaFunc = GreaterEqual;
        AlphaRef = 128;
        vertex {
            out vec2 texCoord;
            out vec2 planCoord;
            out vec3 normal;
            out vec4 tangent;
            void main() {
                texCoord = inTexCoord0.xy;
                planCoord = inTexCoord1.xy;
                normal = (vec4(inNormal.xyz, 0.0) * World).xyz;
                tangent = vec4((vec4(inTexCoord2.xyz, 0.0) * World).xyz, inTexCoord2.w);
                gl_Position = vec4(inPosition.xyz, 1.0) * World * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec2 planCoord;
            in vec3 normal;
            in vec4 tangent;
            void main() {
                outColor0 = mixedColour(texCoord, planCoord) * DiffuseColor;
                outColor1 = vec4(surfaceNormal(normal, tangent, texCoord) * 0.5 + 0.5, 1.0);
                outColor2 = vec4(gl_FragCoord.z, 0.0, 0.0, 1.0);
                outColor3 = vec4(bakedLight(planCoord, normal) + texture(EmissiveSampler, texCoord).rgb, 1.0);
            }
        }
    }
}

// The composed picture: each surface's colour under its share of the ambient light and the light
// gathered in the light target. Where nothing was drawn the colour target is clear, so the
// picture is black.
technique tech_composed {
    pass p0 {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
        CullMode = None;
        fragment {
            void main() {
                vec3 albedo = texture(ColorSampler, vTexCoord0).rgb;
                vec4 light = texture(LightSampler, vTexCoord0);
                vec3 ambient = ambientLight() * light.a;
                outColor0 = vec4(albedo * (ambient + light.rgb), 1.0);
            }
        }
    }
}

// The forward techniques: models drawn straight into the picture (draw modes 1 and 2, the
// models flagged "forward"), unlit, blended as the frame and the model's flags set it. A surface
// with baked light (a face a lightmap's light falls on) is lit as the composition lights it: the
// ambient light and its lightmap's.
technique tech_fwd_lightmap {
    pass p0 {
        vertex {
            out vec2 texCoord;
            out vec2 planCoord;
            out vec3 normal;
            void main() {
                texCoord = inTexCoord0.xy;
                planCoord = inTexCoord1.xy;
                normal = (vec4(inNormal.xyz, 0.0) * World).xyz;
                gl_Position = vec4(inPosition.xyz, 1.0) * World * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec2 planCoord;
            in vec3 normal;
            void main() {
                vec4 colour = texture(DiffuseSampler, texCoord) * DiffuseColor;
                outColor0 = vec4(colour.rgb * forwardLighting(planCoord, normal), colour.a);
            }
        }
    }
}

technique tech_fwd_mix {
    pass p0 {
        vertex {
            out vec2 texCoord;
            out vec2 planCoord;
            void main() {
                texCoord = inTexCoord0.xy;
                planCoord = inTexCoord1.xy;
                gl_Position = vec4(inPosition.xyz, 1.0) * World * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec2 planCoord;
            void main() {
                outColor0 = mixedColour(texCoord, planCoord) * DiffuseColor;
            }
        }
    }
}

technique tech_fwd_mixlightmap {
    pass p0 {
        vertex {
            out vec2 texCoord;
            out vec2 planCoord;
            out vec3 normal;
            void main() {
                texCoord = inTexCoord0.xy;
                planCoord = inTexCoord1.xy;
                normal = (vec4(inNormal.xyz, 0.0) * World).xyz;
                gl_Position = vec4(inPosition.xyz, 1.0) * World * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec2 planCoord;
            in vec3 normal;
            void main() {
                vec4 colour = mixedColour(texCoord, planCoord) * DiffuseColor;
                outColor0 = vec4(colour.rgb * forwardLighting(planCoord, normal), colour.a);
            }
        }
    }
}

// An additive model's groups, whatever their material: the model's flag has set destination
// blend one and no depth writes.
technique tech_fwd_basic_forced {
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

// The G-buffer of a skinned character: colour, normal, depth, and no light of its own (the full
// ambient share). Like the static G-buffer techniques it writes every target unblended.
technique tech_skin {
    pass p0 {
        AlphaBlendEnable = false;
        AlphaTestEnable = true;
        AlphaFunc = GreaterEqual;
        AlphaRef = 128;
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
                outColor2 = vec4(gl_FragCoord.z, 0.0, 0.0, 1.0);
                outColor3 = vec4(0.0, 0.0, 0.0, 1.0);
            }
        }
    }
}

// As tech_skin, for characters the directional light reaches: its light goes into the light buffer.
technique tech_skin_dirLight {
    pass p0 {
        AlphaBlendEnable = false;
        AlphaTestEnable = true;
        AlphaFunc = GreaterEqual;
        AlphaRef = 128;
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
                outColor2 = vec4(gl_FragCoord.z, 0.0, 0.0, 1.0);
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
                outColor2 = vec4(gl_FragCoord.z, 0.0, 0.0, 1.0);
                outColor3 = vec4(0.0);
            }
        }
    }
}

// An enemy in special vision: a warm glow that grows toward its outline, seen through walls.
technique tech_fwd_special_vision {
    pass p0 {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        vertex {
            out vec3 normal;
            out vec3 toEye;
            void main() {
                vec3 world;
                skinVertex(inPosition, inNormal, inBlendWeight, inBlendIndices, world, normal);
                toEye = CameraPosition - world;
                gl_Position = vec4(world, 1.0) * ViewProjection;
            }
        }
        fragment {
            in vec3 normal;
            in vec3 toEye;
            void main() {
                float facing = abs(dot(normalize(normal), normalize(toEye)));
                float rim = 1.0 - facing;
                outColor0 = vec4(vec3(1.0, 0.35, 0.1) * (0.4 + 0.6 * rim), 0.35 + 0.5 * rim);
            }
        }
    }
}

// The player seen from closer than the camera's near framing: a dark, see-through shape, so
// that it does not hide the view.
technique tech_fwd_shadow_transparent {
    pass p0 {
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        vertex {
            out vec2 texCoord;
            void main() {
                vec3 world;
                vec3 normal;
                skinVertex(inPosition, inNormal, inBlendWeight, inBlendIndices, world, normal);
                texCoord = inTexCoord0.xy;
                gl_Position = vec4(world, 1.0) * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            void main() {
                vec4 colour = texture(DiffuseSampler, texCoord) * DiffuseColor;
                outColor0 = vec4(colour.rgb * 0.15, 0.35 * colour.a);
            }
        }
    }
}

// ---- The post-processing chain ---------------------------------------------------------------
// Fog, depth of field, sky, outline, bloom, image effects, the special-vision wiggle and
// vignetting, on the finished picture. A pass whose target is the picture itself never samples
// it: it blends its result over it. The blurs read one scratch target and write another.
//
// A pass costs the pixels it covers and the reads it makes per pixel: a pass that would leave
// pixels as they are covers none of them where its states allow (depth of field, image
// effects). The targets are the size of the screen and every pass draws texel for pixel,
// unfiltered (a filtered read costs the software rasteriser more than two plain ones): a read
// of a neighbour is a whole-texel offset from the pixel's own texel (the sampler clamps it at
// the edge), found without computing its coordinates again.
float FogDensity = 0.04;
float FogStart = 1.0;
float FogEnd = 35.0;
float3 FogColor = {0.1, 0.2, 0.25};
float RTWidth = 0.00125;
float RTHeight = 0.0016667;
texture BlurRT;
texture BloomRT;
texture SkyBoxTexture;

sampler2D BlurSampler {
    Texture = BlurRT;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
}

// Read texel for pixel, like the other screen targets: a filtered read there costs the
// software rasteriser as much as a whole pass and gives the same texel.
sampler2D BloomSampler {
    Texture = BloomRT;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
}

samplerCube SkyBoxSampler {
    Texture = SkyBoxTexture;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
}

glsl {
    // The distance from the camera plane of a projected depth (the far plane where nothing was
    // drawn), and of the surface under a pixel.
    float viewDistanceOf(float d) {
        return CameraNear * CameraFar / max(CameraFar - d * (CameraFar - CameraNear), 1e-4);
    }
    float viewDistance(vec2 uv) { return viewDistanceOf(texture(DepthSampler, uv).r); }
    // A Gaussian over the nine texels -4..4 of a row or a column of the source picture.
    vec3 blurRow(vec2 uv) {
        vec3 sum = texture(FinalSampler, uv).rgb * 0.2270270;
        sum += (textureOffset(FinalSampler, uv, ivec2(1, 0)).rgb + textureOffset(FinalSampler, uv, ivec2(-1, 0)).rgb) * 0.1945946;
        sum += (textureOffset(FinalSampler, uv, ivec2(2, 0)).rgb + textureOffset(FinalSampler, uv, ivec2(-2, 0)).rgb) * 0.1216216;
        sum += (textureOffset(FinalSampler, uv, ivec2(3, 0)).rgb + textureOffset(FinalSampler, uv, ivec2(-3, 0)).rgb) * 0.0540541;
        sum += (textureOffset(FinalSampler, uv, ivec2(4, 0)).rgb + textureOffset(FinalSampler, uv, ivec2(-4, 0)).rgb) * 0.0162162;
        return sum;
    }
    // A screen pass's quad (corners at the screen's pixel corners) stretched past the screen
    // on every side, so that it covers every pixel wherever the rasteriser puts the edges,
    // at the projected depth `depth`; with `drawn` false it shrinks to a point and covers none.
    vec4 screenCover(vec4 corner, float depth, bool drawn) {
        vec2 ndc = vec2(corner.x * ScreenWidth * 2.0 - 1.0, 1.0 - corner.y * ScreenHeight * 2.0) * 2.0;
        return drawn ? vec4(ndc, depth, 1.0) : vec4(0.0, 0.0, depth, 1.0);
    }
    // The texel of a screen target under a pixel (gl_FragCoord.xy).
    vec2 screenUv(vec2 pixel) { return pixel * vec2(ScreenWidth, ScreenHeight); }
    vec3 blurColumn(vec2 uv) {
        vec3 sum = texture(FinalSampler, uv).rgb * 0.2270270;
        sum += (textureOffset(FinalSampler, uv, ivec2(0, 1)).rgb + textureOffset(FinalSampler, uv, ivec2(0, -1)).rgb) * 0.1945946;
        sum += (textureOffset(FinalSampler, uv, ivec2(0, 2)).rgb + textureOffset(FinalSampler, uv, ivec2(0, -2)).rgb) * 0.1216216;
        sum += (textureOffset(FinalSampler, uv, ivec2(0, 3)).rgb + textureOffset(FinalSampler, uv, ivec2(0, -3)).rgb) * 0.0540541;
        sum += (textureOffset(FinalSampler, uv, ivec2(0, 4)).rgb + textureOffset(FinalSampler, uv, ivec2(0, -4)).rgb) * 0.0162162;
        return sum;
    }
}

// Fog: nothing before FogStart, growing with the distance to full fog at FogEnd.
technique tech_fog {
    pass p0 {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        BlendOp = Add;
        AlphaTestEnable = false;
        CullMode = None;
        fragment {
            void main() {
                float dist = viewDistance(vTexCoord0);
                float ramp = clamp((dist - FogStart) / max(FogEnd - FogStart, 1e-3), 0.0, 1.0);
                float thickness = (1.0 - exp(-FogDensity * dist)) / max(1.0 - exp(-FogDensity * max(FogEnd, 1e-3)), 1e-4);
                outColor0 = vec4(FogColor, ramp * clamp(thickness, 0.0, 1.0));
            }
        }
    }
}

technique tech_blur_hor {
    pass p0 {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
        CullMode = None;
        fragment {
            void main() {
                outColor0 = vec4(blurRow(vTexCoord0), 1.0);
            }
        }
    }
}

technique tech_blur_ver {
    pass p0 {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
        CullMode = None;
        fragment {
            void main() {
                outColor0 = vec4(blurColumn(vTexCoord0), 1.0);
            }
        }
    }
}

// Depth of field: what lies well beyond the camera's target is drawn from the blurred picture.
// Nearer than ten units beyond the target nothing is blurred: the quad lies at that distance's
// depth, and the depth test leaves out the pixels of the nearer surfaces before they are shaded.
technique tech_dof {
    pass p0 {
        ZEnable = true;
        ZFunc = LessEqual;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        BlendOp = Add;
        AlphaTestEnable = false;
        CullMode = None;
        vertex {
            void main() {
                float sharpEnd = max(DistanceToTarget + 10.0, CameraNear);
                float depth = CameraFar * (1.0 - CameraNear / sharpEnd) / max(CameraFar - CameraNear, 1e-4);
                gl_Position = screenCover(inPosition, clamp(depth, 0.0, 1.0), true);
            }
        }
        fragment {
            void main() {
                vec2 uv = screenUv(gl_FragCoord.xy);
                float dist = viewDistance(uv);
                float amount = smoothstep(DistanceToTarget + 10.0, DistanceToTarget + 60.0, dist) * 0.8;
                outColor0 = vec4(texture(BlurSampler, uv).rgb, amount);
            }
        }
    }
}

// The sky: a box around the eye, pushed onto the far plane, drawn only where the scene left
// the depth at its cleared far value.
technique tech_skybox {
    pass p0 {
        ZEnable = true;
        ZFunc = LessEqual;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
        CullMode = None;
        vertex {
            out vec3 direction;
            void main() {
                direction = inPosition.xyz;
                vec4 p = vec4(inPosition.xyz, 1.0) * World * ViewProjection;
                gl_Position = p.xyww;
            }
        }
        fragment {
            in vec3 direction;
            void main() {
                outColor0 = vec4(texture(SkyBoxSampler, direction).rgb, 1.0);
            }
        }
    }
}

// A dark line where the depth jumps between neighbouring pixels: the view distance grows with
// the depth, so the nearest of the four neighbours is the one of least depth.
technique tech_outline {
    pass p0 {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        BlendOp = Add;
        AlphaTestEnable = false;
        CullMode = None;
        fragment {
            void main() {
                float here = texture(DepthSampler, vTexCoord0).r;
                float nearest = min(here, min(min(textureOffset(DepthSampler, vTexCoord0, ivec2(1, 0)).r,
                                                  textureOffset(DepthSampler, vTexCoord0, ivec2(-1, 0)).r),
                                              min(textureOffset(DepthSampler, vTexCoord0, ivec2(0, 1)).r,
                                                  textureOffset(DepthSampler, vTexCoord0, ivec2(0, -1)).r)));
                float far = viewDistanceOf(here), near = viewDistanceOf(nearest);
                float jump = (far - near) / max(near, 1e-3);
                outColor0 = vec4(0.0, 0.0, 0.0, smoothstep(0.15, 0.4, jump) * 0.7);
            }
        }
    }
}

// Bloom: the bright part of the picture, blurred and added back.
technique tech_bloom {
    pass p0 {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
        CullMode = None;
        fragment {
            void main() {
                vec3 c = texture(FinalSampler, vTexCoord0).rgb;
                float brightness = max(c.r, max(c.g, c.b));
                outColor0 = vec4(c * max(brightness - 0.6, 0.0) / 0.4 * BloomIntensity, 1.0);
            }
        }
    }
}

// Four texels round the pixel on the diagonals, one and a half texels away: of the two texels
// each such point falls between, the one further on.
technique tech_simple_blur {
    pass p0 {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
        CullMode = None;
        fragment {
            void main() {
                vec3 sum = textureOffset(FinalSampler, vTexCoord0, ivec2(2, 2)).rgb;
                sum += textureOffset(FinalSampler, vTexCoord0, ivec2(-1, 2)).rgb;
                sum += textureOffset(FinalSampler, vTexCoord0, ivec2(2, -1)).rgb;
                sum += textureOffset(FinalSampler, vTexCoord0, ivec2(-1, -1)).rgb;
                outColor0 = vec4(sum * 0.25, 1.0);
            }
        }
    }
}

// The blurred bright part added at half strength.
technique tech_bloom_composed {
    pass p0 {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;
        BlendOp = Add;
        AlphaTestEnable = false;
        CullMode = None;
        fragment {
            void main() {
                outColor0 = vec4(texture(BloomSampler, vTexCoord0).rgb * 0.5, 0.0);
            }
        }
    }
}

// The picture tinted toward red as the player's life runs low. At full life the tint is white,
// which changes no pixel: the quad then covers none.
technique tech_image_effects {
    pass p0 {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = DestColor;
        DestBlend = Zero;
        BlendOp = Add;
        AlphaTestEnable = false;
        CullMode = None;
        vertex {
            void main() { gl_Position = screenCover(inPosition, 0.5, PlayerLife < 100.0); }
        }
        fragment {
            void main() {
                float life = clamp(PlayerLife / 100.0, 0.0, 1.0);
                outColor0 = vec4(mix(vec3(1.0, 0.45, 0.45), vec3(1.0), life), 1.0);
            }
        }
    }
}

// Special vision: the picture (a copy of it) wavers with the time since the vision came on.
technique tech_wiggle {
    pass p0 {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
        CullMode = None;
        fragment {
            void main() {
                float t = WorldTime - WiggleTime;
                vec2 offset = vec2(sin(vTexCoord0.y * 40.0 + t * 6.0), cos(vTexCoord0.x * 30.0 + t * 5.0)) * 0.004;
                outColor0 = vec4(texture(FinalSampler, vTexCoord0 + offset).rgb, 1.0);
            }
        }
    }
}

// The picture darkened toward its corners.
technique tech_vignetting {
    pass p0 {
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        BlendOp = Add;
        AlphaTestEnable = false;
        CullMode = None;
        fragment {
            void main() {
                float edge = length(vTexCoord0 - vec2(0.5)) * 1.41421;
                outColor0 = vec4(0.0, 0.0, 0.0, smoothstep(0.5, 1.0, edge) * 0.75);
            }
        }
    }
}
// ---- end of the post-processing chain --------------------------------------------------------

// ---- Particles ------------------------------------------------------------------------------
// Every particle is one instance of the unit quad (corners 0..1): stream 1 gives its centre
// (inPosition1), colour (inColor1), size (inTexCoord1), atlas frame (inTexCoord2.x) and
// rotation (inTexCoord3, the z angle turns the quad on the screen). The quad faces the camera;
// the plain techniques place the centre with World, the "no_world" ones take it as a world
// point. The "soft" ones fade where the particle comes near the scene's depth. The renderer
// chooses the destination blend (one for additive effects, inverse source alpha otherwise).
int ParticleNumFrames = 1;

glsl {
    // The world position of the quad corner about the centre.
    vec3 particleCorner(vec3 centre, vec2 corner, vec3 size, float angle) {
        vec2 c = (corner - 0.5) * size.xy;
        float s = sin(angle), k = cos(angle);
        c = vec2(c.x * k - c.y * s, c.x * s + c.y * k);
        return centre - CameraLeft * c.x + CameraUp * c.y;
    }
    // The frame's column of an atlas laid out side by side.
    vec2 particleAtlas(vec2 uv, float frame) {
        float frames = float(max(ParticleNumFrames, 1));
        return vec2((mod(floor(frame), frames) + uv.x) / frames, uv.y);
    }
    // Distance from the eye of a projected depth (0 near, 1 far).
    float particleViewDistance(float depth) {
        return CameraNear * CameraFar / (CameraFar - depth * (CameraFar - CameraNear));
    }
    // 0 where the particle meets the scene behind it, 1 half a unit in front of it.
    float particleSoftness(vec4 clip) {
        vec2 ndc = clip.xy / clip.w;
        vec2 screen = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
        float scene = particleViewDistance(texture(DepthSampler, screen).r);
        float own = particleViewDistance(clip.z / clip.w);
        return clamp((scene - own) / 0.5, 0.0, 1.0);
    }
}

technique tech_particles {
    pass p0 {
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        AlphaTestEnable = false;
        SrcBlend = SrcAlpha;
        CullMode = None;
        vertex {
            out vec2 texCoord;
            out vec4 colour;
            void main() {
                vec3 centre = (vec4(inPosition1.xyz, 1.0) * World).xyz;
                vec3 world = particleCorner(centre, inPosition.xy, inTexCoord1.xyz, inTexCoord3.z);
                texCoord = particleAtlas(inTexCoord0.xy, inTexCoord2.x);
                colour = inColor1;
                gl_Position = vec4(world, 1.0) * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec4 colour;
            void main() {
                outColor0 = clamp(texture(DiffuseSampler, texCoord) * colour, 0.0, 1.0);
            }
        }
    }
}

technique tech_particles_no_world {
    pass p0 {
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        AlphaTestEnable = false;
        SrcBlend = SrcAlpha;
        CullMode = None;
        vertex {
            out vec2 texCoord;
            out vec4 colour;
            void main() {
                vec3 world = particleCorner(inPosition1.xyz, inPosition.xy, inTexCoord1.xyz, inTexCoord3.z);
                texCoord = particleAtlas(inTexCoord0.xy, inTexCoord2.x);
                colour = inColor1;
                gl_Position = vec4(world, 1.0) * ViewProjection;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec4 colour;
            void main() {
                outColor0 = clamp(texture(DiffuseSampler, texCoord) * colour, 0.0, 1.0);
            }
        }
    }
}

technique tech_particles_soft {
    pass p0 {
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        AlphaTestEnable = false;
        SrcBlend = SrcAlpha;
        CullMode = None;
        vertex {
            out vec2 texCoord;
            out vec4 colour;
            out vec4 clip;
            void main() {
                vec3 centre = (vec4(inPosition1.xyz, 1.0) * World).xyz;
                vec3 world = particleCorner(centre, inPosition.xy, inTexCoord1.xyz, inTexCoord3.z);
                texCoord = particleAtlas(inTexCoord0.xy, inTexCoord2.x);
                colour = inColor1;
                clip = vec4(world, 1.0) * ViewProjection;
                gl_Position = clip;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec4 colour;
            in vec4 clip;
            void main() {
                vec4 c = clamp(texture(DiffuseSampler, texCoord) * colour, 0.0, 1.0);
                outColor0 = vec4(c.rgb, c.a * particleSoftness(clip));
            }
        }
    }
}

technique tech_particles_no_world_soft {
    pass p0 {
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        AlphaTestEnable = false;
        SrcBlend = SrcAlpha;
        CullMode = None;
        vertex {
            out vec2 texCoord;
            out vec4 colour;
            out vec4 clip;
            void main() {
                vec3 world = particleCorner(inPosition1.xyz, inPosition.xy, inTexCoord1.xyz, inTexCoord3.z);
                texCoord = particleAtlas(inTexCoord0.xy, inTexCoord2.x);
                colour = inColor1;
                clip = vec4(world, 1.0) * ViewProjection;
                gl_Position = clip;
            }
        }
        fragment {
            in vec2 texCoord;
            in vec4 colour;
            in vec4 clip;
            void main() {
                vec4 c = clamp(texture(DiffuseSampler, texCoord) * colour, 0.0, 1.0);
                outColor0 = vec4(c.rgb, c.a * particleSoftness(clip));
            }
        }
    }
}
// ---- end of particles -----------------------------------------------------------------------

// ---- Lights and shadow decals -------------------------------------------------------------
// Each light or decal is the renderer's sphere volume drawn into the light target after the
// G-buffer pass. Only the volume's far side is drawn, so every pixel it covers is shaded once,
// wherever the camera stands: the sphere mesh's outward faces run clockwise for a left-handed
// view, so under the game's right-handed cameras they run counter-clockwise on the screen, and
// culling those faces drops the near side. The far side is depth-tested against the scene
// (greater or equal): a surface behind it lies outside the volume, and its pixels are skipped
// before they are shaded, as is the sky. Each pixel takes the surface behind it from the depth
// and normal targets. The renderer sets the blend operation: minimum for the decals and blob
// spots, which can only darken (the light target's colour and its ambient share in alpha
// alike), addition for the point lights, which add colour and leave the ambient share as it is.
float4x4 InvertWVP;
float3 LightPosition;
float3 LightColor = {1.0, 1.0, 1.0};
float LightRadius = 1.0;
float LightIntensity = 1.0;
// The height over a surface at which the game asks the lights about a player standing on it:
// its feet, under the middle of a body that stands 0.9 over level ground. The point lights'
// pools are measured from there, so a pool's rim is where a player standing there stops being
// lit.
float FeetHeight = 0.3;

glsl {
    // The G-buffer texel under a pixel of the light target (its gl_FragCoord.xy).
    vec2 lightTargetUv(vec2 pixel) { return pixel * vec2(ScreenWidth, ScreenHeight); }
    // The world position of the surface seen at uv; false where nothing was drawn.
    bool surfaceAt(vec2 uv, out vec3 world) {
        float depth = texture(DepthSampler, uv).r;
        if (depth >= 1.0) return false;
        vec4 h = vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0) * InvertViewProjection;
        if (abs(h.w) < 1e-8) return false;
        world = h.xyz / h.w;
        return true;
    }
    // Light colours come as fractions or as bytes (0 to 255): a colour with a part above 1 is
    // taken as bytes.
    vec3 lightColour() {
        vec3 c = max(LightColor, vec3(0.0));
        return max(c.r, max(c.g, c.b)) > 1.0 ? c / 255.0 : c;
    }
    // What a dark spot lets through, for the minimum blend: the light it leaves in colour, and
    // as the ambient share the brightest part of that light.
    vec4 spotLevel(vec3 light) { return vec4(light, max(light.r, max(light.g, light.b))); }
}

// The sphere volume: the renderer's sphere mesh under "World".
technique tech_pointlights {
    pass p0 {
        ZEnable = true;
        ZFunc = GreaterEqual;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        AlphaTestEnable = false;
        SrcBlend = One;
        DestBlend = One;
        CullMode = CCW;
        vertex {
            void main() { gl_Position = vec4(inPosition.xyz, 1.0) * World * ViewProjection; }
        }
        fragment {
            // The light reaches as far as "LightRadius" from the feet of a player standing on
            // the surface ("FeetHeight" over it), the distance within which the game counts the
            // player lit: its pool on the ground is where it gives a player away. It falls off
            // mildly toward the rim, ends over the last few centimetres inside it, so that it
            // still shows plainly a step inside the rim, and adds nothing beyond, on the faces
            // turned toward it. The volume (5 x "LightRadius") only bounds the pixels shaded.
            void main() {
                const float rimWidth = 0.04;
                vec2 uv = lightTargetUv(gl_FragCoord.xy);
                vec3 world;
                float reach = LightRadius;
                if (reach <= 0.0 || LightIntensity <= 0.0 || !surfaceAt(uv, world)) discard;
                float dist = length(LightPosition - (world + vec3(0.0, FeetHeight, 0.0)));
                if (dist >= reach) discard;
                vec3 toLight = LightPosition - world;
                float toSurface = length(toLight);
                vec3 n = texture(NormalSampler, uv).xyz * 2.0 - 1.0;
                float facing =
                    toSurface > 1e-4 && dot(n, n) > 1e-6 ? max(dot(normalize(n), toLight / toSurface), 0.0) : 1.0;
                float share = dist / reach;
                float fade = (1.0 - 0.5 * share * share) * (1.0 - smoothstep(reach - rimWidth, reach, dist));
                outColor0 = vec4(lightColour() * LightIntensity * fade * facing, 0.0);
            }
        }
    }
}

// A blob light: a soft spot of its colour under a character, within twice "LightRadius" across
// and the volume's height (1.25 x "LightRadius") above and below.
technique tech_blob {
    pass p0 {
        ZEnable = true;
        ZFunc = GreaterEqual;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        AlphaTestEnable = false;
        SrcBlend = One;
        DestBlend = One;
        CullMode = CCW;
        vertex {
            void main() { gl_Position = vec4(inPosition.xyz, 1.0) * World * ViewProjection; }
        }
        fragment {
            void main() {
                vec3 world;
                if (!surfaceAt(lightTargetUv(gl_FragCoord.xy), world)) discard;
                vec3 d = world - LightPosition;
                float across = clamp(1.0 - length(d.xz) / (2.0 * LightRadius), 0.0, 1.0);
                float upDown = clamp(1.0 - abs(d.y) / (1.25 * LightRadius), 0.0, 1.0);
                float amount = across * upDown;
                if (amount <= 0.0) discard;
                outColor0 = spotLevel(mix(vec3(1.0), lightColour(), amount));
            }
        }
    }
}

// A shadow volume's decal: the surfaces inside the volume's sphere ("LightRadius" round, the
// radius within which the volume hides) go black, softly toward its rim.
technique tech_decal {
    pass p0 {
        ZEnable = true;
        ZFunc = GreaterEqual;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        AlphaTestEnable = false;
        SrcBlend = One;
        DestBlend = One;
        CullMode = CCW;
        vertex {
            void main() { gl_Position = vec4(inPosition.xyz, 1.0) * World * ViewProjection; }
        }
        fragment {
            void main() {
                vec3 world;
                if (!surfaceAt(lightTargetUv(gl_FragCoord.xy), world)) discard;
                float dist = length(world - LightPosition);
                if (LightRadius <= 0.0 || dist >= LightRadius) discard;
                float amount = 1.0 - smoothstep(0.6 * LightRadius, LightRadius, dist);
                outColor0 = spotLevel(vec3(1.0 - amount));
            }
        }
    }
}
// ---- End of lights and shadow decals -------------------------------------------------------

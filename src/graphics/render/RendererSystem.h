#pragma once
// The deferred renderer. It owns the screen-size render targets, a few fixed meshes and
// textures, the sprite through which every 2D image is drawn, the name of the effect technique
// last set, the fog range and the stereo parameter texture, and draws everything through the
// one effect of the application.
//
// A frame (draw mode 0): every render target is cleared, the per-frame effect parameters are
// set, the models are drawn into the G-buffer (colour, normal, depth and light targets), the
// composition pass combines them into finalRT, the post-processing chain (while post effects
// are on) works on finalRT and the final pass copies finalRT to the back buffer. Draw mode 1
// draws the models straight into the back buffer, mode 2 the same in wireframe, mode 3 the
// intermediate targets as a 3 x 3 grid.
//
// Made on first use once the device exists (without a device it makes no device objects and
// draws nothing); lives until the program ends. Nothing is made or released per level.
#include <string>

#include "platform/gfx/ShapeMesh.h"
#include "platform/gfx/Sprite.h"
#include "platform/math/Math3D.h"

class Camera;
class Entity;
class LightComponent;
class ModelComponent;
class ShadowComponent;
class TransformComponent;
class World;
struct StereoParameters;

class RendererSystem {
public:
    static RendererSystem& getInstance();
    // The renderer when it has been made, without making it.
    static RendererSystem* existing();
    ~RendererSystem();
    RendererSystem(const RendererSystem&) = delete;
    RendererSystem& operator=(const RendererSystem&) = delete;

    // Start-up: the stereo record and texture, the particle quad file, the box, sphere, skybox
    // and sprite, the render targets, the fixed textures, the effect and the fog range.
    void init();
    // Releases everything the renderer made on the device (and the effect), before the device goes.
    void releaseDeviceObjects();

    // The nine targets at the back-buffer size, and their release.
    void createRenderTargets();
    void releaseRenderTargets();
    // Around a device reset: the default-pool objects go and come back.
    void onLostDevice();
    void onResetDevice();

    // One frame, between the device's beginScene and endScene.
    void renderFrame();
    // One fixed update: the culling camera, then the particle effects.
    void update(float dt);
    // Kept until set again; a level without fog keeps the previous level's range.
    void setFog(float start, float end);
    // Loads the effect file again (the load retries until it compiles); true.
    bool reloadShaders();
    // The technique cache: the effect is told only when the name differs from the last one set
    // in this frame.
    void setTechnique(const std::string& name);
    // Target 0 the back buffer, targets 1 to 3 none.
    void restoreBackBuffer();

    // The steps of a frame.
    void clearRenderTargets();
    void setFrameConstants();
    void renderGBuffer();
    void renderComposition();
    void renderFinal();
    // Rewrites the stereo parameter texture when the stereo values changed.
    void updateStereoTexture(bool force);

    // The light pass, between the G-buffer and the composition: the shadow volumes' decals and
    // the blob lights darken lightRT (minimum blending), the point lights add to it, and the
    // last directional light gives the effect its "LightDir". Ends on the back buffer.
    void renderLights();
    // One shadow volume as a decal that darkens the surfaces inside it, unless it is out of view
    // or has no radius; leaves the blend operation at addition.
    void renderShadowDecal(TransformComponent* transform, ShadowComponent* shadow);
    // One light of kind 4 or 3 as a sphere volume around it, unless the volume is out of view or
    // the light has no radius. A blob light leaves the blend operation at addition.
    void renderBlobLight(TransformComponent* transform, LightComponent* light);
    void renderPointLight(TransformComponent* transform, LightComponent* light);

    // Model drawing: the G-buffer pass and its per-model steps.
    void renderModelsDeferred();
    void drawModelDeferred(Entity* entity);
    void drawStaticModel(ModelComponent* model, bool lowDetail);
    void drawSkinnedModel(ModelComponent* model);
    void setModelRenderStates(ModelComponent* model);
    void restoreModelRenderStates(ModelComponent* model);
    // The forward passes of the post-processing chain, into finalRT.
    void renderForwardBeforeOutline();
    void renderForwardPass();
    // The late particle effects into finalRT, after the forward pass; nothing while particles
    // are off.
    void renderParticles();
    // Every effect of that pass (late or early) that is not culled, into the current target.
    void drawParticleEffects(bool late);
    // Draw modes 1 and 2: every visible model straight into the back buffer.
    void renderAllForward();

    // The post-processing chain, on finalRT after the composition while post effects are on:
    // fog, depth of field, sky, the forward models around the outline, bloom, the image
    // effects, the special-vision wiggle and vignetting, in this order.
    void renderPostChain();
    void applyFog();
    void applyDepthOfField();
    void renderSkybox();
    void applyOutline();
    void applyBloom();
    void applyImageEffects();
    void applyWiggle();
    void applyVignetting();

    // The overlay image: alpha blending through the sprite with the caller's transform; leaves
    // destination blend INVSRCALPHA and Z writes on.
    void drawSprite(platform::gfx::Texture* texture, const Matrix* transform, platform::gfx::Color colour);
    // The image scaled about the origin, then moved by translation.
    void drawSpriteScaled(Vector2 rotationCentre, Vector2 translation, platform::gfx::Texture* texture,
                          Vector2 scaling, platform::gfx::Color colour);
    // The image with its centre at position, under the transform the sprite kept from the last
    // of the two operations above.
    void drawSpriteAt(Vector3 centre, Vector3 position, platform::gfx::Texture* texture, platform::gfx::Color colour);

    World* world = nullptr;
    float fogStart = 1.0f;
    float fogEnd = 35.0f;
    // The active camera's, taken again by every update and frame; read by every culling test.
    Camera* camera = nullptr;
    platform::gfx::Texture* colorRT = nullptr;
    platform::gfx::Texture* normalRT = nullptr;
    platform::gfx::Texture* depthRT = nullptr;
    platform::gfx::Texture* lightRT = nullptr;
    platform::gfx::Texture* finalRT = nullptr;
    platform::gfx::Texture* scratchA = nullptr;
    platform::gfx::Texture* scratchB = nullptr;
    platform::gfx::Texture* scratchC = nullptr;
    platform::gfx::Texture* scratchD = nullptr;
    platform::gfx::CubeTexture* skyboxTexture = nullptr;
    // Owned by the texture cache.
    platform::gfx::Texture* noiseTexture = nullptr;
    platform::gfx::Mesh* boxMesh = nullptr;
    platform::gfx::Mesh* sphereMesh = nullptr;
    platform::gfx::Sprite* sprite = nullptr;
    // The texture cache's, with a reference of the renderer's own.
    platform::gfx::Texture* shadowCreationTexture = nullptr;
    std::string currentTechnique;
    StereoParameters* stereo = nullptr;
    platform::gfx::Texture* stereoTexture = nullptr;

private:
    RendererSystem();
    void createStereoTexture();
    // Whether the stereo driver reports stereo active (never without the driver).
    bool stereoActive() const;
    // Draw mode 3: the deferred steps with their images on the back buffer as a grid.
    void renderTargetView();
    void drawGridCell(platform::gfx::Texture* texture, int column, int row);
    // A full-screen quad through the technique, into the current target 0.
    void drawScreenPass(const char* technique);
    // Whether the box around the point is out of the camera's view (always without a camera).
    bool volumeOutside(const Vector3& centre, const Vector3& halfExtents) const;
    // Every pass of the current technique draws the sphere mesh.
    void drawVolume();
    // Target i = the top-level surface of the texture.
    void setTextureTarget(unsigned index, platform::gfx::Texture* texture);
    // One screen pass of the post chain: source bound as "FinalRT", drawn into target.
    void screenStep(platform::gfx::Texture* target, platform::gfx::Texture* source, const char* technique);
};

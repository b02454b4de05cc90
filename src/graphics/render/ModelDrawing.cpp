// The models: culled against the active camera and drawn group by group, material i for mesh
// group i, into the G-buffer, the forward passes of the post chain, or straight into the back
// buffer in the debug draw modes. A model whose mesh did not load, or that has no material, is
// left out of every pass. A model with a character is drawn skinned, every group of every mesh
// of its core model with material g for group g; its own mesh only gives its bounds.
#include <cmath>

#include "core/Application.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "graphics/camera/Camera.h"
#include "graphics/character/CCoreModel.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/ModelPlacement.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

namespace gfx = platform::gfx;

namespace {

// Callers test this first: the static group loops read the mesh without a check of their own. A
// character also needs a mesh here, because its bounds come from it.
bool drawable(const ModelComponent& model) { return model.getMesh() && !model.getMaterials().empty(); }

// Without a camera everything counts as outside, so no model is drawn and a caller that got past
// this test can read the camera's eye and fov without checking the pointer.
bool outsideView(const Camera* camera, const ModelPlacement& placement) {
    return !camera || camera->frustum.classifyBox(placement.box) == Frustum::Outside;
}

// The camera must not be null here; the callers run outsideView first, which turns a null camera
// into an early exit.
float distanceToEye(const Camera* camera, const Vector3& position) {
    const Vector3 eye(camera->eye.x, camera->eye.y, camera->eye.z);
    Vector3 difference;
    vec3Subtract(&difference, &position, &eye);
    return vec3Length(&difference);
}

// All six slots are written, also those the material has no texture for, so a static group does
// not draw with a slot left over from the group before it.
void setMaterialTextures(gfx::Effect* effect, const Material& material) {
    effect->setTexture("Diffuse", material.diffuse);
    effect->setTexture("Diffuse2", material.diffuse2);
    effect->setTexture("Lightmap", material.lightmap);
    effect->setTexture("Mask", material.mask);
    effect->setTexture("Normal", material.normalmap);
    effect->setTexture("Emissive", material.emissive);
}

// The technique a static group of the forward passes draws with, from its material's.
std::string forwardTechnique(const ModelComponent& model, const std::string& materialTechnique) {
    // The additive flag wins over the material: an additive model with a "tech_lightmap" material
    // draws with "tech_fwd_basic_forced", not "tech_fwd_lightmap".
    if (model.hasFlag("additive")) return "tech_fwd_basic_forced";
    if (materialTechnique == "tech_basic") return "tech_fwd_basic";
    if (materialTechnique == "tech_lightmap") return "tech_fwd_lightmap";
    if (materialTechnique == "tech_mix_lightmap") return "tech_fwd_mixlightmap";
    if (materialTechnique == "tech_mix") return "tech_fwd_mix";
    // A name without a forward counterpart in this list is used as it is, so a material may also
    // name a forward technique directly.
    return materialTechnique;
}

// Every pass of the current technique draws the group.
void drawGroup(gfx::Effect* effect, CMesh* mesh, int group) {
    // Matrices, tint, textures and technique must be set before this call. begin fills in the pass
    // count, so a technique with two passes renders the group twice.
    effect->commitChanges();
    unsigned passes = 0;
    effect->begin(&passes, 0);
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect->beginPass(pass);
        mesh->renderGroup(group);
        effect->endPass();
    }
    effect->end();
}

// Every pass of the current technique draws the character's group.
void drawSkinnedGroup(gfx::Effect* effect, CharacterInstance* character, int group, int mesh) {
    // Works like drawGroup, but the geometry comes from the character. The group index comes
    // before the mesh index, here and in the callbacks of forEachSkinnedGroup.
    effect->commitChanges();
    unsigned passes = 0;
    effect->begin(&passes, 0);
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect->beginPass(pass);
        character->renderSkinnedGroup(group, mesh);
        effect->endPass();
    }
    effect->end();
}

// Calls draw(group, mesh) for every group of every mesh of the character's core model.
template <class Draw>
void forEachSkinnedGroup(CharacterInstance* character, Draw draw) {
    // A character without a core model draws no group, though its caller still adds it to
    // drawnObjects.
    if (!character->getCCoreModel()) return;
    const std::vector<CMesh*>& meshes = character->getCCoreModel()->getMeshes();
    // The group index starts again at 0 for each mesh, so the meshes share the material list. Two
    // meshes with 2 and 3 groups give the calls (0,0), (1,0), (0,1), (1,1), (2,1), and material 0
    // serves the first group of both.
    for (size_t i = 0; i < meshes.size(); ++i)
        for (size_t g = 0; g < meshes[i]->getGroups().size(); ++g) draw(int(g), int(i));
}

// This resets the device's own world transform, which is separate from the effect's "World"
// parameter that the models here are placed with.
void setWorldIdentity() {
    Matrix identity;
    application.device->setTransform(gfx::TsWorld, matrixIdentity(&identity));
}

}  // namespace

// Destination blend and depth writing are set for both kinds of model, so they do not depend on
// what was drawn before. Culling is touched only for "no_cull" and otherwise relies on the
// clockwise mode each pass sets at its start. Pair each call with restoreModelRenderStates.
void RendererSystem::setModelRenderStates(ModelComponent* model) {
    gfx::Device* device = application.device;
    if (model->hasFlag("no_cull")) device->setRenderState(gfx::RsCullMode, gfx::CullNone);
    const bool additive = model->hasFlag("additive");
    device->setRenderState(gfx::RsDestBlend, additive ? gfx::BlendOne : gfx::BlendInvSrcAlpha);
    // An additive surface leaves the depth buffer alone, so something drawn later behind it still
    // passes the depth test and is not cut out by it.
    device->setRenderState(gfx::RsZWriteEnable, additive ? 0 : 1);
}

// The flags are read again here, so "no_cull" must not change between the two calls: clearing it
// in between would leave culling off for the models that follow.
void RendererSystem::restoreModelRenderStates(ModelComponent* model) {
    gfx::Device* device = application.device;
    if (model->hasFlag("no_cull")) device->setRenderState(gfx::RsCullMode, gfx::CullClockwise);
    device->setRenderState(gfx::RsDestBlend, gfx::BlendInvSrcAlpha);
    device->setRenderState(gfx::RsZWriteEnable, 1);
}

// --- G-buffer --------------------------------------------------------------------------------

void RendererSystem::renderModelsDeferred() {
    // setFrameConstants does not set the cull mode, so the pass sets the mode that
    // restoreModelRenderStates later goes back to.
    application.device->setRenderState(gfx::RsCullMode, gfx::CullClockwise);
    for (auto [entity, model] : EntityManager::getInstance().getComponents<ModelComponent>()) {
        (void)model;
        drawModelDeferred(entity);
    }
}

// Decides whether the G-buffer gets this model and at which detail. The tests on flags and tags
// come before the placement, which costs a matrix conversion and a frustum test. World matrix and
// render states are set here for the whole model, and the draw functions rely on that.
void RendererSystem::drawModelDeferred(Entity* entity) {
    auto* model = EntityManager::getInstance().getComponent<ModelComponent>(entity);
    if (!model || !entity->active || !model->enabled || !drawable(*model)) return;
    const bool character = model->getCharacter() != nullptr;
    // Enemies in special vision and the player seen from close by are the forward pass's.
    if (character && entity->tag == "ENEMY" && world->specialVision) return;
    // Models with this flag, characters included, are left to the forward passes of the post
    // chain.
    if (model->hasFlag("forward")) return;
    ModelPlacement placement;
    if (!placeModel(entity, *model, placement) || outsideView(camera, placement)) return;
    // Measured to the origin of the world matrix, not to the centre of the box, so a mesh modelled
    // far from its origin is judged by the origin's distance.
    const float d = distanceToEye(camera, placement.position);
    // The angle that half the box's diagonal fills as seen from the eye. A half diagonal of 1 at
    // distance 10 gives atan(0.1), about 0.1. At distance 0 the ratio is infinite and the angle
    // becomes a quarter turn, so the model counts as large.
    const float size = std::atan(vec3Length(&placement.box.halfExtents) / d);
    // Too small on screen to be worth drawing. With a fov of 1.0 the limit is 0.02, so a model
    // with a half diagonal of 1 disappears at about 50 units.
    if (size < camera->fov / 50.0f) return;
    // The limit of 1.0 must stay equal to the one in renderForwardPass; if they differed, the
    // player would be drawn twice or not at all in the range between them.
    if (character && entity->tag == "PLAYER" && d < 1.0f) return;
    // With a fov of 1.0 the limit is 0.125, which a half diagonal of 1 falls below at about 8
    // units. Only static models use the result.
    const bool lowDetail = size < camera->fov * 0.125f;

    gfx::Effect* effect = application.effect;
    effect->setMatrix("World", &placement.world);
    setModelRenderStates(model);
    if (character)
        drawSkinnedModel(model);
    else
        drawStaticModel(model, lowDetail);
    restoreModelRenderStates(model);
    application.device->setTexture(0, nullptr);
    DebugFlags::getInstance().drawnObjects += 1;
}

void RendererSystem::drawStaticModel(ModelComponent* model, bool lowDetail) {
    gfx::Effect* effect = application.effect;
    const std::vector<Material*>& materials = model->getMaterials();
    if (materials.empty()) return;
    // The switch is optional: without a low-detail mesh the full one is drawn at any size. Both
    // meshes index the same material list, so their groups must be in the same order.
    CMesh* mesh = lowDetail && model->getLowDetailMesh() ? model->getLowDetailMesh() : model->getMesh();
    std::string technique = materials[0]->technique;
    // Four floats are read starting at x, so the tint's alpha in w goes along with the colour.
    effect->setFloatArray("DiffuseColor", &model->tint.x, 4);
    const int groups = int(mesh->getGroups().size());
    for (int g = 0; g < groups; ++g) {
        // A group past the end of the list keeps the technique and textures of the group before
        // it: with 2 materials and 3 groups, group 2 draws with material 1.
        if (size_t(g) < materials.size()) {
            technique = materials[size_t(g)]->technique;
            setMaterialTextures(effect, *materials[size_t(g)]);
        }
        setTechnique(technique);
        drawGroup(effect, mesh, g);
    }
    application.device->setTexture(0, nullptr);
    setWorldIdentity();
}

void RendererSystem::drawSkinnedModel(ModelComponent* model) {
    gfx::Effect* effect = application.effect;
    const std::vector<Material*>& materials = model->getMaterials();
    if (materials.empty()) return;
    std::string technique = materials[0]->technique;
    effect->setFloatArray("DiffuseColor", &model->tint.x, 4);
    // The technique is captured by reference and lives across the meshes, so a group without a
    // material carries on with the last one used, even if that came from the previous mesh.
    forEachSkinnedGroup(model->getCharacter(), [&](int g, int mesh) {
        if (size_t(g) < materials.size()) {
            const Material& material = *materials[size_t(g)];
            technique = material.technique;
            // The technique changes even when there is no current diffuse texture; only the four
            // textures then stay as the group before left them.
            if (material.currentDiffuse) {
                effect->setTexture("Diffuse", material.currentDiffuse);
                effect->setTexture("Mask", material.mask);
                effect->setTexture("Normal", material.normalmap);
                effect->setTexture("Emissive", material.emissive);
            }
        }
        setTechnique(technique);
        drawSkinnedGroup(effect, model->getCharacter(), g, mesh);
    });
    application.device->setTexture(0, nullptr);
    setWorldIdentity();
}

// --- forward passes of the post chain --------------------------------------------------------

namespace {

// The static forward group loop: each group with its material's textures and mapped technique;
// a group past the material list keeps what the group before it in this pass had.
void drawForwardGroups(RendererSystem& renderer, ModelComponent* model, std::string& technique) {
    gfx::Effect* effect = application.effect;
    const std::vector<Material*>& materials = model->getMaterials();
    CMesh* mesh = model->getMesh();
    const int groups = int(mesh->getGroups().size());
    for (int g = 0; g < groups; ++g) {
        if (size_t(g) < materials.size()) {
            technique = materials[size_t(g)]->technique;
            setMaterialTextures(effect, *materials[size_t(g)]);
        }
        // The mapping is applied at the moment of use, so the shared string keeps the material's
        // own name and a group without a material is mapped from that same name.
        renderer.setTechnique(forwardTechnique(*model, technique));
        renderer.setModelRenderStates(model);
        drawGroup(effect, mesh, g);
        renderer.restoreModelRenderStates(model);
    }
}

// The skinned forward loop: every group of the character with the pass's technique; a group
// with a diffuse texture binds its material's textures, another keeps the ones before it.
void drawSkinnedForwardGroups(RendererSystem& renderer, ModelComponent* model, const std::string& technique) {
    gfx::Effect* effect = application.effect;
    const std::vector<Material*>& materials = model->getMaterials();
    forEachSkinnedGroup(model->getCharacter(), [&](int g, int mesh) {
        if (size_t(g) < materials.size() && materials[size_t(g)]->currentDiffuse) {
            const Material& material = *materials[size_t(g)];
            effect->setTexture("Diffuse", material.diffuse);
            effect->setTexture("Normal", material.normalmap);
            effect->setTexture("Emissive", material.emissive);
            effect->setTexture("Mask", material.mask);
        }
        // The pass chooses one technique for the whole character; the techniques named by its
        // materials play no part here.
        renderer.setTechnique(technique);
        renderer.setModelRenderStates(model);
        drawSkinnedGroup(effect, model->getCharacter(), g, mesh);
        renderer.restoreModelRenderStates(model);
    });
}

}  // namespace

void RendererSystem::renderForwardBeforeOutline() {
    gfx::Device* device = application.device;
    gfx::Effect* effect = application.effect;
    device->setRenderState(gfx::RsCullMode, gfx::CullClockwise);
    setTextureTarget(0, finalRT);
    // The early particles go into the target before the models. They may leave the destination
    // blend additive, which setModelRenderStates overwrites for each group drawn afterwards.
    if (DebugFlags::getInstance().particlesOn) drawParticleEffects(false);
    std::string technique;
    for (auto [entity, model] : EntityManager::getInstance().getComponents<ModelComponent>()) {
        if (!entity->active || !model->enabled || !drawable(*model)) continue;
        if (!model->hasFlag("forward") || !model->hasFlag("before_outline")) continue;
        ModelPlacement placement;
        if (!placeModel(entity, *model, placement) || outsideView(camera, placement)) continue;
        effect->setMatrix("World", &placement.world);
        effect->setFloatArray("DiffuseColor", &model->tint.x, 4);
        drawForwardGroups(*this, model, technique);
        DebugFlags::getInstance().drawnObjects += 1;
    }
    // Needed when no model was drawn after an additive particle effect; otherwise its blend mode
    // would carry over into the outline step that follows.
    device->setRenderState(gfx::RsDestBlend, gfx::BlendInvSrcAlpha);
    restoreBackBuffer();
}

void RendererSystem::renderForwardPass() {
    gfx::Device* device = application.device;
    gfx::Effect* effect = application.effect;
    device->setRenderState(gfx::RsCullMode, gfx::CullClockwise);
    setTextureTarget(0, finalRT);
    std::string technique;
    for (auto [entity, model] : EntityManager::getInstance().getComponents<ModelComponent>()) {
        if (!entity->active || !model->enabled || !drawable(*model)) continue;
        ModelPlacement placement;
        if (!placeModel(entity, *model, placement) || outsideView(camera, placement)) continue;
        effect->setMatrix("World", &placement.world);
        effect->setFloatArray("DiffuseColor", &model->tint.x, 4);
        const bool character = model->getCharacter() != nullptr;
        // The order of the cases matters: a "forward" enemy in special vision gets the special
        // vision technique, and a "forward" player closer than 1.0 gets the transparent one,
        // before the plain skinned case is tried.
        if (character && world->specialVision && entity->tag == "ENEMY")
            drawSkinnedForwardGroups(*this, model, "tech_fwd_special_vision");
        else if (character && entity->tag == "PLAYER" && distanceToEye(camera, placement.position) < 1.0f)
            drawSkinnedForwardGroups(*this, model, "tech_fwd_shadow_transparent");
        else if (character && model->hasFlag("forward"))
            drawSkinnedForwardGroups(*this, model, "tech_fwd_skin");
        else if (!character && model->hasFlag("forward"))
            drawForwardGroups(*this, model, technique);
        else
            continue;  // drawn in the G-buffer
        // Models left to the G-buffer skip this line through the continue, so this pass does not
        // count them a second time.
        DebugFlags::getInstance().drawnObjects += 1;
    }
    restoreBackBuffer();
}

// --- debug draw modes ------------------------------------------------------------------------

void RendererSystem::renderAllForward() {
    // Draws into whatever target is bound, without G-buffer, lights or post chain. The fill mode
    // is left alone because renderFrame sets wireframe around this call for draw mode 2.
    gfx::Device* device = application.device;
    gfx::Effect* effect = application.effect;
    device->setRenderState(gfx::RsCullMode, gfx::CullClockwise);
    device->setRenderState(gfx::RsZEnable, 1);
    device->setRenderState(gfx::RsAlphaTestEnable, 1);
    device->setRenderState(gfx::RsZWriteEnable, 1);
    device->setRenderState(gfx::RsZFunc, gfx::CmpLess);
    device->setRenderState(gfx::RsAlphaBlendEnable, 1);
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpAdd);
    device->setRenderState(gfx::RsSrcBlend, gfx::BlendSrcAlpha);
    device->setRenderState(gfx::RsDestBlend, gfx::BlendInvSrcAlpha);
    for (auto [entity, model] : EntityManager::getInstance().getComponents<ModelComponent>()) {
        if (!entity->active || !model->enabled || !drawable(*model)) continue;
        ModelPlacement placement;
        if (!placeModel(entity, *model, placement) || outsideView(camera, placement)) continue;
        setModelRenderStates(model);
        effect->setMatrix("World", &placement.world);
        const std::vector<Material*>& materials = model->getMaterials();
        if (CharacterInstance* character = model->getCharacter()) {
            forEachSkinnedGroup(character, [&](int g, int mesh) {
                setTechnique("tech_fwd_skin");
                // A group without a material or a current diffuse texture is still drawn, with the
                // textures bound before it.
                if (size_t(g) < materials.size() && materials[size_t(g)]->currentDiffuse) {
                    effect->setTexture("Diffuse", materials[size_t(g)]->currentDiffuse);
                    effect->setTexture("Normal", materials[size_t(g)]->normalmap);
                }
                drawSkinnedGroup(effect, character, g, mesh);
            });
        } else {
            CMesh* mesh = model->getMesh();
            const int groups = int(mesh->getGroups().size());
            for (int g = 0; g < groups; ++g) {
                // A group past the list gets no material and falls back to "tech_fwd_basic",
                // unlike in drawStaticModel, where it keeps the technique before it. Its textures
                // do stay those of the group before.
                const Material* material = size_t(g) < materials.size() ? materials[size_t(g)] : nullptr;
                // Only "tech_lightmap" keeps its lightmap technique in this mode; mixed materials
                // and additive models use the basic one.
                setTechnique(material && material->technique == "tech_lightmap" ? "tech_fwd_lightmap" : "tech_fwd_basic");
                if (material) setMaterialTextures(effect, *material);
                drawGroup(effect, mesh, g);
            }
        }
        restoreModelRenderStates(model);
        device->setTexture(0, nullptr);
        DebugFlags::getInstance().drawnObjects += 1;
    }
    setWorldIdentity();
}

/*
 * Builds entities from the parser's callbacks. A start element creates or opens an object and sets
 * currentTag; the text that follows is sent by that tag to a handler, which acts on the open
 * entity, model, material or light; an end element closes what it opened. Because this state lives
 * in members between calls, the order in the level file matters: most texts that arrive before
 * their object is open are ignored. The sets and maps of reports and failures cover a single read
 * and are emptied by onParseStart.
 */
#include "core/scene/TSceneManager.h"

#include <cstdio>

#include "core/DebugOutput.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/scene/EffectElement.h"
#include "core/scene/GuardElements.h"
#include "core/scene/LevelDamage.h"
#include "core/scene/LevelRails.h"
#include "core/scene/LevelSound.h"
#include "core/scene/LightElement.h"
#include "core/scene/PhysicsElement.h"
#include "core/scene/SceneElements.h"
#include "core/scene/PlayerSetUp.h"
#include "core/scene/SceneTextParsing.h"
#include "core/script/FadeManager.h"
#include "core/script/TriggerComponent.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/TextureManager.h"

namespace {

// The texture slots a material text may name.
struct TextureSlot {
    const char* tag;
    // A pointer to member, so that one loop in setTexture can fill whichever slot the tag names.
    platform::gfx::Texture* Material::*slot;
};
const TextureSlot textureSlots[] = {
    {"diffuse", &Material::diffuse},     {"diffuse2", &Material::diffuse2},   {"diffuse3", &Material::diffuse3},
    {"mask", &Material::mask},           {"normalmap", &Material::normalmap}, {"bumpmap", &Material::bumpmap},
    {"emissive", &Material::emissive},   {"lightmap", &Material::lightmap},
};

// Each name is both the element's tag and the key under which setFlag stores the value in the
// model's flags.
const char* const renderFlags[] = {"no_cull", "additive", "forward", "before_outline"};

}  // namespace

TSceneManager* TSceneManager::getInstance() {
    static TSceneManager* instance = new TSceneManager;
    return instance;
}

TSceneManager::~TSceneManager() { delete currentMaterial; }

void TSceneManager::onParseStart() {
    // Only the material is freed here: until closeMaterial hands it to a model, the loader is its
    // owner. The other open objects are merely pointed at.
    delete currentMaterial;
    currentMaterial = nullptr;
    currentEntity = nullptr;
    currentModel = nullptr;
    currentLight = nullptr;
    currentTag.clear();
    meshFolder.clear();
    reported.clear();
    failedMeshes.clear();
    // These two maps are keyed by entity id and by model address. A later level can use both
    // again, so entries left over would answer for the wrong object.
    refusedPlacements.clear();
    failedModelMeshes.clear();
}

void TSceneManager::onStartElement(const std::string& name, std::map<std::string, std::string>& attributes) {
    // Set before any handler runs, because readNumbers takes the element's name for its damage
    // message from here.
    currentTag = name;
    // This only reports; an unknown element still runs through the chain below.
    reportUnhandled(name, attributes);
    EntityManager& entities = EntityManager::getInstance();
    if (name == "scene") {
        auto subFile = attributes.find("subFile");
        // A scene without the attribute clears the folder instead of keeping the one from an
        // earlier scene element.
        meshFolder = subFile != attributes.end() ? subFile->second : "";
        readSceneNavigation(attributes);
    } else if (name == "obj") {
        currentEntity = entities.createEntity();
    } else if (name == "model") {
        if (!currentEntity) return;
        currentModel = new ModelComponent(currentEntity);
        entities.addComponent(currentModel, currentEntity);
    } else if (name == "mat") {
        if (!currentModel) return;
        // A material opened inside another closes the open one first, so neither is lost.
        if (currentMaterial) closeMaterial();
        currentMaterial = new Material;
    } else if (name == "disabled") {
        // Only the flag changes: the elements that follow still add their components to the
        // entity.
        if (currentEntity) currentEntity->active = false;
    } else if (name == "physics") {
        addPhysicsBody(currentEntity, attributes);
    } else if (name == "light") {
        currentLight = addLevelLight(currentEntity);
    } else if (name == "moon") {
        addMoon(attributes);
    } else if (name == "fog") {
        setLevelFog(attributes);
    } else if (name == "respawn") {
        addRespawnPoint(attributes);
    } else if (name == "trigger_command") {
        // The command is this element's text, gathered piece by piece below.
        if (TriggerComponent* trigger = currentTrigger()) trigger->command.clear();
    } else if (!readGuardElement(currentEntity, name, attributes)) {
        // Reached only when the name matched nothing above and readGuardElement did not take it.
        readLevelRailElement(name, attributes);
    }
}

void TSceneManager::onData(const std::string& text) {
    // A command is kept exactly as written, its line feeds and indentation included.
    if (currentTag == "trigger_command") {
        if (TriggerComponent* trigger = currentTrigger()) trigger->appendCommand(text);
        return;
    }
    // Only line feeds and tabs count as empty. Indentation made of spaces passes this test and is
    // handed on with whatever tag is current, which is an empty one after an end element.
    for (char c : text)
        if (c != '\n' && c != '\t') {
            handleText(text);
            return;
        }
}

void TSceneManager::handleText(const std::string& text) {
    const std::string& tag = currentTag;
    if (tag == "name") {
        if (!currentEntity) return;
        currentEntity->name = text;
        // registerName is given only the entity, so the name has to be stored on it first.
        EntityManager::getInstance().registerName(currentEntity);
    } else if (tag == "type") {
        if (!currentEntity) return;
        currentEntity->tag = text;
        // The check keeps a repeated type text from adding a second trigger. The other trigger
        // texts look the component up, so they have an effect only after this one.
        if (text == "TRIGGER" && !currentTrigger())
            EntityManager::getInstance().addComponent(new TriggerComponent(currentEntity), currentEntity);
    } else if (tag == "trigger_radius") {
        // A radius that is refused leaves the trigger without one; a text that is no number is 0.
        float radius = 0.0f;
        TriggerComponent* trigger = currentTrigger();
        // The radius is kept squared: "3" stores 9. A text that is no number reads zero values,
        // which passes the test and stores 0, while -1 skips the assignment.
        if (trigger && parseFloats(text, &radius, 1) >= 0) trigger->radiusSquared = radius * radius;
    } else if (tag == "trigger_type") {
        if (TriggerComponent* trigger = currentTrigger()) trigger->setKind(text);
    } else if (tag == "col_type") {
        setCollisionType(currentEntity, text);
    } else if (tag == "steps") {
        setFootstepSurface(currentEntity, text);
    } else if (tag == "sound") {
        playLevelSound(currentEntity, text);
    } else if (tag == "particles") {
        if (!addLevelParticles(currentEntity, text)) reportOnce("names no particle kind", text);
    } else if (tag == "component" || tag == "billboard") {
        setBillboardText(currentEntity, tag, text);
    } else if (tag == "transform") {
        setTransform(text);
    } else if (tag == "mesh") {
        setMesh(text);
    } else if (tag == "character") {
        setCharacter(text);
    } else if (tag == "visible") {
        // Any text other than exactly "true" hides the model, "True" and "1" included.
        if (currentModel) currentModel->enabled = text == "true";
    } else if (tag == "material_name") {
        if (currentMaterial) currentMaterial->technique = text == "undefined" ? "tech_basic" : text;
    } else if (tag == "aabb") {
        setBounds(text);
    } else if (!setTexture(tag, text) && !setFlag(tag, text)) {
        // setTexture and setFlag claim their tags even when nothing is open to receive the value,
        // so only tags unknown to both get here. A message goes out only if setLightText returns
        // true and has filled in problem.
        std::string problem;
        if (setLightText(currentLight, tag, text, problem) && !problem.empty()) reportOnce(problem, text);
    }
}

void TSceneManager::setTransform(const std::string& text) {
    if (!currentEntity) return;
    EntityManager& entities = EntityManager::getInstance();
    Matrix placement;
    // A refused placement (a number that is not finite) keeps the default one, at the origin and
    // unturned: the entity is still placed, so a guard or a body is still made. Where it was
    // refused is kept for the player, whom the origin would leave off the level's ground; only
    // the entity's first transform places it.
    if (parseMatrix(text, placement) < 0) {
        matrixIdentity(&placement);
        // This has to be asked before addComponent below gives the entity the new transform.
        if (!entities.getComponent<TransformComponent>(currentEntity))
            refusedPlacements[currentEntity->id] = currentPlace();
    }
    auto* transform = new TransformComponent(currentEntity, placementToTransformLayout(placement));
    entities.addComponent(transform, currentEntity);
}

std::string TSceneManager::refusedPlacementOf(const Entity* entity) const {
    // A null entity is treated like one without an entry, so callers get an empty string for both.
    auto found = entity ? refusedPlacements.find(entity->id) : refusedPlacements.end();
    return found == refusedPlacements.end() ? std::string() : found->second;
}

std::string TSceneManager::failedMeshOf(const ModelComponent* model) const {
    auto found = model ? failedModelMeshes.find(model) : failedModelMeshes.end();
    return found == failedModelMeshes.end() ? std::string() : found->second;
}

void TSceneManager::setMesh(const std::string& text) {
    if (!currentModel) return;
    // With the folder "cementerio" and the text "suelo" this gives "cementerio\suelo", the same
    // form failedMeshOf returns.
    std::string name = meshFolder + "\\" + text;
    CMesh* mesh = loadMesh(name);
    if (mesh) {
        // A model may have more than one mesh text and the last one decides, so a mesh that loads
        // wipes out an earlier failure.
        failedModelMeshes.erase(currentModel);
    } else {
        reportMissing("Mesh", name);
        failedModelMeshes[currentModel] = name;
    }
    // Set even when null, so a name that failed also replaces a mesh set before it.
    currentModel->setMesh(mesh);
    // Most meshes have no low-detail version; that is not worth a message.
    if (CMesh* low = loadMesh(meshFolder + "\\low_" + text)) currentModel->setLowDetailMesh(low);
}

CMesh* TSceneManager::loadMesh(const std::string& name) {
    // A mesh that did not load is not tried again for the other objects of this level.
    if (failedMeshes.count(name)) return nullptr;
    CMesh* mesh = MeshCache::getInstance().getMesh(name);
    if (!mesh) failedMeshes.insert(name);
    return mesh;
}

void TSceneManager::setCharacter(const std::string& name) {
    if (!currentEntity) return;
    // The character loads its skeleton, animations and meshes; its body mesh is in the mesh cache
    // under the character's name from then on.
    auto* animation = new AnimationComponent(currentEntity, name);
    EntityManager::getInstance().addComponent(animation, currentEntity);
    if (!currentModel) return;
    // The character's body mesh takes the place of whatever the mesh text named, so an earlier
    // failure no longer counts against this model.
    failedModelMeshes.erase(currentModel);
    currentModel->setCharacter(animation->getCharacter());
    currentModel->setMesh(MeshCache::getInstance().getMesh(name));
}

void TSceneManager::setBounds(const std::string& text) {
    // The bounds are written into the mesh itself, so the aabb text has an effect only after a
    // mesh or character text has supplied one.
    if (!currentModel || !currentModel->getMesh()) return;
    float bounds[6];
    const int read = parseFloats(text, bounds, 6);
    // The refusal has already been reported by readNumbers, so there is no second message.
    if (read < 0) return;
    if (read != 6) {
        debugPrintf("aabb \"%s\" needs six numbers: minimum x y z, maximum x y z\n", text.c_str());
        return;
    }
    const float* lo = bounds;
    const float* hi = bounds + 3;
    // The mesh is shared: every model that uses it sees these bounds.
    CMesh* mesh = currentModel->getMesh();
    for (int i = 0; i < 3; ++i) {
        // For a minimum of -2 and a maximum of 4 the centre is 1 and the half extent 3. With the
        // two swapped the half comes out as -3, and the sign is dropped below.
        float half = (hi[i] - lo[i]) / 2;
        mesh->boundsCentre[i] = (lo[i] + hi[i]) / 2;
        mesh->boundsHalfExtents[i] = half < 0 ? -half : half;
    }
}

bool TSceneManager::setTexture(const std::string& slot, const std::string& text) {
    for (const TextureSlot& entry : textureSlots) {
        if (slot != entry.tag) continue;
        // True means that the tag is a texture slot, not that a texture was set; otherwise the
        // text would go on to the flag and light handlers.
        if (!currentMaterial) return true;
        platform::gfx::Texture* texture = TextureManager::getInstance().getTexture(text);
        if (!texture) reportMissing("Texture", text);
        // A texture that did not load is stored as null, which also empties a slot filled earlier
        // in the same material.
        currentMaterial->*entry.slot = texture;
        if (entry.slot == &Material::diffuse) currentMaterial->currentDiffuse = texture;
        return true;
    }
    return false;
}

bool TSceneManager::setFlag(const std::string& flag, const std::string& text) {
    for (const char* name : renderFlags) {
        if (flag != name) continue;
        // A text other than "true" or "false" leaves the flag as it was, without a message.
        if (currentModel && (text == "true" || text == "false")) currentModel->flags[flag] = text == "true";
        return true;
    }
    return false;
}

void TSceneManager::onEndElement(const std::string& name) {
    if (name == "obj") {
        // The guard is checked here because all the elements of its object have been read by now;
        // it must come before the entity is let go.
        if (currentEntity) checkGuardAtObjectEnd(currentEntity);
        currentEntity = nullptr;
    } else if (name == "model") {
        // A tutorial sign starts invisible; the scripts fade it in when its time comes.
        if (currentEntity && currentModel && currentEntity->tag == "TUTORIAL") {
            // The tag is tested as the model ends, so the type text has to come before that point
            // for a sign to be registered and hidden.
            FadeManager::getInstance().addSign(currentEntity);
            currentModel->tint.w = 0.0f;
        }
        currentModel = nullptr;
    } else if (name == "mat") {
        closeMaterial();
    } else if (name == "light") {
        currentLight = nullptr;
    }
    // The parent's tag is not restored, so text that follows a nested element is not taken for the
    // parent's.
    currentTag.clear();
}

void TSceneManager::closeMaterial() {
    if (!currentMaterial) return;
    // A material whose model was closed around it has nobody to belong to.
    if (currentModel)
        currentModel->addMaterial(currentMaterial);
    else
        delete currentMaterial;
    // The pointer has been given away or freed, so it must be cleared before onParseStart or the
    // destructor could delete it again.
    currentMaterial = nullptr;
}

TriggerComponent* TSceneManager::currentTrigger() const {
    return currentEntity ? EntityManager::getInstance().getComponent<TriggerComponent>(currentEntity) : nullptr;
}

void TSceneManager::reportUnhandled(const std::string& name, const std::map<std::string, std::string>& attributes) {
    const SceneElement* element = findSceneElement(name);
    if (!element) {
        // insert reports true only for a key that is new, which gives one message per name. The
        // prefixes keep elements, attributes and files apart in the one set.
        if (reported.insert("element:" + name).second) reportLevelDamage(*this, name, "not handled yet; skipped");
        return;
    }
    for (const auto& entry : attributes)
        if (!readsAttribute(*element, entry.first) && reported.insert("attribute:" + name + " " + entry.first).second)
            reportLevelDamage(*this, name, "attribute " + entry.first + " not handled yet; skipped");
}

void TSceneManager::reportMissing(const char* kind, const std::string& name) {
    // The kind is part of the key, so a mesh and a texture of the same name each get their own
    // message.
    if (!reported.insert(std::string(kind) + ":" + name).second) return;
    debugPrintf("%s %s could not be loaded\n", kind, name.c_str());
}

void TSceneManager::reportOnce(const std::string& problem, const std::string& text) {
    // The same problem with a different text is a new key and is reported again.
    if (!reported.insert(problem + ":" + text).second) return;
    debugPrintf("Level text \"%s\": %s; ignored\n", text.c_str(), problem.c_str());
}

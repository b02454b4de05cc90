#pragma once
// One particle effect: a fixed pool of particles made with the component, moved every fixed
// update by the rule of the effect's integer kind, and drawn as camera-facing textured quads,
// all of the pool in one instanced draw. Particles are never made or freed after setup: a
// particle whose age reaches its life is respawned with new random values while the effect
// emits, or left dead (its alpha hides it). An effect may follow the bones of a character
// (the source model) or points given at creation; a one-shot effect destroys its entity once
// every particle is dead.
//
// The kinds (their textures, pools, techniques, flags, first values and rules) are listed in
// ParticleKindSetup.cpp and ParticleKindRules.cpp.
#include <string>
#include <vector>

#include "core/entity/Component.h"
#include "graphics/camera/Frustum.h"
#include "graphics/fx/Particle.h"
#include "platform/math/Vectors.h"

class CMesh;
class CharacterInstance;
class Entity;
class ModelComponent;
namespace platform::gfx {
class Texture;
class VertexBuffer;
}  // namespace platform::gfx

class ParticleEffectComponent : public Component {
public:
    static constexpr const char* typeName = "ParticleEffectComponent";
    const char* getTypeName() const override { return typeName; }

    // Bytes of one instance in the instance buffer.
    static constexpr unsigned instanceStride = 56;

    // The defaults, then the kind's setup and first values, then the culling box at the owner.
    ParticleEffectComponent(Entity* owner, int kind, ModelComponent* source, const Vector3& pointA,
                            const Vector3& pointB);
    ~ParticleEffectComponent() override;

    // One fixed update: the sort and the instances of the last state, the culling, the
    // emitting time, then the kind's rule over the pool.
    void update(float dt) override;
    void startEmitting() { emitting = true; }
    void stopEmitting() { emitting = false; }
    // For a one-shot effect whose particles are all dead: destroys the owner entity (and with it
    // this component) and answers true.
    bool destroyIfFinished();
    // The whole pool in one instanced draw, inside the caller's effect pass.
    void drawInstanced();
    // Sizes the pool and the instances to count and makes the instance buffer (and, once, the
    // shared vertex declaration); false when the buffer cannot be made.
    bool createBuffers(unsigned count);
    // The sort far to near (when asked) and the copy of every particle's head into its instance.
    void sortAndBuildInstances();

    // Around a device reset: every effect gives up its instance buffer and makes it again.
    static void releaseAllBuffers();
    static void restoreAllBuffers();

    // The kind's texture, mesh, pool and flags; its first particle values.
    void setupKind();
    void setupKindParameters();

    // Bones of the source character, in world space.
    void loadBonePoints(CharacterInstance* character);
    void refreshBonePoint(CharacterInstance* character, int index);
    void jitterEmitPoint(int index);
    void jitterAllEmitPoints();
    // The source model's character, or null.
    CharacterInstance* sourceCharacter() const;

    // Emitter setters: each applies to every particle of the pool. A box draws x, y, z in order.
    void setLifeRange(float min, float max);
    void setVelocityRange(const Vector3& min, const Vector3& max);
    void setPositionRange(const Vector3& min, const Vector3& max);
    void setSpinRange(const Vector3& min, const Vector3& max);
    void setAnchorRange(const Vector3& min, const Vector3& max);
    void setRandomRotation(bool x, bool y, bool z);
    void setFrameRange(float min, float max);
    void setRandomFrame();
    void randomiseAges();
    void setAge(float age);
    void setColour(float r, float g, float b, float a);
    void setScale(float x, float y, float z);
    void setPosition(const Vector3& position);
    void setEmitIndex(int index);
    void setRandomEmitIndex(float min, float max);
    void placeOnBonePoints(bool alsoStart);
    void placeOnJitteredPoints(bool alsoStart);
    void placeOnJitteredWithBoneAnchor();

    // The same rules for one particle, as a respawn uses them.
    static void randomVelocity(Particle& p, const Vector3& min, const Vector3& max);
    static void randomPosition(Particle& p, const Vector3& min, const Vector3& max);
    static void randomSpin(Particle& p, const Vector3& min, const Vector3& max);
    static void randomRotation(Particle& p, bool x, bool y, bool z);
    static void randomFrame(Particle& p, float min, float max);
    void randomEmitIndex(Particle& p) const;
    // The bone point of an index, or null when the index names none.
    const Vector3* bonePoint(int index) const;
    const Vector3* jitteredPoint(int index) const;

    int kind;
    platform::gfx::VertexBuffer* instanceBuffer = nullptr;
    std::vector<Particle> particles;
    std::vector<ParticleInstance> instances;
    CMesh* quadMesh = nullptr;
    ModelComponent* source;
    platform::gfx::Texture* texture = nullptr;
    int frameCount = 1;
    std::vector<Vector3> bonePoints;
    std::vector<Vector3> jitteredPoints;
    // One point light per firefly (kind 1), in pool order; owned by the entity manager.
    std::vector<Entity*> lights;
    Vector3 pointA;
    Vector3 pointB;
    float elapsed = 0;
    // Once elapsed reaches it, emitting stops.
    float duration = 999;
    // Drawn in the late particle pass (true) or in the early pass before the outline.
    bool drawLate = true;
    float lifeMin = 0, lifeMax = 0;
    // > 0: culled by a cube of this half size and by distance; <= 0: never culled.
    float cullRadius = -1;
    FrustumBox bounds;
    // Destination blend one (true) or inverse source alpha.
    bool additive = true;
    std::string technique = "tech_particles";
    bool oneShot = false;
    bool sortByDepth = false;
    bool emitting = true;

private:
    // The rule of the kind for one update; d is the owner's distance from the camera's eye.
    void applyKindRule(float dt, float d);
    // The owner's world position, or the origin.
    Vector3 ownerPosition() const;
    // The light of firefly i follows it, as bright as it shows (a quarter at full alpha).
    void lightFirefly(size_t i, const Particle& p);
};

// The shared vertex declaration of every effect, released at the renderer's end.
void releaseParticleDeclaration();

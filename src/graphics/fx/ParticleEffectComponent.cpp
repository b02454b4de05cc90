// The particle effect's life: construction, the fixed update, the end of one-shot effects, the
// instance buffer and its instanced draw, and the bone points an effect follows.
#include "graphics/fx/ParticleEffectComponent.h"

#include <cal3d/bone.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "core/Application.h"
#include "core/RandomNumbers.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"
#include "platform/gfx/Device.h"

namespace gfx = platform::gfx;

namespace {

// Every effect alive, so that the buffers can be released and remade around a device reset. The
// set is never destroyed, so an effect that goes at program exit can still take itself out.
std::set<ParticleEffectComponent*>& liveEffects() {
    static auto* effects = new std::set<ParticleEffectComponent*>;
    return *effects;
}

// The one declaration of every effect: the quad's corners in stream 0, the instances in stream 1.
gfx::Device* declarationOwner = nullptr;
gfx::VertexDeclaration* declaration = nullptr;

// Makes the declaration on first use and again when the application's device has changed. The
// offsets in stream 1 follow ParticleInstance: position at 0, colour at 12, scale at 28, frame at
// 40 and rotation at 44, ending at 56, the instance stride. A change to that struct must be made
// here too.
gfx::VertexDeclaration* particleDeclaration() {
    if (declaration && declarationOwner == application.device) return declaration;
    if (declaration) declaration->release();
    declaration = nullptr;
    declarationOwner = application.device;
    const gfx::VertexElement elements[] = {
        {0, 0, gfx::DeclFloat3, gfx::DeclMethodDefault, gfx::DeclUsagePosition, 0},
        {0, 12, gfx::DeclFloat2, gfx::DeclMethodDefault, gfx::DeclUsageTexCoord, 0},
        {1, 0, gfx::DeclFloat3, gfx::DeclMethodDefault, gfx::DeclUsagePosition, 1},
        {1, 12, gfx::DeclFloat4, gfx::DeclMethodDefault, gfx::DeclUsageColor, 1},
        {1, 28, gfx::DeclFloat3, gfx::DeclMethodDefault, gfx::DeclUsageTexCoord, 1},
        {1, 40, gfx::DeclFloat1, gfx::DeclMethodDefault, gfx::DeclUsageTexCoord, 2},
        {1, 44, gfx::DeclFloat3, gfx::DeclMethodDefault, gfx::DeclUsageTexCoord, 3},
        gfx::declEnd(),
    };
    // Without a device the result stays null, and the next call tries again.
    if (declarationOwner) declarationOwner->createVertexDeclaration(elements, &declaration);
    return declaration;
}

float length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

// Clears the remembered device too, so the next particleDeclaration call starts from nothing.
void releaseParticleDeclaration() {
    if (declaration) declaration->release();
    declaration = nullptr;
    declarationOwner = nullptr;
}

ParticleEffectComponent::ParticleEffectComponent(Entity* owner, int kind, ModelComponent* source, const Vector3& pointA,
                                                 const Vector3& pointB)
    : Component(owner), kind(kind), source(source), pointA(pointA), pointB(pointB) {
    liveEffects().insert(this);
    // The pool has to exist before the first values are set, since the emitter setters loop over
    // the particles and do nothing on an empty pool. The bounds come last because they read the
    // cullRadius that the setup may have changed.
    setupKind();
    setupKindParameters();
    bounds.centre = ownerPosition();
    bounds.halfExtents = Vector3(cullRadius, cullRadius, cullRadius);
    elapsed = 0;
}

ParticleEffectComponent::~ParticleEffectComponent() {
    // Leaves the set first, so releaseAllBuffers and restoreAllBuffers never meet a destroyed
    // effect.
    liveEffects().erase(this);
    if (instanceBuffer) instanceBuffer->release();
    instanceBuffer = nullptr;
}

Vector3 ParticleEffectComponent::ownerPosition() const {
    TransformComponent* transform = EntityManager::getInstance().getComponent<TransformComponent>(owner);
    const Matrix* world = transform ? transform->getWorldMatrix() : nullptr;
    // The translation sits in the fourth row of the world matrix. An owner without a transform or
    // a matrix counts as standing at the origin.
    return world ? Vector3(world->_41, world->_42, world->_43) : Vector3(0, 0, 0);
}

// Blended quads must be drawn far to near, hence the descending order. The sort moves the
// particles themselves, so whatever is matched to them by pool index, as the lights are, keeps its
// match only in an effect that does not sort. The distance is only read here and is as old as the
// last write to it.
void ParticleEffectComponent::sortAndBuildInstances() {
    if (sortByDepth)
        std::sort(particles.begin(), particles.end(),
                  [](const Particle& a, const Particle& b) { return a.distance > b.distance; });
    for (size_t i = 0; i < particles.size() && i < instances.size(); ++i) {
        const Particle& p = particles[i];
        ParticleInstance& instance = instances[i];
        instance.position = p.position;
        instance.red = p.red;
        instance.green = p.green;
        instance.blue = p.blue;
        instance.alpha = p.alpha;
        instance.scale = p.scale;
        instance.frame = p.frame;
        instance.rotation = p.rotation;
    }
}

void ParticleEffectComponent::update(float dt) {
    // With particles switched off, time stands still as well: elapsed does not grow and no
    // particle ages.
    if (!DebugFlags::getInstance().particlesOn) return;
    // Comes before the culling test, so the instances are current even in an update that returns
    // early.
    sortAndBuildInstances();
    bounds.centre = ownerPosition();
    bounds.halfExtents = Vector3(cullRadius, cullRadius, cullRadius);
    // Without an active camera (no level) nothing is culled and nothing fades with distance.
    Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
    float d = 0;
    if (camera) d = length(bounds.centre - Vector3(camera->eye.x, camera->eye.y, camera->eye.z));
    // Out of view or far off an effect stands still, unless it has stopped emitting: a fire put out
    // dies out whether it is seen or not, and shows no flames it no longer has when it comes into
    // view again.
    if (camera && cullRadius > 0 && emitting && (camera->frustum.classifyBox(bounds) == Frustum::Outside || d > 20))
        return;
    // Tested before elapsed grows: with duration 1 and steps of 0.25, the updates at 0, 0.25, 0.5
    // and 0.75 still emit and the fifth stops. Updates skipped by culling do not count toward the
    // duration. Once it is reached, startEmitting lasts only until this line runs again.
    if (elapsed >= duration) emitting = false;
    applyKindRule(dt, d);
    elapsed += dt;
}

// An empty pool counts as finished at once, and so does a particle still at its defaults, whose
// age and life are both 0.
bool ParticleEffectComponent::destroyIfFinished() {
    if (!oneShot) return false;
    for (const Particle& p : particles)
        if (!p.dead()) return false;
    // This component goes with its owner, so no member may be touched after this call, and a
    // caller that gets true must drop its pointer.
    EntityManager::getInstance().destroyEntity(owner, false);
    return true;
}

bool ParticleEffectComponent::createBuffers(unsigned count) {
    // The arrays are sized before the device is looked at, so an effect made without one can still
    // be updated, and restoreAllBuffers can give it a buffer later. All earlier particle values
    // are lost here.
    particles.assign(count, Particle());
    instances.assign(count, ParticleInstance());
    if (instanceBuffer) instanceBuffer->release();
    instanceBuffer = nullptr;
    gfx::Device* device = application.device;
    if (!device || count == 0) return false;
    // One stride for each particle: a pool of 100 takes 5600 bytes.
    if (gfx::failed(device->createVertexBuffer(count * instanceStride, 0, 0, gfx::PoolDefault, &instanceBuffer, nullptr))) {
        instanceBuffer = nullptr;
        return false;
    }
    particleDeclaration();
    return true;
}

// The particles and instances stay, so the effects go on updating while drawInstanced skips them
// for want of a buffer. The size of the instances tells restoreAllBuffers how much to ask for.
void ParticleEffectComponent::releaseAllBuffers() {
    for (ParticleEffectComponent* effect : liveEffects()) {
        if (effect->instanceBuffer) effect->instanceBuffer->release();
        effect->instanceBuffer = nullptr;
    }
}

void ParticleEffectComponent::restoreAllBuffers() {
    gfx::Device* device = application.device;
    if (!device) return;
    for (ParticleEffectComponent* effect : liveEffects()) {
        // An effect that still has its buffer is left alone, so a second call does no harm. A
        // failed creation leaves null, and a later call tries that effect again.
        if (effect->instanceBuffer || effect->instances.empty()) continue;
        // Every draw fills the buffer anew, so an empty one is enough.
        if (gfx::failed(device->createVertexBuffer(unsigned(effect->instances.size()) * instanceStride, 0, 0,
                                                   gfx::PoolDefault, &effect->instanceBuffer, nullptr)))
            effect->instanceBuffer = nullptr;
    }
}

void ParticleEffectComponent::drawInstanced() {
    gfx::Device* device = application.device;
    if (instances.empty() || !instanceBuffer || !device || !quadMesh || !quadMesh->getVertexBuffer()) return;
    const unsigned count = unsigned(instances.size());
    void* data = nullptr;
    // If the lock fails, the effect is simply not drawn this time; no device state has been
    // changed yet.
    if (gfx::failed(instanceBuffer->lock(0, count * instanceStride, &data, 0)) || !data) return;
    // One block copy is enough because ParticleInstance is exactly instanceStride bytes, as the
    // assertion in Particle.h checks.
    std::memcpy(data, instances.data(), count * instanceStride);
    instanceBuffer->unlock();

    const MeshHeader& quad = quadMesh->getHeader();
    device->setVertexDeclaration(particleDeclaration());
    device->setStreamSource(0, quadMesh->getVertexBuffer(), 0, quad.stride);
    // Stream 0 repeats the indexed quad once for each particle, while stream 1 moves on by one
    // instance for each repeat. A pool of 100 thus takes a single draw call.
    device->setStreamSourceFreq(0, gfx::StreamSourceIndexedData | count);
    device->setStreamSource(1, instanceBuffer, 0, instanceStride);
    device->setStreamSourceFreq(1, gfx::StreamSourceInstanceData | 1u);
    device->setIndices(quadMesh->getIndexBuffer());
    device->drawIndexedPrimitive(gfx::PrimitiveType(quad.primitiveType), 0, 0, quad.vertexCount, 0, quad.primitiveCount);
    // The frequencies stay set on the device after the draw; without this reset, the next ordinary
    // draw would still be instanced.
    device->setStreamSourceFreq(0, 1);
    device->setStreamSourceFreq(1, 1);
    // Stream 1 lets go of the buffer, so a later draw of plain meshes reads nothing of it.
    device->setStreamSource(1, nullptr, 0, 0);
}

// --- bone points ------------------------------------------------------------------------------

CharacterInstance* ParticleEffectComponent::sourceCharacter() const { return source ? source->getCharacter() : nullptr; }

// Reads all bone positions of the character at once. Without a skeleton it returns early and the
// points of the last load stay in use.
void ParticleEffectComponent::loadBonePoints(CharacterInstance* character) {
    CalModel* model = character ? character->getModel() : nullptr;
    CalSkeleton* skeleton = model ? model->getSkeleton() : nullptr;
    if (!skeleton) return;
    const size_t bones = skeleton->getVectorBone().size();
    // The arrays keep their size from one update to the next, so a reload allocates nothing.
    if (bonePoints.size() != bones) bonePoints.assign(bones, Vector3(0, 0, 0));
    // New entries are zero and stay so until jitterEmitPoint fills them, so the jitter must follow
    // the load before particles are placed on these points.
    if (jitteredPoints.size() != bones) jitteredPoints.assign(bones, Vector3(0, 0, 0));
    // The skeleton writes three floats for each bone straight into the array, which relies on
    // Vector3 being three packed floats and on the resize above. The test keeps element 0 from
    // being touched when there are no bones.
    if (bones) skeleton->getBonePoints(&bonePoints[0].x);
}

// Updates a single bone without reading the whole skeleton. The index is checked against both the
// array and the skeleton, as the character may have a different bone count from the one loaded
// last.
void ParticleEffectComponent::refreshBonePoint(CharacterInstance* character, int index) {
    CalModel* model = character ? character->getModel() : nullptr;
    CalSkeleton* skeleton = model ? model->getSkeleton() : nullptr;
    if (!skeleton || index < 0 || size_t(index) >= bonePoints.size() ||
        size_t(index) >= skeleton->getVectorBone().size())
        return;
    const CalVector& t = skeleton->getBone(index)->getTranslationAbsolute();
    bonePoints[size_t(index)] = Vector3(t.x, t.y, t.z);
}

void ParticleEffectComponent::jitterEmitPoint(int index) {
    if (index < 0 || size_t(index) >= bonePoints.size() || size_t(index) >= jitteredPoints.size()) return;
    // The two draws are separate statements because the order in which call arguments are
    // evaluated is not fixed, and the random sequence would depend on it.
    const float x = randomFloat(-0.25f, 0.25f);
    const float z = randomFloat(-0.25f, 0.25f);
    // The point lies one unit below the bone and up to a quarter to each side: a bone at (2, 5, 3)
    // gives x from 1.75 to 2.25, y 4 and z from 2.75 to 3.25.
    jitteredPoints[size_t(index)] = bonePoints[size_t(index)] + Vector3(x, -1.0f, z);
}

// Works from the bone points as they are now, so load or refresh them first.
void ParticleEffectComponent::jitterAllEmitPoints() {
    for (size_t i = 0; i < bonePoints.size(); ++i) jitterEmitPoint(int(i));
}

// The pointer leads into the vector and is good only until loadBonePoints resizes it. The setters
// test for null, so an index out of range leaves a particle where it was.
const Vector3* ParticleEffectComponent::bonePoint(int index) const {
    return index >= 0 && size_t(index) < bonePoints.size() ? &bonePoints[size_t(index)] : nullptr;
}

const Vector3* ParticleEffectComponent::jitteredPoint(int index) const {
    return index >= 0 && size_t(index) < jitteredPoints.size() ? &jitteredPoints[size_t(index)] : nullptr;
}

// --- emitter setters --------------------------------------------------------------------------

void ParticleEffectComponent::randomVelocity(Particle& p, const Vector3& min, const Vector3& max) {
    p.velocity.x = randomFloat(min.x, max.x);
    p.velocity.y = randomFloat(min.y, max.y);
    p.velocity.z = randomFloat(min.z, max.z);
}

void ParticleEffectComponent::randomPosition(Particle& p, const Vector3& min, const Vector3& max) {
    p.position.x = randomFloat(min.x, max.x);
    p.position.y = randomFloat(min.y, max.y);
    p.position.z = randomFloat(min.z, max.z);
}

void ParticleEffectComponent::randomSpin(Particle& p, const Vector3& min, const Vector3& max) {
    p.spin.x = randomFloat(min.x, max.x);
    p.spin.y = randomFloat(min.y, max.y);
    p.spin.z = randomFloat(min.z, max.z);
}

void ParticleEffectComponent::randomRotation(Particle& p, bool x, bool y, bool z) {
    // An axis that is switched off is set to 0 and uses up no random number.
    p.rotation.x = x ? randomFloat(-360, 360) : 0;
    p.rotation.y = y ? randomFloat(-360, 360) : 0;
    p.rotation.z = z ? randomFloat(-360, 360) : 0;
}

void ParticleEffectComponent::randomFrame(Particle& p, float min, float max) {
    // Cuts the fraction off, so the shader gets a whole atlas frame: a draw of 2.7 gives frame 2.
    p.frame = std::trunc(randomFloat(min, max));
}

void ParticleEffectComponent::randomEmitIndex(Particle& p) const {
    // With no bones the index becomes 0, for which bonePoint answers null.
    p.emitIndex = int32_t(randomFloat(0, float(bonePoints.size())));
    // randomFloat reaches its maximum at the generator's top value: that is one past the last bone.
    if (!bonePoints.empty() && size_t(p.emitIndex) >= bonePoints.size()) p.emitIndex = int32_t(bonePoints.size() - 1);
}

// Keeps the range in lifeMin and lifeMax besides drawing a life for each particle. Ages are left
// alone, so a particle whose age already reaches its new life is dead at once.
void ParticleEffectComponent::setLifeRange(float min, float max) {
    lifeMin = min;
    lifeMax = max;
    for (Particle& p : particles) p.life = randomFloat(min, max);
}

void ParticleEffectComponent::setVelocityRange(const Vector3& min, const Vector3& max) {
    for (Particle& p : particles) randomVelocity(p, min, max);
}

void ParticleEffectComponent::setPositionRange(const Vector3& min, const Vector3& max) {
    for (Particle& p : particles) randomPosition(p, min, max);
}

void ParticleEffectComponent::setSpinRange(const Vector3& min, const Vector3& max) {
    for (Particle& p : particles) randomSpin(p, min, max);
}

void ParticleEffectComponent::setAnchorRange(const Vector3& min, const Vector3& max) {
    for (Particle& p : particles) p.anchor = randomPointInBox(min.x, min.y, min.z, max.x, max.y, max.z);
}

void ParticleEffectComponent::setRandomRotation(bool x, bool y, bool z) {
    for (Particle& p : particles) randomRotation(p, x, y, z);
}

void ParticleEffectComponent::setFrameRange(float min, float max) {
    for (Particle& p : particles) randomFrame(p, min, max);
}

void ParticleEffectComponent::setRandomFrame() {
    // Reads frameCount, which therefore has to be set before this call.
    for (Particle& p : particles) randomFrame(p, 0, float(frameCount));
}

// Spreads the ages over each particle's own life, so the pool does not expire all together. The
// lives must be set first: with life 0 the age is drawn from 0 to 0 and the particle stays dead.
void ParticleEffectComponent::randomiseAges() {
    for (Particle& p : particles) p.age = randomFloat(0, p.life);
}

void ParticleEffectComponent::setAge(float age) {
    for (Particle& p : particles) p.age = age;
}

void ParticleEffectComponent::setColour(float r, float g, float b, float a) {
    for (Particle& p : particles) {
        p.red = r;
        p.green = g;
        p.blue = b;
        p.alpha = a;
    }
}

void ParticleEffectComponent::setScale(float x, float y, float z) {
    for (Particle& p : particles) p.scale = Vector3(x, y, z);
}

void ParticleEffectComponent::setPosition(const Vector3& position) {
    for (Particle& p : particles) p.position = position;
}

// Only stores the index; a particle moves to the point when one of the place functions runs
// afterwards.
void ParticleEffectComponent::setEmitIndex(int index) {
    for (Particle& p : particles) p.emitIndex = index;
}

void ParticleEffectComponent::setRandomEmitIndex(float min, float max) {
    for (Particle& p : particles) {
        p.emitIndex = int32_t(randomFloat(min, max));
        // Keeps max exclusive when the draw lands right on it: for 0 to 5, a draw of 5.0 becomes
        // 4. With equal bounds the test is skipped, so 3 and 3 give index 3.
        if (max > min && float(p.emitIndex) >= max) p.emitIndex = int32_t(max) - 1;
    }
}

// Needs the emit indices and the bone points in place. With alsoStart the same point is also kept
// in start, which later moves of position leave unchanged.
void ParticleEffectComponent::placeOnBonePoints(bool alsoStart) {
    for (Particle& p : particles)
        if (const Vector3* point = bonePoint(p.emitIndex)) {
            p.position = *point;
            if (alsoStart) p.start = *point;
        }
}

void ParticleEffectComponent::placeOnJitteredPoints(bool alsoStart) {
    for (Particle& p : particles)
        if (const Vector3* point = jitteredPoint(p.emitIndex)) {
            p.position = *point;
            if (alsoStart) p.start = *point;
        }
}

void ParticleEffectComponent::placeOnJitteredWithBoneAnchor() {
    for (Particle& p : particles) {
        const Vector3* jittered = jitteredPoint(p.emitIndex);
        const Vector3* bone = bonePoint(p.emitIndex);
        // Both points are needed, so position and anchor belong to the same bone or neither is
        // changed. The particle then sits one unit below its anchor, give or take the sideways
        // jitter.
        if (!jittered || !bone) continue;
        p.position = *jittered;
        p.anchor = *bone;
    }
}

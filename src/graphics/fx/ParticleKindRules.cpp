// How each particle kind moves, fades and respawns in one fixed update. Every rule walks the
// pool in order; a = the age before the step, L = the life, t = a / L. A respawned particle
// gets new random values and age 0.
#include <cmath>

#include "core/RandomNumbers.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/fx/PlayerShadowState.h"

namespace {

using Effect = ParticleEffectComponent;

float length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The fade of a life: up over the first fraction f, down over the last fraction g, 1 between.
// The fading kinds all take their peak between the ramps, so that the distance fade, applied
// after, is applied to the same value at every update instead of compounding.
float plateau(float a, float L, float f, float g) {
    // A life of 0 or less gives 0 rather than a division by zero. With L = 2 and both fractions
    // 0.2, age 0.2 gives 0.5, age 1 gives 1 and age 1.8 gives 0.5. Past L the result goes below
    // zero, as nothing clamps it.
    if (L <= 0) return 0;
    if (a <= f * L) return a / (f * L);
    if (a >= (1 - g) * L) return (L - a) / (g * L);
    return 1;
}

// 1 up to 15 units from the camera, then down by a fifth per unit.
float distanceFade(float d) { return d > 15 ? 1 - (d - 15) / 5 : 1; }

// A particle without a life counts as newborn, and one that outlives its life gets a fraction
// above 1.
float lifeFraction(const Particle& p) { return p.life > 0 ? p.age / p.life : 0; }

void moveAndSpin(Particle& p, float dt, bool spin) {
    p.position += p.velocity * dt;
    if (spin) p.rotation += p.spin * dt;
}

void setUniformScale(Particle& p, float s) { p.scale = Vector3(s, s, s); }

// Alpha 1 until the fraction `hold` of the life, then down to 0 at its end.
float holdThenFade(float a, float L, float hold) {
    // With L = 2 and hold 0.8 the value is 1 until age 1.6, 0.5 at 1.8, 0 at 2 and negative after
    // that.
    if (L <= 0) return 0;
    return a < hold * L ? 1 : (L - a) / ((1 - hold) * L);
}

// The shadow kinds' respawn of frame and z rotation.
void newShadowLook(Particle& p) {
    Effect::randomFrame(p, 0, 6);
    Effect::randomRotation(p, false, false, true);
}

// |P - position| / |P - from|, 0 when the two points of the denominator meet.
float closeness(const Vector3& P, const Vector3& position, const Vector3& from) {
    // Despite the name this is the share of the way still to go: 1 at `from`, falling to 0 as the
    // position reaches P. The threshold keeps two coinciding points from dividing by zero.
    const float whole = length(P - from);
    return whole > 1e-6f ? length(P - position) / whole : 0;
}

}  // namespace

void ParticleEffectComponent::applyKindRule(float dt, float d) {
    // Not clamped: 18 units away gives 0.4, 20 gives 0 and anything farther is negative.
    const float fade = distanceFade(d);
    Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
    // Without an active camera the depth distances are measured from the origin.
    const Vector3 eye = camera ? Vector3(camera->eye.x, camera->eye.y, camera->eye.z) : Vector3(0, 0, 0);
    const float worldTime = World::getInstance()->worldTime;

    // Kinds 4 and 5 follow the player's standing in the light before the walk.
    if (kind == 4 || kind == 5) {
        PlayerShadowState player;
        const bool known = queryPlayerShadowState(player);
        // Both conditions need a known player, so with no one to follow the effect stops emitting.
        // Kind 4 wants the player on shadow with regeneration on; kind 5 wants it out of shadow,
        // not illuminated and with life above 1.
        const bool emits = kind == 4 ? known && player.visibility == 1 && player.regenerationEnabled
                                     : known && !player.inShadow && player.visibility != 3 && player.life > 1;
        // Loaded even while nothing is emitted, because kind 4 particles still alive keep drifting
        // toward their bones.
        loadBonePoints(sourceCharacter());
        // Runs once, at the change from not emitting to emitting, and touches just the dead
        // particles so that those still fading are not cut short.
        if (emits && !emitting) {
            for (Particle& p : particles) {
                if (!p.dead()) continue;
                // The age is left as it was here; the kind 4 rule in the walk below is what sets
                // it to 0.
                if (kind == 4) {
                    newShadowLook(p);
                    randomEmitIndex(p);
                    jitterEmitPoint(p.emitIndex);
                    if (const Vector3* jittered = jitteredPoint(p.emitIndex)) p.start = p.position = *jittered;
                    if (const Vector3* bone = bonePoint(p.emitIndex)) p.anchor = *bone;
                } else {
                    // The kind 5 rule has no respawn of its own, so dead particles come back here.
                    // A random age spreads them over their lives, otherwise the whole burst would
                    // shrink and vanish in step.
                    p.age = randomFloat(0, p.life);
                    newShadowLook(p);
                    randomEmitIndex(p);
                    if (const Vector3* bone = bonePoint(p.emitIndex)) p.start = p.position = *bone;
                }
            }
            emitting = true;
        } else if (!emits) {
            // Stops new kind 4 respawns while the living particles play out their lives.
            emitting = false;
        }
    }
    if (kind == 6 || kind == 10) loadBonePoints(sourceCharacter());
    // Kind 17 gives its whole pool the same bone index, so refreshing the one of the first
    // particle serves them all.
    if (kind == 17 && !particles.empty()) refreshBonePoint(sourceCharacter(), particles[0].emitIndex);

    for (Particle& p : particles) {
        // A respawn restarts the particle: the rest of its step reads the new age.
        float a = p.age;
        const float L = p.life;
        float t = lifeFraction(p);
        // Resets the local copies along with the stored age; without that a respawned particle
        // would be drawn once with the alpha and size of its old end.
        auto restart = [&]() {
            p.age = 0;
            a = 0;
            t = 0;
        };
        // Cleared by the kinds that play once, which freezes the particle at the end of its life.
        bool ages = true;
        switch (kind) {
        case 0:
            if (a >= L && emitting) {
                randomVelocity(p, Vector3(-0.05f, 0.1f, -0.05f), Vector3(0.05f, 0.3f, 0.05f));
                randomPosition(p, Vector3(-0.05f, 0.05f, -0.05f), Vector3(0.05f, 0.05f, 0.05f));
                restart();
            }
            p.frame = a;
            moveAndSpin(p, dt, false);
            p.alpha = plateau(a, L, 0.2f, 0.2f) * 0.5f * fade;
            p.red = 1;
            // With red held at 1, green falling from 0.65 to 0.3 turns orange into red; halfway it
            // is 0.475.
            p.green = 0.65f - 0.35f * t;
            p.blue = 0.025f;
            p.scale = Vector3(0.3f * (1 - t), 0.6f * (1 - t), 0.3f * (1 - t));
            break;
        case 1:
            if (a >= L && emitting) {
                randomVelocity(p, Vector3(-1, -0.25f, -1), Vector3(1, 0.25f, 1));
                randomPosition(p, Vector3(-5, -0.25f, -5), Vector3(5, 0.25f, 5));
                restart();
            }
            p.position.x += p.velocity.x * dt;
            // The y and z swings follow the shared world time, not the particle's age, so the
            // swarm sways together while x drifts steadily.
            p.position.y += p.velocity.y * std::sin(0.25f * worldTime) * dt;
            p.position.z += p.velocity.z * std::sin(worldTime) * dt;
            p.alpha = plateau(a, L, 0.25f, 0.25f) * fade;
            // Comes after the move and the alpha, since the light copies both. The offset in the
            // pool is also the index of the particle's light.
            lightFirefly(size_t(&p - particles.data()), p);
            break;
        case 2:
            if (a >= L && emitting) {
                randomPosition(p, Vector3(-5, -0.5f, -5), Vector3(5, 0.5f, 5));
                randomVelocity(p, Vector3(-0.05f, -0.05f, -0.05f), Vector3(-0.25f, 0.05f, -0.05f));
                restart();
            }
            moveAndSpin(p, dt, false);
            p.alpha = plateau(a, L, 0.2f, 0.2f) * 0.25f * fade;
            break;
        case 3: {
            // Starts over without asking `emitting`; the fade over the elapsed time is what ends
            // the effect.
            if (a >= L) {
                setUniformScale(p, 0);
                restart();
            }
            // This method does not reload the points for kind 3; setupKindParameters loads them.
            if (const Vector3* bone = bonePoint(10)) p.position = *bone;
            setUniformScale(p, 0.5f * a);
            // After the effect's duration the elapsed-time fade goes below zero, which hides it.
            p.alpha = plateau(a, L, 0.25f, 0.25f) * plateau(elapsed, duration, 0.25f, 0.25f);
            break;
        }
        case 4:
            if (p.dead() && emitting) {
                randomFrame(p, 0, 6);
                randomSpin(p, Vector3(0, 0, -0.25f), Vector3(0, 0, 0.25f));
                randomEmitIndex(p);
                jitterEmitPoint(p.emitIndex);
                if (const Vector3* jittered = jitteredPoint(p.emitIndex)) p.start = p.position = *jittered;
                if (const Vector3* bone = bonePoint(p.emitIndex)) p.anchor = *bone;
                restart();
            }
            if (const Vector3* bone = bonePoint(p.emitIndex)) {
                const Vector3 P = *bone;
                // Covers a sixth of the remaining gap per second, so it slows as it nears and
                // never quite arrives: with a still bone about 39 percent of the gap is closed
                // after 3 seconds.
                p.position += (P - p.position) * (dt / 6);
                // Measured after the move, so the size shrinks from 0.75 as the particle closes in
                // on its bone.
                setUniformScale(p, 0.75f * closeness(P, p.position, p.start));
            }
            p.alpha = plateau(a, L, 0.2f, 0.2f);
            p.rotation += p.spin * dt;
            break;
        case 5:
            // No movement here: the particle turns and shrinks where it was placed, even if the
            // bone has moved on.
            p.alpha = plateau(a, L, 0.2f, 0.2f);
            p.rotation += p.spin * dt;
            setUniformScale(p, 0.45f * (1 - t));
            break;
        case 6:
            if (a >= L && emitting) {
                randomVelocity(p, Vector3(-0.1f, -0.3f, -0.4f), Vector3(-0.2f, -0.15f, 0.4f));
                randomRotation(p, true, true, true);
                randomEmitIndex(p);
                refreshBonePoint(sourceCharacter(), p.emitIndex);
                if (const Vector3* bone = bonePoint(p.emitIndex)) p.start = p.position = *bone;
                restart();
            }
            // The factor stays between 0 and 2, so x changes pace but never turns back, while the
            // sine on z can reverse it once the age passes pi.
            p.position.x += (std::sin(0.5f * a) + 1) * p.velocity.x * dt;
            p.position.y += p.velocity.y * dt;
            p.position.z += std::sin(a) * p.velocity.z * dt;
            // Between the two ramps alpha keeps its last value. That works because no distance
            // fade is multiplied in here, so nothing compounds. With L = 3 it rises until age 0.3
            // and falls from 2.25.
            if (L > 0 && a <= 0.1f * L) p.alpha = a / (0.1f * L);
            else if (L > 0 && a >= 0.75f * L) p.alpha = (L - a) / (0.25f * L);
            p.rotation.z += 0.5f * dt;
            p.rotation.x += 0.25f * dt;
            p.rotation.y += dt / 6;
            break;
        case 7:
        case 8:
            // Kind 8 respawns even when not emitting. Kind 7 draws no new velocity or rotation, so
            // each particle keeps its first velocity for every later life.
            if (a > L && (emitting || kind == 8)) {
                randomPosition(p, Vector3(-0.25f, 0, -0.25f), Vector3(0.25f, 0, 0.25f));
                if (kind == 8) randomVelocity(p, Vector3(0, -0.4f, 0), Vector3(0, -0.2f, 0));
                randomFrame(p, 0, 6);
                if (kind == 8) randomRotation(p, false, false, true);
                restart();
            }
            moveAndSpin(p, dt, true);
            p.alpha = plateau(a, L, 0.2f, 0.2f);
            setUniformScale(p, 0.75f * (1 - t));
            break;
        case 9: {
            // Read at each update, so respawns and bounds follow a radius that changes while the
            // effect runs.
            const float R = cullRadius;
            if (a >= L && emitting) {
                randomPosition(p, Vector3(-0.8f * R, 0, -0.8f * R), Vector3(0.8f * R, 0, 0.8f * R));
                randomFrame(p, 0, 6);
                randomVelocity(p, Vector3(0, 0.002f, 0), Vector3(0, 0.01f, 0));
                randomSpin(p, Vector3(0, 0, -0.25f), Vector3(0, 0, 0.25f));
                randomRotation(p, false, false, true);
                restart();
            }
            p.position.y += p.velocity.y * dt;
            p.alpha = plateau(a, L, 0.2f, 0.2f) * fade;
            // Patches under half a unit are dimmed in proportion: a radius of 0.25 halves the
            // alpha, and at 0.5 the factor meets 1 without a jump.
            if (R < 0.5f) p.alpha *= 2 * R;
            p.rotation += p.spin * dt;
            setUniformScale(p, 0.55f * t);
            break;
        }
        case 10:
            // Plays once: at the end of its life the particle stops moving, turning and ageing.
            ages = a < L;
            if (ages) {
                const Vector3 toward = p.anchor - p.position;
                const float distance = length(toward);
                // Dividing by the distance gives a steady pull of 6.5 units per second, 0.13 in a
                // step of 0.02, however far the anchor is. A particle sitting on the anchor skips
                // it, as it has no direction to follow.
                if (distance > 1e-6f) p.position += toward * (6.5f * dt / distance);
                p.position += p.velocity * dt;
                p.alpha = 1;
                p.rotation += p.spin * dt;
                // From 0.95 at the start point down to 0.4 at the anchor.
                setUniformScale(p, 0.55f * closeness(p.anchor, p.position, p.start) + 0.4f);
            }
            break;
        case 11:
            ages = a <= L;
            if (ages) {
                p.position += p.velocity * (0.75f * dt);
                // Reaches 0 at four fifths of the life and is negative for the rest.
                p.alpha = 0.8f - t;
                p.rotation += p.spin * dt;
                setUniformScale(p, 0.4f * (1 - t) + 0.25f);
            }
            break;
        case 12:
        case 13:
            // Kinds 12 and 13 share one look, but kind 12 can respawn and goes on ageing while it
            // waits to emit, whereas kind 13 stops for good after one life.
            if (kind == 12 && a > L && emitting) {
                p.rotation = Vector3(0, 0, randomFloat(-360, 360));
                randomVelocity(p, Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
                randomSpin(p, Vector3(0, 0, -0.75f), Vector3(0, 0, 0.75f));
                randomPosition(p, Vector3(-0.1f, -0.2f, -0.1f), Vector3(0.1f, 0.2f, 0.1f));
                restart();
            }
            ages = kind == 12 || a <= L;
            if (ages) {
                // The spin is left out of this call because it is added to the rotation below;
                // passing true would turn the particle twice per step.
                moveAndSpin(p, dt, false);
                if (L > 0 && a <= 0.1f * L) p.alpha = a / (0.1f * L);
                else p.alpha = holdThenFade(a, L, 0.8f);
                p.rotation += p.spin * dt;
                setUniformScale(p, (kind == 12 ? 0.75f : 0.12f) * (1 - t));
            }
            break;
        case 14:
            if (a > L && emitting) {
                // Position returns to the start and the velocity is kept, so every life repeats
                // the same flight.
                p.position = p.start;
                restart();
            }
            moveAndSpin(p, dt, true);
            p.alpha = holdThenFade(a, L, 0.8f);
            setUniformScale(p, 0.4f * (1 - t));
            break;
        case 17:
            if (a >= L && emitting) {
                randomVelocity(p, Vector3(-0.05f, 0.05f, -0.05f), Vector3(0.05f, 0.1f, 0.05f));
                randomFrame(p, 0, 6);
                randomSpin(p, Vector3(0, 0, -0.25f), Vector3(0, 0, 0.25f));
                // A missing point leaves the particle where its last life ended.
                if (const Vector3* hand = bonePoint(p.emitIndex)) p.start = p.position = *hand;
                restart();
            }
            moveAndSpin(p, dt, true);
            p.alpha = holdThenFade(a, L, 0.8f);
            setUniformScale(p, 0.15f * t);
            break;
        case 18:
            if (a >= L && emitting) {
                p.position = Vector3(0, 0, 0);
                randomVelocity(p, pointB - Vector3(0.5f, 0.5f, 0.5f), pointB + Vector3(0.5f, 0.5f, 0.5f));
                restart();
            }
            // Gravity builds up in the stored velocity, so each respawn must draw a new one or the
            // fall would carry over. As the move below doubles the velocity, the drop accelerates
            // by 1 unit per second squared.
            p.velocity.y -= 0.5f * dt;
            p.position += p.velocity * (2 * dt);
            setUniformScale(p, 0.3f * (1 - t));
            p.alpha = holdThenFade(a, L, 0.9f);
            break;
        case 20:
            if (a >= L && emitting) {
                randomVelocity(p, Vector3(-0.06f, 0.15f, -0.06f), Vector3(0.12f, 0.5f, 0.12f));
                randomPosition(p, Vector3(-0.1f, 0.15f, -0.1f), Vector3(0.1f, 0.2f, 0.1f));
                randomRotation(p, false, false, true);
                restart();
            }
            moveAndSpin(p, dt, false);
            p.alpha = plateau(a, L, 0.2f, 0.2f) * 0.85f * fade;
            // Smoke darkens from 1.1, slightly above white, to 0.1 while it grows from 0.05 to
            // 0.45.
            p.red = p.green = p.blue = 1.1f - t;
            setUniformScale(p, 0.4f * t + 0.05f);
            p.rotation.z += dt;
            break;
        case 21:
            // Kind 21 neither respawns nor looks at its life; the age just drives the sines, so
            // the glow wanders without end.
            p.position.x += std::sin(a / 6) * p.velocity.x * dt;
            p.position.y += std::cos(a / 3) * p.velocity.y * dt;
            p.position.z += std::sin(0.25f * a) * p.velocity.z * dt;
            p.alpha = 0.25f * fade;
            break;
        case 22:
            if (a >= L && emitting) {
                randomVelocity(p, Vector3(-0.1f, -0.5f, -0.4f), Vector3(-0.2f, -0.15f, 0.4f));
                randomPosition(p, Vector3(-5, 0, -5), Vector3(5, 0, 5));
                randomRotation(p, true, true, true);
                restart();
            }
            // The same flutter as kind 6, but lives of 7 to 10 seconds let the z swing go back and
            // forth.
            p.position.x += (std::sin(0.5f * a) + 1) * p.velocity.x * dt;
            p.position.y += p.velocity.y * dt;
            p.position.z += std::sin(a) * p.velocity.z * dt;
            p.alpha = plateau(a, L, 0.25f, 0.25f) * fade;
            p.rotation.z += 0.5f * dt;
            p.rotation.x += 0.25f * dt;
            p.rotation.y += dt / 6;
            break;
        default:
            // A kind without a rule stands still and does not age.
            ages = false;
            break;
        }
        if (ages) p.age += dt;
        if (sortByDepth) p.distance = length(p.position - eye);
    }
    // Two units of margin around the patch: a radius of 1.5 gives half extents of 3.5.
    if (kind == 9) bounds.halfExtents = Vector3(cullRadius + 2, cullRadius + 2, cullRadius + 2);
}

void ParticleEffectComponent::lightFirefly(size_t i, const Particle& p) {
    // Lights are matched to particles by index, so a particle without a light is skipped.
    if (i >= lights.size()) return;
    EntityManager& entities = EntityManager::getInstance();
    auto* light = entities.getComponent<LightComponent>(lights[i]);
    auto* transform = entities.getComponent<TransformComponent>(lights[i]);
    // Either component may be gone from the light's entity; the firefly then flies on unlit.
    if (!light || !transform) return;
    // The target too, so a swarm that is not updated (culled, or particles off) keeps its lights
    // as they were rather than easing them back up.
    light->intensity = light->targetIntensity = p.alpha * 0.25f;
    // Particle positions are offsets from the owner, while the light needs a place in the world.
    const Vector3 at = ownerPosition() + p.position;
    btVector3 position(at.x, at.y, at.z);
    // The constructor leaves w at 0; 1 marks the vector as a point.
    position.setW(1.0f);
    transform->setPosition(position);
}

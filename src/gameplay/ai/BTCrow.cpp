#include "gameplay/ai/BTCrow.h"

#include "core/Application.h"
#include "core/DrawingHelpers.h"
#include "core/World.h"
#include "core/entity/Entity.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/WaypointGraph.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/render/ModelComponent.h"

namespace {

// The feathers on the crow's body and the burst of its coming and going.
constexpr int featherKind = 6;
constexpr int burstKind = 13;
// The burst rises from a little below the crow's feet.
const btVector3 burstDrop(0, 0.75f, 0);
const btVector3 still(0, 0, 0);

// The heading is all the crow turns: only the horizontal parts of the two directions are
// compared, so a way that climbs or falls is faced as soon as its heading is. A way straight up
// or down, or a crow facing straight up or down, has no heading left to turn to.
float headingAgreement(const btVector3& front, const btVector3& way) {
    btVector3 a(front.x(), 0, front.z()), b(way.x(), 0, way.z());
    if (a.length2() < 1e-12f || b.length2() < 1e-12f) return 1.0f;
    return a.normalized().dot(b.normalized());
}

// Zero stays zero: a curve that stands still for a step gives no direction.
btVector3 unitOrZero(const btVector3& v) { return v.length2() > 0.0f ? v.normalized() : btVector3(0, 0, 0); }

}  // namespace

BTCrow::BTCrow(Entity* owner) : BehaviourTree(owner) {
    buildTree();
    setCurrent(nullptr);
    pathParameter = 0.0f;
    transform = EntityManager::getInstance().getComponent<TransformComponent>(owner);
    speed = 0.2f;
    matrixTranslation(&modelOffset, 0, 0.7f, 0);
}

void BTCrow::buildTree() {
    createRoot("crow", BTNode::SEQUENCE);
    addChild("crow", "appear", BTNode::ACTION, nullptr, action(&BTCrow::appear));
    addChild("crow", "rotate", BTNode::ACTION, nullptr, action(&BTCrow::rotate));
    addChild("crow", "trackNextPoint", BTNode::ACTION, nullptr, action(&BTCrow::trackNextPoint));
    addChild("crow", "disappear", BTNode::ACTION, nullptr, action(&BTCrow::disappear));

    // The feathers follow the crow's bones; they fall only while the crow is out.
    EntityManager& entities = EntityManager::getInstance();
    auto* model = entities.getComponent<ModelComponent>(owner);
    Entity* feathers = EntityFactory::getInstance().createParticleEffect(Vector3(0, 0, 0), featherKind, model,
                                                                         Vector3(0, 0, 0), Vector3(0, 0, 0));
    feathers->name = "crow_particles";
    particles = entities.getComponent<ParticleEffectComponent>(feathers);
    if (particles) particles->stopEmitting();
}

void BTCrow::reset() {
    flightPoints.clear();
    pathParameter = 0.0f;
    setCurrent(nullptr);
}

void BTCrow::burst() {
    if (!transform) return;
    const btVector3 at = *transform->getPosition() - burstDrop;
    EntityFactory::getInstance().createParticleEffect(Vector3(at.x(), at.y(), at.z()), burstKind, nullptr,
                                                      Vector3(0, 0, 0), Vector3(0, 0, 0));
}

void BTCrow::whoosh() {
    SoundSystem::getInstance().play3D("shadow_explosion", "data/sfx/whoosh1.ogg", "shadow_explosion",
                                      &flightPoints[1], &still, false, 0.5f, 0.5f, -1.0f, 10000.0f);
}

int BTCrow::appear() {
    if (flightPoints.empty() && !buildFlightPath()) return KEEP;
    if (!appearTimer.isOn()) {
        appearTimer.start(1.0f);
        const btVector3 a = curvePoint(0, 0.0f), b = curvePoint(0, 0.1f);
        flightDirection = unitOrZero(b - a);
        currentPoint = a;
        // First the crow looks back at the player.
        orientModel(flightPoints[0] - flightPoints[1], currentPoint);
        burst();
        if (particles) particles->startEmitting();
        whoosh();
        SoundSystem& sound = SoundSystem::getInstance();
        // A loop of an earlier summons fades away under the new one.
        sound.stopSound("crow", false, false);
        loopSound = sound.play3D("crow", "data/sfx/ravenloop.wav", "crow", &flightPoints[1], &still, true, 0.0f,
                                 1.0f, -1.0f, 10000.0f);
    }
    if (!appearTimer.advance(World::getInstance()->frameDt)) return RUNNING;
    appearTimer.stop();
    return DONE;
}

int BTCrow::rotate() {
    if (!transform) return DONE;
    const btVector3 way(-flightDirection.x(), flightDirection.y(), flightDirection.z());
    // At most 0.05 radians a tick about the vertical, until the heading is the way's.
    if (!(headingAgreement(*transform->getFront(), way) > 0.99f)) transform->turnTowardDirection(flightDirection, 0.05f);
    if (!(headingAgreement(*transform->getFront(), way) > 0.99f)) return RUNNING;
    previousPoint = currentPoint;
    orientModel(flightDirection, currentPoint);
    return DONE;
}

int BTCrow::trackNextPoint() {
    const float frameDt = World::getInstance()->frameDt;
    // After a stall of the game the crow waits rather than jump.
    if (frameDt == 0.0f) return RUNNING;
    pathParameter += speed * frameDt;
    const int segment = int(pathParameter);
    if (segment >= int(flightPoints.size()) - 3) {
        pathParameter = 0.0f;
        return DONE;
    }
    const btVector3 p = curvePoint(segment, pathParameter - float(segment));
    const btVector3 direction = unitOrZero(p - previousPoint);
    previousPoint = p;
    if (!transform) return RUNNING;
    // A smooth turn toward the new direction.
    btVector3 front;
    transform->getFrontFlipX(front);
    orientModel(front * 0.6f + direction * 0.4f, p);
    if (loopSound) SoundSystem::getInstance().setInstancePosition(loopSound, *transform->getPosition());
    return RUNNING;
}

int BTCrow::disappear() {
    if (particles) particles->stopEmitting();
    burst();
    // Where the crow came, not where it goes.
    whoosh();
    SoundSystem::getInstance().stopSound("crow", false, true);
    World::getInstance()->hideCrow();
    return DONE;
}

void BTCrow::renderDebug() {
    if (!owner->active) return;
    drawDebugText(float(application.width * 3 / 5), 300, 0xFF0000FF, "crow state: %s", lastActionName.c_str());
    WaypointGraph::renderPath(flightPoints, 0.0f, 0xFFFFFFFF);
    if (!transform) return;
    const btVector3 at = *transform->getPosition();
    btVector3 side, front;
    transform->getSideFlipX(side);
    transform->getFrontFlipX(front);
    const btVector3 up = *transform->getUp();
    for (const btVector3& axis : {side, up, front}) drawDebugLine(at, at + axis, 0xFFFFFF00);
}

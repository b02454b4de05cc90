/*
 * Draws the ring and its arrows in one pass and leaves behind the flags and opacity that the next
 * pass starts from. The ring's fade and colour are stepped and the ring is drawn first; then one
 * loop over the guards rebuilds the flags and a second places and colours the arrows. An opacity
 * raised in that second loop therefore shows on the ring one frame later. The base matrices are
 * worked out once, in the constructor, and combined with a guard's angle at drawing time.
 */
#include "gameplay/AwarenessCompass.h"

#include <algorithm>
#include <cmath>

#include "core/Application.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/script/TriggerSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/GameplayCamera.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/OverlayPlacement.h"
#include "graphics/render/RendererSystem.h"
#include "graphics/render/TextureManager.h"

namespace gfx = platform::gfx;

namespace {

// Clamping keeps an out-of-range channel from spilling into its neighbour's bits: argb(102, 255,
// 255, 300) gives 0x66FFFFFF.
gfx::Color argb(int alpha, int red, int green, int blue) {
    auto byte = [](int value) { return gfx::Color(std::clamp(value, 0, 255)); };
    return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// A guard is onto the player while it has any suspicion or chases.
bool counts(const EnemyDataComponent& guard) {
    return guard.suspicion != 0.0f || guard.alertState == EnemyDataComponent::Chasing;
}

// The searching flag counts only together with the Chasing state.
bool chasesWithoutTrack(const EnemyDataComponent& guard) {
    return guard.alertState == EnemyDataComponent::Chasing && guard.searching;
}

}  // namespace

AwarenessCompass& AwarenessCompass::getInstance() {
    static AwarenessCompass compass;
    return compass;
}

AwarenessCompass::AwarenessCompass() {
    TextureManager& textures = TextureManager::getInstance();
    ring = textures.getTexture("hardcoded/brujula");
    arrow = textures.getTexture("hardcoded/arrow");
    const float W = float(application.width), H = float(application.height);
    matrixTranslation(&centreMatrix, W / 2, H / 2, 0);
    // A missing image leaves its placement at the identity; nothing is drawn without it.
    matrixIdentity(&ringMatrix);
    matrixIdentity(&arrowBaseMatrix);
    float rw, rh, aw, ah;
    if (overlayImageSize(ring, rw, rh)) {
        // Scales the image's half width to 0.7 of half the screen height: at height 720 and a 512
        // wide image, 252 / 256 = 0.98. The arrow's scale below divides by the ring's width too,
        // so it needs both images.
        const float ringScale = 0.7f * (H / 2) / (rw / 2);
        ringMatrix = overlayCentredAt(rw, rw, ringScale, ringScale, W / 2, H / 2);
        if (overlayImageSize(arrow, aw, ah)) {
            const float arrowScale = 0.4f * (H / 2) / (rw / 2);
            arrowBaseMatrix = overlayCentredAt(aw, ah, arrowScale, arrowScale, 0, 0);
        }
    }
    arrowRadius = 1.02f * 0.7f * (H / 2);
    // The query looks the compass up when it is called. It must not run before this constructor
    // returns, since getInstance would then re-enter its own static's initialisation.
    TriggerSystem::getInstance().setChaseQuery([] { return AwarenessCompass::getInstance().isSpotted(); });
}

void AwarenessCompass::easeRing(float dt) {
    if (!anyAware && !spotted && !searching) ringAlpha = std::max(0.0f, ringAlpha - dt * fadePerSecond);
    int red = 255, green = 255, blue = 255;
    if (spotted) {
        red = spottedRed, green = spottedGreen, blue = spottedBlue;
    } else if (searching) {
        red = calmLevel, green = calmLevel, blue = 0;
    }
    // Moves 30% of the way to the target per call, whatever dt is: red going from 255 to 100
    // becomes 208 after one step.
    ringRed = int(float(red) * 0.3f + float(ringRed) * 0.7f);
    ringGreen = int(float(green) * 0.3f + float(ringGreen) * 0.7f);
    ringBlue = int(float(blue) * 0.3f + float(ringBlue) * 0.7f);
}

Matrix AwarenessCompass::arrowPlacement(float a) const {
    Matrix turn, onRing;
    matrixRotationZ(&turn, -a);
    matrixTranslation(&onRing, arrowRadius * -std::sin(a), arrowRadius * -std::cos(a), 0);
    // Applied left to right: the arrow is turned while still centred on the origin, so it spins in
    // place, and only then moved to the screen's centre and out to the ring. Angle 0 lands
    // straight above the centre, a quarter turn to the left of it.
    return arrowBaseMatrix * turn * centreMatrix * onRing;
}

void AwarenessCompass::render() {
    EntityManager& entities = EntityManager::getInstance();
    ComponentsOf<EnemyDataComponent> guards = entities.getComponents<EnemyDataComponent>();
    if (!guards) return;
    Entity* player = World::getInstance()->player;
    TransformComponent* playerTransform = player ? entities.getComponent<TransformComponent>(player) : nullptr;
    const btVector3* P = playerTransform ? playerTransform->getPosition() : nullptr;
    Camera* camera = gameplayCamera();
    if (!P || !camera) {
        // No player to be onto: nothing shows, and no chase holds anything back.
        anyAware = spotted = searching = false;
        return;
    }
    const Vector4 F = camera->getForward(), L = camera->getLeft();

    easeRing(World::getInstance()->renderDt);
    RendererSystem& renderer = RendererSystem::getInstance();
    const int shownAlpha = int(ringAlpha);
    if (shownAlpha != 0 && ring) renderer.drawSprite(ring, &ringMatrix, argb(shownAlpha, ringRed, ringGreen, ringBlue));

    // This frame's flags come from all the guards before any arrow is coloured, so neither
    // depends on the order the guards are filed in. Guards taken out of the game show nothing.
    anyAware = spotted = searching = false;
    for (auto [entity, guard] : guards) {
        if (!guard->enabled || !counts(*guard)) continue;
        anyAware = true;
        // Two chasers can set both flags; easeRing then lets spotted win.
        if (chasesWithoutTrack(*guard)) searching = true;
        else if (guard->alertState == EnemyDataComponent::Chasing) spotted = true;
    }
    for (auto [entity, guard] : guards) {
        if (!guard->enabled || !counts(*guard)) continue;
        const btVector3 D = guard->position() - *P;
        const float across = L.x * D.x() + L.z * D.z();
        const float ahead = F.x * D.x() + F.z * D.z();
        // Height is left out. A guard 3 to the left and 3 ahead gives 45 degrees.
        const float a = std::atan2(across, ahead);
        gfx::Color colour;
        // One searching chaser gives even merely suspicious guards the ring's colour at full
        // opacity.
        if (searching || guard->alertState == EnemyDataComponent::Chasing) {
            ringAlpha = 255.0f;
            colour = argb(255, ringRed, ringGreen, ringBlue);
        } else {
            // Suspicion 0.2 gives (0.15 + 0.25) * 255 = 102, so a faint suspicion is still
            // visible. The ring takes the highest such value and is not lowered by a smaller one.
            const int k = int((guard->suspicion * 0.75f + 0.25f) * 255.0f);
            ringAlpha = std::max(ringAlpha, float(std::clamp(k, 0, 255)));
            colour = argb(k, 255, 255, 255);
        }
        const Matrix placement = arrowPlacement(a);
        if (arrow) renderer.drawSprite(arrow, &placement, colour);
    }
}

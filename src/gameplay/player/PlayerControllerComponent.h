#pragma once
// The player's life and what it pays for: the thresholds and costs of the shadow powers, the
// drain under point lights and the regeneration in the dark; the noise the player makes in the
// current step; and the named points of the level (respawn points and the goddess's places).
//
// Life lies between 0 and 100 wherever the game changes it; only a script may set it beyond.
#include <map>
#include <string>

#include "core/entity/Component.h"
#include "platform/math/Matrix.h"

class PlayerControllerComponent : public Component {
public:
    static constexpr const char* typeName = "PlayerControllerComponent";
    const char* getTypeName() const override { return typeName; }

    static constexpr float maxLife = 100.0f;

    explicit PlayerControllerComponent(Entity* owner);

    // Respawn: full life and no noise; the named points, the switch and the costs stay.
    void reset() override;

    // The first matrix given under a name stays.
    void addNamedPoint(const char* name, const Matrix& m);
    // Null for a name that was never given.
    const Matrix* getNamedPoint(const char* name) const;

    // Each compares strictly with its threshold.
    bool canCreateShadow() const { return life > createShadowThreshold; }
    bool canSustainShadow() const { return life > shadowCostPerStep; }
    bool canTeleport() const { return life > teleportThreshold; }

    // One step under a point light; the light never takes the last of the life.
    void drainLife();
    // One step in the dark, while regeneration is on; never above 100.
    void regenerateLife();
    // Adds (or with a negative amount takes) life, kept within 0 to 100.
    void changeLife(float amount);

    std::map<std::string, Matrix> namedPoints;
    bool regenerationEnabled = true;
    float life = maxLife;
    float createShadowThreshold = 5.0f;
    float shadowCostPerStep = 0.4f;
    float teleportThreshold = 25.0f;
    float wallBlendCostPerStep = 0.15f;
    float regenerationPerStep = 0.4f;
    float lightDrainPerStep = 0.4f;
    // Squared radius of the noise of this step: 0 unless the step runs (4) or drops a decoy
    // (144). The guards hear it within that squared distance.
    float noiseRadiusSq = 0.0f;
};

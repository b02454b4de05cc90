// What each particle kind is made of: its texture, pool, technique and flags, and the first
// values of its particles. Kinds 15, 16 and 19 have no setup: no texture, mesh or particles.
#include <cal3d/coremodel.h>
#include <cal3d/coreskeleton.h>
#include <cal3d/model.h>

#include "gameplay/EntityFactory.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/TextureManager.h"

namespace {

// One row of fixed values per kind, copied into the effect by setupKind. The rows are filled by
// position, so reordering or inserting a field means changing every row.
struct KindSetup {
    int kind;
    const char* texture;
    // How many particles the effect owns for its whole life; respawns reuse them.
    unsigned pool;
    const char* technique;
    int frames;
    bool additive;
    bool late;
    bool sort;
    bool oneShot;
    // For kind 9 this is also the half width of the patch where particles appear.
    float radius;
    // Kind 3 also fades over this time, so its 1.5 seconds shape the look as well as the length.
    float duration;
    // The starting value. Of the four kinds that begin with false, kind 12 alone checks it in its
    // rule, and there it holds back respawns, not the first lives.
    bool emitting;
};

// Rows are found by their kind number, not their index: the gaps at 15, 16 and 19 put kind 17 at
// index 15.
const KindSetup kindSetups[] = {
    {0, "fire", 32, "tech_particles", 1, true, true, false, false, 2, 999, true},
    {1, "firefly", 16, "tech_particles", 1, true, true, false, false, 10, 999, true},
    {2, "fog", 32, "tech_particles_soft", 1, false, false, true, false, 10, 999, true},
    {3, "bell", 3, "tech_particles_no_world_soft", 1, false, true, false, true, -1, 1.5f, true},
    {4, "magic_shadow", 32, "tech_particles_no_world_soft", 8, false, true, false, false, -1, 999, true},
    {5, "magic_shadow", 32, "tech_particles_no_world", 8, false, true, false, false, -1, 999, true},
    {6, "petalo", 6, "tech_particles_no_world_soft", 1, false, true, false, false, -1, 999, true},
    {7, "magic_shadow", 32, "tech_particles_soft", 8, false, true, false, true, 4, 999, true},
    {8, "magic_shadow", 32, "tech_particles_soft", 8, false, true, false, true, -1, 999, true},
    {9, "magic_shadow", 128, "tech_particles", 8, false, true, false, false, 1.5f, 999, true},
    {10, "magic_shadow", 128, "tech_particles_no_world", 8, false, true, false, true, -1, 999, false},
    {11, "magic_shadow", 24, "tech_particles_soft", 8, false, true, false, true, -1, 999, false},
    {12, "magic_shadow", 32, "tech_particles", 8, false, true, false, true, -1, 999, false},
    {13, "petalo", 32, "tech_particles_no_world", 1, false, true, false, true, -1, 999, false},
    {14, "magic_shadow", 64, "tech_particles_no_world_soft", 8, false, true, false, true, -1, 3, true},
    {17, "magic_shadow", 16, "tech_particles_no_world", 8, false, false, false, false, -1, 999, true},
    {18, "blood_2", 200, "tech_particles", 4, false, true, false, true, 1, 0.25f, true},
    {20, "smoke_fire", 16, "tech_particles", 1, false, true, false, false, 3, 999, true},
    {21, "pointlight", 8, "tech_particles", 1, true, true, false, false, 6, 999, true},
    {22, "petalo", 32, "tech_particles", 1, false, true, false, false, 10, 999, true},
};

// The result points into the static table, so it stays valid; null means the kind has no row.
const KindSetup* findSetup(int kind) {
    for (const KindSetup& setup : kindSetups)
        if (setup.kind == kind) return &setup;
    return nullptr;
}

// The bone of that name in the character's skeleton, or -1.
int boneNamed(CharacterInstance* character, const char* name) {
    // A missing character, model or skeleton falls through to -1, the same answer as an unknown
    // bone name.
    CalModel* model = character ? character->getModel() : nullptr;
    CalCoreModel* core = model ? model->getCoreModel() : nullptr;
    CalCoreSkeleton* skeleton = core ? core->getCoreSkeleton() : nullptr;
    return skeleton ? skeleton->getCoreBoneId(name) : -1;
}

}  // namespace

void ParticleEffectComponent::setupKind() {
    const KindSetup* setup = findSetup(kind);
    // Leaves every member as it was for a kind without a row.
    if (!setup) return;
    // The table holds bare names, so "fire" becomes "hardcoded/particles/fire".
    texture = TextureManager::getInstance().getTexture(std::string("hardcoded/particles/") + setup->texture);
    quadMesh = MeshCache::getInstance().getMesh("particle");
    technique = setup->technique;
    frameCount = setup->frames;
    additive = setup->additive;
    drawLate = setup->late;
    sortByDepth = setup->sort;
    oneShot = setup->oneShot;
    cullRadius = setup->radius;
    duration = setup->duration;
    emitting = setup->emitting;
    // Has to come before the firefly loop, which adds one light per particle in pool order.
    // lightFirefly relies on that order to pair them by index.
    createBuffers(setup->pool);
    // Each firefly carries a small steady light; the firefly's rule keeps it on the firefly and as
    // bright as the firefly shows.
    if (kind == 1)
        for (size_t i = 0; i < particles.size(); ++i)
            lights.push_back(EntityFactory::getInstance().createPointLight(Vector4(0, 0, 0, 0),
                                                                           Vector4(255, 255, 255, 255), 0.25f, 0.5f, false));
}

// Gives the pool its first values, so setupKind must have run: the loops walk its particles and
// kind 9 reads its radius. Values that applyKindRule does not touch for a kind, such as the
// firefly's scale, last for the whole effect; the others hold until the first update.
void ParticleEffectComponent::setupKindParameters() {
    // A is the gathering point of kind 10; B is the mean velocity of kinds 11 and 18.
    const Vector3& A = pointA;
    const Vector3& B = pointB;
    // The source's bones: every particle on a random one of them, position and start.
    auto onBones = [this]() {
        // The order matters: load the points, pick an index for each particle, then place the
        // particles from both.
        loadBonePoints(sourceCharacter());
        for (Particle& p : particles) randomEmitIndex(p);
        placeOnBonePoints(true);
    };
    // The look every shadow kind shares.
    auto shadowLook = [this](float spin) {
        // Symmetric about zero, so particles turn either way: 0.25 gives a z spin from -0.25 to
        // 0.25.
        setSpinRange(Vector3(0, 0, -spin), Vector3(0, 0, spin));
        setRandomRotation(false, false, true);
        setFrameRange(0, 6);
        // Nearly black and opaque. A kind that wants another alpha must set its colour after this
        // call.
        setColour(0.01f, 0.01f, 0.01f, 1);
    };
    switch (kind) {
    case 0:
        setLifeRange(1.9f, 2.1f);
        setPositionRange(Vector3(-0.05f, 0.05f, -0.05f), Vector3(0.05f, 0.05f, 0.05f));
        // Faster than the respawn range, which rises at 0.1 to 0.3, so the first flames climb
        // higher than later ones.
        setVelocityRange(Vector3(-0.075f, 0.15f, -0.075f), Vector3(0.075f, 0.5f, 0.075f));
        randomiseAges();
        break;
    case 1:
        setLifeRange(8, 12);
        setPositionRange(Vector3(-5, -0.25f, -5), Vector3(5, 0.25f, 5));
        // Half the sideways speed that respawned fireflies get.
        setVelocityRange(Vector3(-0.5f, -0.25f, -0.5f), Vector3(0.5f, 0.25f, 0.5f));
        setColour(0.75f, 1, 0.2f, 1);
        setScale(0.36f, 0.36f, 0.36f);
        randomiseAges();
        break;
    case 2:
        setLifeRange(8, 12);
        setPositionRange(Vector3(-5, -0.5f, -5), Vector3(5, 0.5f, 5));
        setVelocityRange(Vector3(-0.05f, -0.05f, -0.05f), Vector3(-0.25f, 0.05f, -0.05f));
        // The rule replaces the alpha at each update, and its peak is the same 0.25.
        setColour(0.2f, 0.31f, 0.375f, 0.25f);
        setScale(4, 2, 4);
        randomiseAges();
        break;
    case 3:
        // Equal ends give every ring the same life, so the spacing set below is kept through each
        // restart.
        setLifeRange(1.5f, 1.5f);
        setColour(1, 1, 1, 0);
        // The three rings start at ages 0, 0.5 and 1, a third of the life apart, and so follow
        // each other evenly.
        for (size_t i = 0; i < particles.size(); ++i) particles[i].age = 0.5f * float(i);
        loadBonePoints(sourceCharacter());
        break;
    case 4:
        setLifeRange(2, 4);
        loadBonePoints(sourceCharacter());
        for (Particle& p : particles) randomEmitIndex(p);
        // Follows the same order as the respawn in applyKindRule: index, jitter, position from the
        // jittered point, anchor from the bone itself.
        jitterAllEmitPoints();
        placeOnJitteredPoints(true);
        placeOnJitteredWithBoneAnchor();
        shadowLook(0.25f);
        break;
    case 5:
        setLifeRange(1.75f, 2.25f);
        onBones();
        shadowLook(0.25f);
        break;
    case 6:
        setLifeRange(3, 3.5f);
        onBones();
        setVelocityRange(Vector3(-0.1f, -0.3f, -0.4f), Vector3(-0.2f, -0.15f, 0.4f));
        setSpinRange(Vector3(0, 0, -0.25f), Vector3(0, 0, 0.25f));
        // Petals get a random turn about all three axes, unlike the shadow kinds, which turn about
        // z.
        setRandomRotation(true, true, true);
        setScale(0.06f, 0.06f, 0.06f);
        setColour(0.01f, 0.01f, 0.01f, 1);
        randomiseAges();
        break;
    case 7:
        setLifeRange(2, 4);
        setPositionRange(Vector3(-0.25f, 0, -0.25f), Vector3(0.25f, 0, 0.25f));
        // Upward, and kept for good because kind 7 does not draw a new velocity when it respawns.
        setVelocityRange(Vector3(0, 0.2f, 0), Vector3(0, 0.4f, 0));
        shadowLook(0.25f);
        randomiseAges();
        break;
    case 8:
        setLifeRange(2, 4);
        setPositionRange(Vector3(-0.25f, 0, -0.25f), Vector3(0.25f, 0, 0.25f));
        setVelocityRange(Vector3(0, -0.4f, 0), Vector3(0, -0.2f, 0));
        shadowLook(0.25f);
        break;
    case 9: {
        const float R = cullRadius;
        setLifeRange(3, 8);
        // The first particles cover the full radius, while respawns stay within 0.8 of it.
        setPositionRange(Vector3(-R, 0, -R), Vector3(R, 0, R));
        setVelocityRange(Vector3(0, 0.01f, 0), Vector3(0, 0.02f, 0));
        setAge(0);
        shadowLook(0.25f);
        break;
    }
    case 10:
        // Equal ends make the whole burst finish together after 3 seconds.
        setLifeRange(3, 3);
        onBones();
        setVelocityRange(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
        // One shared target for the pool, half a unit from A in x and z; the rule pulls each
        // particle toward it.
        for (Particle& p : particles) p.anchor = A + Vector3(0.5f, 0, 0.5f);
        shadowLook(0.25f);
        break;
    case 11:
        setLifeRange(1.5f, 1.75f);
        setPositionRange(Vector3(-0.35f, -1, -0.35f), Vector3(0.35f, 0, 0.35f));
        // Spread around B, leaning upward: B.y = 1 gives 0.9 to 1.25.
        setVelocityRange(Vector3(B.x - 0.25f, B.y - 0.1f, B.z - 0.25f), Vector3(B.x + 0.25f, B.y + 0.25f, B.z + 0.25f));
        shadowLook(0.5f);
        break;
    case 12:
        setLifeRange(1.5f, 2);
        setPositionRange(Vector3(-0.1f, -0.2f, -0.1f), Vector3(0.1f, 0.2f, 0.1f));
        setVelocityRange(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
        setAge(0);
        shadowLook(0.75f);
        // After shadowLook, to replace its alpha of 1. With scale 0 as well, nothing shows before
        // the first update.
        setColour(0.01f, 0.01f, 0.01f, 0);
        setScale(0, 0, 0);
        break;
    case 13: {
        setLifeRange(0.5f, 1);
        // The particles share one starting point, the owner's own position rather than an offset
        // from it, and the velocities scatter them in all directions.
        setPosition(ownerPosition());
        setVelocityRange(Vector3(-0.75f, -0.75f, -0.75f), Vector3(0.75f, 0.75f, 0.75f));
        setAge(0);
        setSpinRange(Vector3(0, 0, -0.25f), Vector3(0, 0, 0.25f));
        setRandomRotation(false, false, true);
        setColour(0.01f, 0.01f, 0.01f, 0);
        setScale(0, 0, 0);
        break;
    }
    case 14:
        setLifeRange(0.5f, 1);
        onBones();
        // These velocities last, since kind 14 replays the same flight from its start point.
        setVelocityRange(Vector3(-1, -1, -1), Vector3(1, 1, 1));
        shadowLook(0.25f);
        setRandomFrame();
        break;
    case 17: {
        setLifeRange(2.5f, 3);
        CharacterInstance* character = sourceCharacter();
        const int hand = boneNamed(character, "Bip001 L Hand");
        loadBonePoints(character);
        refreshBonePoint(character, hand);
        // Every particle gets the same index; applyKindRule counts on this when it refreshes the
        // hand through the first particle alone.
        setEmitIndex(hand);
        placeOnBonePoints(true);
        setVelocityRange(Vector3(-0.05f, 0.05f, -0.05f), Vector3(0.05f, 0.1f, 0.05f));
        shadowLook(0.25f);
        randomiseAges();
        break;
    }
    case 18:
        setLifeRange(0.5f, 0.8f);
        setPosition(Vector3(0, 0, 0));
        // A box one unit wide around B: for B = (0, 2, 0), x runs from -0.5 to 0.5 and y from 1.5
        // to 2.5. The rule doubles these speeds when it moves the particles.
        setVelocityRange(B - Vector3(0.5f, 0.5f, 0.5f), B + Vector3(0.5f, 0.5f, 0.5f));
        setSpinRange(Vector3(0, 0, -0.5f), Vector3(0, 0, 0.5f));
        setRandomRotation(false, false, true);
        setFrameRange(0, 3);
        // Dark red, invisible until the rule sets the alpha.
        setColour(0.25f, 0, 0, 0);
        randomiseAges();
        break;
    case 20:
        setLifeRange(2.1f, 2.4f);
        setPositionRange(Vector3(-0.1f, 0.15f, -0.15f), Vector3(0.15f, 0.2f, 0.1f));
        setVelocityRange(Vector3(-0.06f, 0.15f, -0.06f), Vector3(0.12f, 0.5f, 0.12f));
        setColour(1, 1, 1, 0.85f);
        setScale(0.1f, 0.1f, 0.1f);
        setRandomRotation(false, false, true);
        randomiseAges();
        break;
    case 21:
        // No life range, because the kind 21 rule neither fades by life nor respawns.
        setPositionRange(Vector3(-0.1f, -0.1f, -0.1f), Vector3(0.1f, 0.1f, 0.1f));
        setVelocityRange(Vector3(-0.15f, -0.15f, -0.15f), Vector3(0.15f, 0.15f, 0.15f));
        setColour(1, 1, 0.6f, 0.25f);
        setScale(2, 2, 2);
        break;
    case 22:
        setLifeRange(7, 10);
        setPositionRange(Vector3(-5, 0, -5), Vector3(5, 0, 5));
        setVelocityRange(Vector3(-0.1f, -0.5f, -0.4f), Vector3(-0.2f, -0.15f, 0.4f));
        // The pink stays, but the rule overwrites the alpha and peaks at 1 before the distance
        // fade.
        setColour(0.96f, 0.52f, 0.611f, 0.75f);
        setScale(0.06f, 0.06f, 0.06f);
        setRandomRotation(true, true, true);
        randomiseAges();
        break;
    default:
        break;
    }
}

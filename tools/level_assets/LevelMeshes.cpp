#include "level_assets/LevelMeshes.h"

#include <cmath>

#include "level_assets/GateOpenings.h"

namespace {

constexpr float pi = 3.14159265f;

// --- shared pieces ---------------------------------------------------------------------------

// A straight wall along x, centred on the origin, with a wider coping stone on top.
void wall(MeshBuilder& mesh, float length, float height, float thickness) {
    float half = length / 2, t = thickness / 2;
    mesh.addBox({-half, 0, -t}, {half, height, t});
    mesh.addBox({-half - 0.05f, height, -t - 0.08f}, {half + 0.05f, height + 0.15f, t + 0.08f}, true);
}

// A rectangular house along x: plastered walls (group 0), a tiled gable roof (group 1) and a
// wooden door, shutters and corner posts (group 2) on its front, the +z side.
void house(MeshBuilder& mesh, float width, float depth, float wallHeight, float ridgeHeight, int windows,
           bool details) {
    float hx = width / 2, hz = depth / 2;
    mesh.beginGroup();
    mesh.addBox({-hx, 0, -hz}, {hx, wallHeight, hz});
    mesh.beginGroup();
    mesh.setTiling(0.5f);
    mesh.addGableRoof(-hx - 0.3f, -hz - 0.4f, hx + 0.3f, hz + 0.4f, wallHeight, ridgeHeight, 0);
    mesh.beginGroup();
    mesh.setTiling(0.6f);
    mesh.addBox({-0.6f, 0, hz}, {0.6f, 2.1f, hz + 0.06f});
    if (!details) return;
    for (int i = 0; i < windows; ++i) {
        float x = -hx + width * float(i + 1) / float(windows + 1);
        if (std::fabs(x) < 1.0f) continue;  // the door's place
        mesh.addBox({x - 0.45f, 1.2f, hz}, {x - 0.05f, 2.2f, hz + 0.05f});
        mesh.addBox({x + 0.05f, 1.2f, hz}, {x + 0.45f, 2.2f, hz + 0.05f});
    }
    for (float x : {-hx, hx - 0.2f})
        for (float z : {-hz - 0.02f, hz - 0.18f}) mesh.addBox({x, 0, z}, {x + 0.2f, wallHeight, z + 0.2f});
}

// A door's frame: stone posts and a lintel round the opening, which the level's door fills with
// its wings. The frame stands a little proud of a wall `wallThickness` thick.
void doorFrame(MeshBuilder& mesh, const GateOpening& opening, float postWidth, float wallThickness) {
    float half = opening.width / 2, height = opening.height, depth = wallThickness / 2 + 0.1f;
    mesh.beginGroup();
    mesh.addBox({-half - postWidth, 0, -depth}, {-half, height, depth});
    mesh.addBox({half, 0, -depth}, {half + postWidth, height, depth});
    mesh.addBox({-half - postWidth - 0.1f, height, -depth - 0.05f}, {half + postWidth + 0.1f, height + 0.6f, depth + 0.05f},
                true);
}

// A tutorial sign: a picture one unit wide and half a unit high, facing +z from its bottom edge.
void tutorialSign(MeshBuilder& mesh) { mesh.addPicture(1.0f, 0.5f); }
// The board of a lesson with more to say (a power's condition or price), in the same proportions
// and larger, so that its longer lines read as well as a small board's.
void largeTutorialSign(MeshBuilder& mesh) { mesh.addPicture(1.6f, 0.8f); }

// --- cemetery ----------------------------------------------------------------------------------

void cemeteryGround(MeshBuilder& mesh) {
    mesh.setTiling(0.2f);
    mesh.addGround(-32, -32, 32, 32, 0, 16);
}

void cemeteryWall(MeshBuilder& mesh) { wall(mesh, 10, 2.5f, 0.6f); }

// The gate's two stone pillars with their caps, either side of the opening that the level's
// door fills with its iron wings.
void cemeteryGate(MeshBuilder& mesh) {
    mesh.beginGroup();
    for (float side : {-1.0f, 1.0f}) {
        float inner = side * cemeteryGateOpening.width / 2, outer = inner + side * 0.7f;
        float lo = std::fmin(inner, outer), hi = std::fmax(inner, outer);
        mesh.addBox({lo, 0, -0.35f}, {hi, 3.2f, 0.35f});
        mesh.addBox({lo - 0.1f, 3.2f, -0.45f}, {hi + 0.1f, 3.45f, 0.45f}, true);
    }
}

// A headstone with a rounded top on a low plinth.
std::vector<Vec2> headstoneProfile() {
    std::vector<Vec2> profile = {{-0.4f, 0.15f}, {0.4f, 0.15f}};
    for (int i = 0; i <= 8; ++i) {
        float angle = pi * float(i) / 8;
        profile.push_back({0.4f * std::cos(angle), 0.95f + 0.4f * std::sin(angle)});
    }
    return profile;
}
void headstone(MeshBuilder& mesh) {
    mesh.setTiling(0.8f);
    mesh.addBox({-0.5f, 0, -0.15f}, {0.5f, 0.15f, 0.15f});
    mesh.addExtrusion(headstoneProfile(), -0.08f, 0.08f);
}
void headstoneLowDetail(MeshBuilder& mesh) {
    mesh.setTiling(0.8f);
    mesh.addBox({-0.5f, 0, -0.15f}, {0.5f, 0.15f, 0.15f});
    mesh.addBox({-0.4f, 0.15f, -0.08f}, {0.4f, 1.35f, 0.08f});
}

void stoneCross(MeshBuilder& mesh) {
    mesh.setTiling(0.8f);
    mesh.addBox({-0.35f, 0, -0.2f}, {0.35f, 0.2f, 0.2f});
    mesh.addBox({-0.08f, 0.2f, -0.08f}, {0.08f, 1.7f, 0.08f});
    mesh.addBox({-0.42f, 1.15f, -0.07f}, {-0.08f, 1.31f, 0.07f}, true);
    mesh.addBox({0.08f, 1.15f, -0.07f}, {0.42f, 1.31f, 0.07f}, true);
}

// The slab over a grave, lying in front of its headstone (toward +z).
void graveSlab(MeshBuilder& mesh) {
    mesh.setTiling(0.5f);
    mesh.addBox({-0.55f, 0, -1.0f}, {0.55f, 0.22f, 1.0f});
}

// The mausoleum: marble walls, gables and steps (group 0), a dark stone roof (group 1) and an
// iron door on the +x gable end (group 2).
void mausoleum(MeshBuilder& mesh) {
    mesh.beginGroup();
    mesh.addBox({-4, 0, -3}, {4, 4, 3});
    mesh.addBox({4, 0, -1.5f}, {4.8f, 0.2f, 1.5f});
    mesh.beginGroup();
    mesh.addGableRoof(-4.4f, -3.3f, 4.4f, 3.3f, 4, 5.6f, 0);
    mesh.beginGroup();
    mesh.setTiling(0.6f);
    mesh.addBox({4, 0, -0.8f}, {4.08f, 2.4f, 0.8f});
}

// A lantern on an iron post: post and cap (group 0), lit glass (group 1, "farol_d") and, a
// centimetre inside it, the put-out glass (group 2), which the lit glass hides. Putting a lantern
// out takes its lit glass's material away: the put-out glass's material moves up to group 1 and
// covers the outer box, and the inner box, past the last material, stays hidden inside it.
void lantern(MeshBuilder& mesh) {
    mesh.beginGroup();
    mesh.setTiling(1.0f);
    mesh.addBox({-0.2f, 0, -0.2f}, {0.2f, 0.15f, 0.2f});
    mesh.addBox({-0.05f, 0.15f, -0.05f}, {0.05f, 2.4f, 0.05f});
    mesh.addBox({-0.22f, 2.8f, -0.22f}, {0.22f, 2.9f, 0.22f}, true);
    mesh.beginGroup();
    mesh.setTiling(1.0f / 0.3f);
    mesh.addBox({-0.15f, 2.45f, -0.15f}, {0.15f, 2.8f, 0.15f}, true);
    mesh.beginGroup();
    mesh.addBox({-0.14f, 2.46f, -0.14f}, {0.14f, 2.79f, 0.14f}, true);
}

// The glow round a lit lantern's head: four upright faces about the glass, each showing the
// whole glow once. The level draws it additively from both sides, after the lit picture.
void lanternGlow(MeshBuilder& mesh) {
    const float r = 0.45f, y0 = 2.1f, y1 = 3.15f;
    const Vec2 corners[4] = {{-r, r}, {r, r}, {r, -r}, {-r, -r}};
    for (int i = 0; i < 4; ++i) {
        Vec2 a = corners[i], b = corners[(i + 1) % 4];
        mesh.addPictureQuad({a.x, y0, a.y}, {b.x, y0, b.y}, {b.x, y1, b.y}, {a.x, y1, a.y});
    }
}

// A brazier: an iron bowl on three legs (group 0) holding glowing embers (group 1).
void brazier(MeshBuilder& mesh) {
    mesh.beginGroup();
    mesh.setTiling(1.0f);
    for (int i = 0; i < 3; ++i) {
        float angle = 2 * pi * float(i) / 3;
        float x = 0.3f * std::cos(angle), z = 0.3f * std::sin(angle);
        mesh.addBox({x - 0.03f, 0, z - 0.03f}, {x + 0.03f, 0.8f, z + 0.03f});
    }
    std::vector<Vec2> outer = MeshBuilder::circle(0, 0, 0.45f, 12), inner = MeshBuilder::circle(0, 0, 0.38f, 12);
    mesh.addRingWall(outer, 0.8f, 1.05f, true, true);
    mesh.addRingWall(inner, 0.9f, 1.05f, false, true);
    mesh.addRingTop(outer, inner, 1.05f);
    mesh.addPlanCap(outer, 0.8f, false);
    mesh.beginGroup();
    mesh.setTiling(2.0f);
    mesh.addPlanCap(inner, 0.95f, true);
}

// Ivy hanging flat against a wall: one face, drawn from both sides.
void ivy(MeshBuilder& mesh) {
    mesh.setTiling(1.0f / 3.0f);
    mesh.addQuad({-1.5f, 0, 0}, {1.5f, 0, 0}, {1.5f, 2, 0}, {-1.5f, 2, 0});
}

// --- village -----------------------------------------------------------------------------------

void villageGround(MeshBuilder& mesh) {
    mesh.setTiling(0.2f);
    mesh.addGround(-42, -42, 42, 42, 0, 20);
}
void cottage(MeshBuilder& mesh) { house(mesh, 6, 5, 3, 4.6f, 3, true); }
void cottageLowDetail(MeshBuilder& mesh) { house(mesh, 6, 5, 3, 4.6f, 3, false); }
void bigHouse(MeshBuilder& mesh) { house(mesh, 9, 6, 5.2f, 7, 4, true); }
void lowWall(MeshBuilder& mesh) { wall(mesh, 8, 1.1f, 0.6f); }
// The courtyard's outer wall where it closes the village to the north.
void courtyardOuterWall(MeshBuilder& mesh) { wall(mesh, 10, 4, 0.8f); }

// A wooden fence four units long: three posts and two rails.
void fence(MeshBuilder& mesh) {
    mesh.setTiling(0.6f);
    for (float x : {-2.0f, 0.0f, 2.0f}) mesh.addBox({x - 0.06f, 0, -0.06f}, {x + 0.06f, 1.1f, 0.06f});
    for (float y : {0.45f, 0.85f}) mesh.addBox({-2.0f, y, -0.03f}, {2.0f, y + 0.1f, 0.03f}, true);
}

// The stone frame of the village's door to the courtyard.
void villageDoor(MeshBuilder& mesh) { doorFrame(mesh, villageDoorOpening, 0.5f, 0.8f); }

// A well: a round stone wall (group 0) with two posts and a crossbeam (group 1).
void well(MeshBuilder& mesh) {
    mesh.beginGroup();
    mesh.setTiling(0.8f);
    std::vector<Vec2> outer = MeshBuilder::circle(0, 0, 0.9f, 16), inner = MeshBuilder::circle(0, 0, 0.7f, 16);
    mesh.addRingWall(outer, 0, 0.9f, true, true);
    mesh.addRingWall(inner, 0.1f, 0.9f, false, true);
    mesh.addRingTop(outer, inner, 0.9f);
    mesh.addPlanCap(inner, 0.1f, true);
    mesh.beginGroup();
    mesh.setTiling(0.6f);
    for (float x : {-0.85f, 0.75f}) mesh.addBox({x, 0.9f, -0.05f}, {x + 0.1f, 2.2f, 0.05f});
    mesh.addBox({-0.95f, 2.2f, -0.08f}, {0.95f, 2.35f, 0.08f}, true);
}

// --- courtyard ---------------------------------------------------------------------------------

void courtyardGround(MeshBuilder& mesh) {
    mesh.setTiling(0.5f);
    mesh.addGround(-22, -22, 22, 22, 0, 11);
}
void highWall(MeshBuilder& mesh) { wall(mesh, 10, 5, 0.8f); }

// A marble column: square base, round shaft, square capital.
void column(MeshBuilder& mesh) {
    mesh.setTiling(0.8f);
    mesh.addBox({-0.4f, 0, -0.4f}, {0.4f, 0.3f, 0.4f});
    std::vector<Vec2> shaft = MeshBuilder::circle(0, 0, 0.28f, 16);
    mesh.addRingWall(shaft, 0.3f, 3.6f, true, true);
    mesh.addBox({-0.42f, 3.6f, -0.42f}, {0.42f, 3.9f, 0.42f}, true);
}
// The beam an arcade of columns carries.
void arcadeBeam(MeshBuilder& mesh) {
    mesh.setTiling(0.5f);
    mesh.addBox({-6.5f, 3.9f, -0.45f}, {6.5f, 4.5f, 0.45f}, true);
}

// The fountain: an eight-sided marble basin with a central column and a small upper bowl.
void fountain(MeshBuilder& mesh) {
    mesh.setTiling(0.6f);
    float turn = pi / 8;
    std::vector<Vec2> outer = MeshBuilder::circle(0, 0, 2.5f, 8, turn), inner = MeshBuilder::circle(0, 0, 2.2f, 8, turn);
    mesh.addRingWall(outer, 0, 0.7f, true, false);
    mesh.addRingWall(inner, 0.2f, 0.7f, false, false);
    mesh.addRingTop(outer, inner, 0.7f);
    mesh.addPlanCap(inner, 0.2f, true);
    std::vector<Vec2> stem = MeshBuilder::circle(0, 0, 0.25f, 12);
    mesh.addRingWall(stem, 0.2f, 1.6f, true, true);
    std::vector<Vec2> bowlOuter = MeshBuilder::circle(0, 0, 0.8f, 12), bowlInner = MeshBuilder::circle(0, 0, 0.65f, 12);
    mesh.addRingWall(bowlOuter, 1.6f, 1.85f, true, true);
    mesh.addRingWall(bowlInner, 1.7f, 1.85f, false, true);
    mesh.addRingTop(bowlOuter, bowlInner, 1.85f);
    mesh.addPlanCap(bowlInner, 1.7f, true);
    mesh.addPlanCap(bowlOuter, 1.6f, false);
}
// The water of the fountain's basin and bowl.
void fountainWater(MeshBuilder& mesh) {
    mesh.setTiling(0.5f);
    mesh.addPlanCap(MeshBuilder::circle(0, 0, 2.2f, 8, pi / 8), 0.55f, true);
    mesh.addPlanCap(MeshBuilder::circle(0, 0, 0.65f, 12), 1.78f, true);
}

// The stone frame of the courtyard's door out.
void courtyardDoor(MeshBuilder& mesh) { doorFrame(mesh, courtyardDoorOpening, 0.6f, 0.8f); }

// A striped cloth awning sloping out from a wall: one face, drawn from both sides.
void awning(MeshBuilder& mesh) {
    mesh.setTiling(0.25f);
    mesh.addQuad({-2, 2.6f, 1.6f}, {2, 2.6f, 1.6f}, {2, 3.2f, 0}, {-2, 3.2f, 0});
}

// --- walkable surfaces ---------------------------------------------------------------------------

// A flat patch of another ground (gravel, boards, flagstones) a centimetre over the level's
// ground, so that the footsteps' ray down finds it first.
std::function<void(MeshBuilder&)> groundPatch(float halfX, float halfZ, float tiling) {
    return [=](MeshBuilder& mesh) {
        mesh.setTiling(tiling);
        mesh.addGround(-halfX, -halfZ, halfX, halfZ, 0.01f, 4);
    };
}

// --- level bounds ----------------------------------------------------------------------------

// The bound along one side of a level: a plain upright slab `length` long along x, `height` high
// and a unit thick, never drawn. Its body keeps a player inside the level, on foot or stepping
// off a roof or a wall top it teleported onto.
std::function<void(MeshBuilder&)> levelBound(float length, float height) {
    return [=](MeshBuilder& mesh) {
        mesh.setTiling(0.5f);
        mesh.addBox({-length / 2, 0, -0.5f}, {length / 2, height, 0.5f}, true);
    };
}

}  // namespace

const std::vector<LevelMesh>& levelMeshes() {
    static const std::vector<LevelMesh> meshes = {
        {"cementerio", "suelo", cemeteryGround},
        {"cementerio", "muro", cemeteryWall},
        {"cementerio", "verja", cemeteryGate},
        {"cementerio", "lapida", headstone},
        {"cementerio", "low_lapida", headstoneLowDetail},
        {"cementerio", "cruz", stoneCross},
        {"cementerio", "tumba", graveSlab},
        {"cementerio", "panteon", mausoleum},
        {"cementerio", "farol", lantern},
        {"cementerio", "hiedra", ivy},
        {"cementerio", "brasero", brazier},
        {"cementerio", "volumen_luz", lanternGlow},
        {"cementerio", "cartel", tutorialSign},
        {"cementerio", "cartel_grande", largeTutorialSign},
        {"aldea", "suelo", villageGround},
        {"aldea", "casa", cottage},
        {"aldea", "low_casa", cottageLowDetail},
        {"aldea", "casa_grande", bigHouse},
        {"aldea", "muro_bajo", lowWall},
        {"aldea", "muro_patio", courtyardOuterWall},
        {"aldea", "valla", fence},
        {"aldea", "marco_puerta", villageDoor},
        {"aldea", "pozo", well},
        {"aldea", "farol", lantern},
        {"aldea", "cartel", tutorialSign},
        {"patio", "suelo", courtyardGround},
        {"patio", "muro_alto", highWall},
        {"patio", "columna", column},
        {"patio", "viga", arcadeBeam},
        {"patio", "fuente", fountain},
        {"patio", "agua_fuente", fountainWater},
        {"patio", "marco_puerta", courtyardDoor},
        {"patio", "toldo", awning},
        {"patio", "brasero", brazier},
        {"cementerio", "sendero", groundPatch(1.25f, 6.0f, 0.5f)},
        {"cementerio", "tarima", groundPatch(1.5f, 1.5f, 0.6f)},
        {"cementerio", "losas", groundPatch(2.0f, 2.0f, 0.5f)},
        {"aldea", "sendero", groundPatch(1.25f, 6.0f, 0.5f)},
        {"aldea", "tarima", groundPatch(1.5f, 1.5f, 0.6f)},
        {"patio", "tarima", groundPatch(1.5f, 1.5f, 0.6f)},
        {"patio", "sendero", groundPatch(1.25f, 6.0f, 0.5f)},
        {"cementerio", "linde", levelBound(64.0f, 10.0f)},
        {"aldea", "linde", levelBound(86.0f, 10.0f)},
        {"patio", "linde", levelBound(44.0f, 10.0f)},
    };
    return meshes;
}

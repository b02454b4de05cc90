// Writes the sample characters into the run folder: for every character kind, and for the gate
// of each level, under "data/characters/" + name + "/", its skeleton (".csf"), every animation
// of its fixed list (".caf"), the root-motion tracks of the animations that move it (".xml") and
// its skinned meshes (".cmf"), through the animation library's own saver. Any ".mesh" converted from an
// earlier ".cmf" is removed, so the next start converts the new one. A gate's wings are built for
// the height at which its level's file (in the run folder) places the level's door; a level whose
// door cannot be read, or whose bounds do not reach from the ground to the wings' top, fails the
// tool. Deterministic.
//
// The characters are authored as a modelling tool would export them: z up, facing -y, the left
// side on +x; the loader turns them upright. Every bone's x axis runs along the bone (for the
// spine: up; for arms and legs: toward the hand or foot), its y axis points forward. Shapes are
// placeholders made of boxes; names, bone hierarchy and animation lengths are the game's.
#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "characters/LevelDoor.h"
#include "graphics/character/CharacterAnimationLists.h"
#include "graphics/character/CoreAnimationTracks.h"
#include "level_assets/GateOpenings.h"

namespace fs = std::filesystem;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int framesPerSecond = 30;

// ---------------------------------------------------------------------------------------------
// Small math: vectors, rotation matrices (v' = R v) and the library's quaternions.

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 unit(V3 a) { return a * (1.0 / std::sqrt(dot(a, a))); }

struct M3 {
    double m[3][3];
};
M3 identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }
M3 multiply(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}
M3 transpose(const M3& a) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[j][i];
    return r;
}
V3 apply(const M3& a, V3 v) {
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z, a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}
// The frame whose x axis is x and whose y axis is y made perpendicular to it; its columns are
// the axes.
M3 frame(V3 x, V3 y) {
    x = unit(x);
    V3 z = unit(cross(x, y));
    y = cross(z, x);
    return {{{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}}};
}
M3 rotationX(double a) { return {{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}}; }
M3 rotationY(double a) { return {{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}}; }
M3 rotationZ(double a) { return {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}}; }

// The library turns a vector by the conjugate of the usual quaternion, so a rotation R is
// stored as the conjugate of R's quaternion.
CalQuaternion libraryRotation(const M3& r) {
    const auto& m = r.m;
    double w, x, y, z;
    double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        double s = std::sqrt(trace + 1.0) * 2;
        w = 0.25 * s;
        x = (m[2][1] - m[1][2]) / s;
        y = (m[0][2] - m[2][0]) / s;
        z = (m[1][0] - m[0][1]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2;
        w = (m[2][1] - m[1][2]) / s;
        x = 0.25 * s;
        y = (m[0][1] + m[1][0]) / s;
        z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2;
        w = (m[0][2] - m[2][0]) / s;
        x = (m[0][1] + m[1][0]) / s;
        y = 0.25 * s;
        z = (m[1][2] + m[2][1]) / s;
    } else {
        double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2;
        w = (m[1][0] - m[0][1]) / s;
        x = (m[0][2] + m[2][0]) / s;
        y = (m[1][2] + m[2][1]) / s;
        z = 0.25 * s;
    }
    // One hemisphere for every keyframe, so interpolation never takes the long way round.
    if (w < 0) w = -w, x = -x, y = -y, z = -z;
    return CalQuaternion(float(-x), float(-y), float(-z), float(w));
}
CalVector libraryVector(V3 v) { return CalVector(float(v.x), float(v.y), float(v.z)); }

// Easing: 0 before a, 1 after b, smooth between.
double ease(double t, double a, double b) {
    if (t <= a) return 0;
    if (t >= b) return 1;
    double u = (t - a) / (b - a);
    return u * u * (3 - 2 * u);
}
// Up from a to b, held, down from c to d.
double bump(double t, double a, double b, double c, double d) { return ease(t, a, b) * (1 - ease(t, c, d)); }
double wave(double t, double period, double phase = 0) { return std::sin(2 * pi * (t / period + phase)); }

// ---------------------------------------------------------------------------------------------
// Rigs: bones with their bind placement, and the boxes that make up the skinned mesh.

struct BoneSpec {
    std::string name;
    std::string parent;
    V3 head;   // where the bone starts
    V3 along;  // its x axis
    V3 front;  // its y axis (made perpendicular)
};

struct Box {
    std::string bone;
    // In the bone's frame: x from x0 to x1, y from y0 to y1, z from z0 to z1.
    double x0, x1, y0, y1, z0, z1;
    // The parent shares the weight of the corners at x0 half and half.
    bool blendStart = false;
};

struct Rig {
    std::vector<BoneSpec> bones;
    std::map<std::string, int> ids;
    std::vector<M3> rotation;  // bind, absolute
    std::vector<V3> position;  // bind, absolute

    int id(const std::string& name) const {
        auto found = ids.find(name);
        if (found == ids.end()) {
            std::fprintf(stderr, "make_characters: no bone %s\n", name.c_str());
            std::exit(1);
        }
        return found->second;
    }
    void add(BoneSpec bone) {
        ids[bone.name] = int(bones.size());
        rotation.push_back(frame(bone.along, bone.front));
        position.push_back(bone.head);
        bones.push_back(std::move(bone));
    }
    int parentOf(int bone) const { return bones[size_t(bone)].parent.empty() ? -1 : id(bones[size_t(bone)].parent); }
};

const V3 up{0, 0, 1}, down{0, 0, -1}, forward{0, -1, 0}, left{1, 0, 0};

// A humanoid of 1.8 units: the biped's bone names, arms hanging at its sides.
Rig humanoidRig() {
    Rig rig;
    rig.add({"Bip001", "", {0, 0, 1.0}, up, forward});
    rig.add({"Bip001 Pelvis", "Bip001", {0, 0, 1.0}, up, forward});
    rig.add({"Bip001 Spine", "Bip001 Pelvis", {0, 0, 1.08}, up, forward});
    rig.add({"Bip001 Spine1", "Bip001 Spine", {0, 0, 1.22}, up, forward});
    rig.add({"Bip001 Spine2", "Bip001 Spine1", {0, 0, 1.36}, up, forward});
    rig.add({"Bip001 Neck", "Bip001 Spine2", {0, 0, 1.52}, up, forward});
    rig.add({"Bip001 Head", "Bip001 Neck", {0, 0, 1.6}, up, forward});
    for (int side = 0; side < 2; ++side) {
        const double s = side == 0 ? 1 : -1;
        const std::string L = side == 0 ? "L" : "R";
        const V3 arm{0.12 * s, 0, -1};
        rig.add({"Bip001 " + L + " Clavicle", "Bip001 Neck", {0.03 * s, 0, 1.5}, left * s, forward});
        rig.add({"Bip001 " + L + " UpperArm", "Bip001 " + L + " Clavicle", {0.2 * s, 0, 1.48}, arm, forward});
        rig.add({"Bip001 " + L + "UpArmTwist", "Bip001 " + L + " UpperArm", {0.217 * s, 0, 1.335}, arm, forward});
        rig.add({"Bip001 " + L + " Forearm", "Bip001 " + L + " UpperArm", {0.235 * s, 0, 1.19}, arm, forward});
        rig.add({"Bip001 " + L + " ForeTwist", "Bip001 " + L + " Forearm", {0.25 * s, 0, 1.06}, arm, forward});
        rig.add({"Bip001 " + L + " Hand", "Bip001 " + L + " Forearm", {0.266 * s, 0, 0.93}, arm, forward});
        rig.add({"Bip001 " + L + " Thigh", "Bip001 Pelvis", {0.1 * s, 0, 0.95}, down, forward});
        rig.add({"Bip001 " + L + " Calf", "Bip001 " + L + " Thigh", {0.1 * s, 0, 0.52}, down, forward});
        rig.add({"Bip001 " + L + " Foot", "Bip001 " + L + " Calf", {0.1 * s, 0, 0.09}, down, forward});
        rig.add({"Bip001 " + L + " Toe0", "Bip001 " + L + " Foot", {0.1 * s, -0.13, 0.02}, forward, up});
    }
    return rig;
}

std::vector<Box> humanoidBoxes(double bulk) {
    std::vector<Box> boxes = {
        {"Bip001 Pelvis", -0.06, 0.08, -0.1 * bulk, 0.1 * bulk, -0.17 * bulk, 0.17 * bulk},
        {"Bip001 Spine", 0, 0.14, -0.1 * bulk, 0.1 * bulk, -0.16 * bulk, 0.16 * bulk, true},
        {"Bip001 Spine1", 0, 0.14, -0.11 * bulk, 0.11 * bulk, -0.18 * bulk, 0.18 * bulk, true},
        {"Bip001 Spine2", 0, 0.16, -0.12 * bulk, 0.12 * bulk, -0.21 * bulk, 0.21 * bulk, true},
        {"Bip001 Neck", 0, 0.08, -0.05, 0.05, -0.05, 0.05, true},
        {"Bip001 Head", 0, 0.24, -0.1, 0.12, -0.1, 0.1, true},
        // The nose shows which way the head looks.
        {"Bip001 Head", 0.08, 0.12, 0.12, 0.16, -0.025, 0.025},
    };
    for (const char* L : {"L", "R"}) {
        std::string p = std::string("Bip001 ") + L;
        boxes.push_back({p + " UpperArm", 0, 0.29, -0.05 * bulk, 0.05 * bulk, -0.05 * bulk, 0.05 * bulk, true});
        boxes.push_back({p + " Forearm", 0, 0.26, -0.04 * bulk, 0.04 * bulk, -0.04 * bulk, 0.04 * bulk, true});
        boxes.push_back({p + " Hand", 0, 0.16, -0.045, 0.045, -0.02, 0.02, true});
        boxes.push_back({p + " Thigh", 0, 0.43, -0.075 * bulk, 0.075 * bulk, -0.075 * bulk, 0.075 * bulk, true});
        boxes.push_back({p + " Calf", 0, 0.43, -0.055 * bulk, 0.055 * bulk, -0.055 * bulk, 0.055 * bulk, true});
        boxes.push_back({p + " Foot", 0, 0.09, -0.05, 0.16, -0.05, 0.05, true});
    }
    return boxes;
}

// A bird of 0.5 units, standing.
Rig birdRig() {
    Rig rig;
    rig.add({"Bird Root", "", {0, 0, 0.18}, up, forward});
    rig.add({"Bird Body", "Bird Root", {0, 0.05, 0.18}, forward, up});
    rig.add({"Bird Neck", "Bird Body", {0, -0.12, 0.24}, up, forward});
    rig.add({"Bird Head", "Bird Neck", {0, -0.14, 0.3}, forward, up});
    rig.add({"Bird Beak", "Bird Head", {0, -0.2, 0.31}, forward, up});
    rig.add({"Bird Tail", "Bird Body", {0, 0.12, 0.2}, V3{0, 1, -0.3}, up});
    for (int side = 0; side < 2; ++side) {
        const double s = side == 0 ? 1 : -1;
        const std::string L = side == 0 ? "L" : "R";
        rig.add({"Bird " + L + " Wing", "Bird Body", {0.06 * s, -0.02, 0.24}, left * s, forward});
        rig.add({"Bird " + L + " WingTip", "Bird " + L + " Wing", {0.26 * s, -0.02, 0.24}, left * s, forward});
        rig.add({"Bird " + L + " Leg", "Bird Root", {0.04 * s, 0, 0.12}, down, forward});
    }
    return rig;
}

std::vector<Box> birdBoxes() {
    std::vector<Box> boxes = {
        {"Bird Body", -0.14, 0.12, -0.06, 0.07, -0.06, 0.06},
        {"Bird Neck", 0, 0.07, -0.04, 0.04, -0.035, 0.035, true},
        {"Bird Head", -0.05, 0.06, -0.04, 0.05, -0.04, 0.04, true},
        {"Bird Beak", 0, 0.07, -0.01, 0.015, -0.012, 0.012, true},
        {"Bird Tail", 0, 0.16, -0.01, 0.01, -0.06, 0.06, true},
    };
    for (const char* L : {"L", "R"}) {
        std::string p = std::string("Bird ") + L;
        boxes.push_back({p + " Wing", 0, 0.2, -0.07, 0.07, -0.008, 0.008, true});
        boxes.push_back({p + " WingTip", 0, 0.18, -0.05, 0.06, -0.006, 0.006, true});
        boxes.push_back({p + " Leg", 0, 0.12, -0.012, 0.012, -0.012, 0.012});
    }
    return boxes;
}

// A door of 1 x 2.2 units in its frame, hinged at its left post.
Rig doorRig() {
    Rig rig;
    rig.add({"Door Root", "", {0, 0, 0}, up, forward});
    rig.add({"Door Frame", "Door Root", {0, 0, 0}, up, forward});
    rig.add({"Door Post L", "Door Frame", {0.55, 0, 0}, up, forward});
    rig.add({"Door Post R", "Door Frame", {-0.55, 0, 0}, up, forward});
    rig.add({"Door Lintel", "Door Frame", {0.6, 0, 2.2}, V3{-1, 0, 0}, forward});
    rig.add({"Door Hinge", "Door Frame", {0.5, 0, 0.05}, up, forward});
    rig.add({"Door Leaf", "Door Hinge", {0.5, 0, 0.05}, V3{-1, 0, 0}, forward});
    rig.add({"Door Panel Top", "Door Leaf", {0.4, 0, 1.3}, V3{-1, 0, 0}, forward});
    rig.add({"Door Panel Bottom", "Door Leaf", {0.4, 0, 0.3}, V3{-1, 0, 0}, forward});
    rig.add({"Door Handle", "Door Leaf", {-0.38, -0.04, 1.0}, forward, up});
    rig.add({"Door Latch", "Door Handle", {-0.38, -0.08, 1.0}, V3{-1, 0, 0}, forward});
    return rig;
}

std::vector<Box> doorBoxes() {
    return {
        {"Door Post L", 0, 2.2, -0.06, 0.06, -0.05, 0.05},
        {"Door Post R", 0, 2.2, -0.06, 0.06, -0.05, 0.05},
        {"Door Lintel", 0, 1.2, -0.06, 0.06, -0.1, 0.0},
        {"Door Leaf", 0, 1.0, -0.03, 0.03, 0.0, 2.1},
        {"Door Panel Top", 0, 0.8, -0.045, 0.045, -0.35, 0.35},
        {"Door Panel Bottom", 0, 0.8, -0.045, 0.045, -0.2, 0.2},
        {"Door Handle", 0, 0.05, -0.015, 0.015, -0.015, 0.015},
        {"Door Latch", 0, 0.1, -0.015, 0.015, -0.01, 0.01},
    };
}

// A level's gate: the pair of wings that fills its gate's opening, each hung at one side of the
// opening by its front corner (the side away from the one who opens it) and meeting the other
// in the middle. A level places its door some height above the ground (a standing player's
// middle; its level file is the one place that height is written) and gives it bounds from the
// ground to the top of the wings; the character's root then lies half those bounds' height below
// the door, and the wings stand that far above the root.
const char* const gateHinges[2] = {"Gate Hinge L", "Gate Hinge R"};

// Each gate character's door height above the ground, as its level writes it.
using DoorHeights = std::map<std::string, double>;

// The height above the ground at which the gate's level places its door, read from the level
// file in the run folder. A door that is not the gate's, or whose bounds do not reach from the
// ground up to the wings' top, is refused with a message: the game puts the character's root
// half the bounds' height below the door, so only such bounds stand the wings on the ground.
bool readGateDoorHeight(const fs::path& root, const GateOpening& gate, double& height) {
    const fs::path file = root / "data" / "scenes" / (std::string(gate.level) + ".xml");
    auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "make_characters: %s: %s\n", file.string().c_str(), why.c_str());
        return false;
    };
    LevelDoor door;
    std::string problem;
    if (!readLevelDoor(file.string(), door, problem)) return refuse(problem);
    if (door.character != gate.character)
        return refuse("the door is the character " + door.character + ", not the gate " + gate.character);
    constexpr double slack = 1e-4;
    char why[300];
    if (std::fabs(door.boundsBottom + door.height) > slack) {
        std::snprintf(why, sizeof why,
                      "the door stands %g above the ground, but its aabb reaches down to %g, not to the ground (%g)",
                      door.height, door.boundsBottom, -door.height);
        return refuse(why);
    }
    if (std::fabs(door.boundsTop - (double(gate.height) - door.height)) > slack) {
        std::snprintf(why, sizeof why,
                      "the door stands %g above the ground, but its aabb reaches up to %g, not to the top of "
                      "the wings (%g, the opening being %g high)",
                      door.height, door.boundsTop, double(gate.height) - door.height, double(gate.height));
        return refuse(why);
    }
    height = door.height;
    return true;
}

double gateGroundAboveRoot(const GateOpening& gate, double doorHeight) { return gate.height / 2 - doorHeight; }
double gateWingDepth(const GateOpening& gate) { return gate.bars ? 0.08 : 0.16; }

Rig gateRig(const GateOpening& gate, double doorHeight) {
    Rig rig;
    const double ground = gateGroundAboveRoot(gate, doorHeight), front = -gateWingDepth(gate) / 2;
    rig.add({"Gate Root", "", {0, 0, ground}, up, forward});
    rig.add({gateHinges[0], "Gate Root", {gate.width / 2, front, ground}, up, forward});
    rig.add({gateHinges[1], "Gate Root", {-gate.width / 2, front, ground}, up, forward});
    return rig;
}

// In a hinge's frame x runs up from the ground, y forward (the wing lies behind its hinge) and
// z toward the left: the left wing reaches toward -z, the right one toward +z. Each piece is
// given by its height, its depth behind the wing's front and its reach from the hinge.
std::vector<Box> gateBoxes(const GateOpening& gate) {
    std::vector<Box> boxes;
    const double reach = gate.width / 2 - 0.005, depth = gateWingDepth(gate), top = gate.height;
    auto piece = [&](double bottom, double height, double behind0, double behind1, double from, double to) {
        boxes.push_back({gateHinges[0], bottom, height, -behind1, -behind0, -to, -from});
        boxes.push_back({gateHinges[1], bottom, height, -behind1, -behind0, from, to});
    };
    if (gate.bars) {
        // Upright bars every 0.3 units and a stile where the wings meet, between two rails.
        for (double y : {0.3, 2.2}) piece(y, y + 0.08, 0, depth, 0, reach);
        for (double x = 0.15; x + 0.03 < reach - 0.09; x += 0.3)
            piece(0.05, top, 0.01, depth - 0.01, x - 0.03, x + 0.03);
        piece(0.05, top, 0.01, depth - 0.01, reach - 0.055, reach);
    } else {
        // Boards, and two ledges across their back.
        piece(0.02, top - 0.01, 0, depth, 0, reach);
        for (double y : {0.4, top - 0.55}) piece(y, y + 0.15, depth, depth + 0.03, 0.08, reach - 0.08);
    }
    return boxes;
}

// ---------------------------------------------------------------------------------------------
// Poses: per bone an extra turn in the bone's own frame (about its x, y and z axes), and the
// root's offset from its bind place split into travel (the root-motion track) and the rest.

struct Pose {
    const Rig* rig = nullptr;
    std::vector<V3> turns;  // radians about the bone's x, y, z
    V3 rootOffset;          // in place: bobbing, crouching, lying down
    V3 travel;              // taken out as root motion when the animation has a track

    explicit Pose(const Rig& r) : rig(&r), turns(r.bones.size()) {}
    void turn(const std::string& bone, double x, double y, double z) {
        V3& t = turns[size_t(rig->id(bone))];
        t.x += x;
        t.y += y;
        t.z += z;
    }
    bool has(const std::string& bone) const { return rig->ids.count(bone) != 0; }
};

using PoseFunction = std::function<void(double t, Pose& pose)>;

enum class Tracks { All, Legs, Upper };

struct AnimationSpec {
    int frames;
    PoseFunction pose;
    Tracks tracks = Tracks::All;
};

bool isLegBone(const std::string& name) {
    for (const char* part : {"Thigh", "Calf", "Foot", "Toe", "Pelvis"})
        if (name.find(part) != std::string::npos) return true;
    return name == "Bip001";
}

// Humanoid building blocks; each adds to the pose.
const char* sides[2] = {"L", "R"};
std::string bone(const char* side, const char* part) { return std::string("Bip001 ") + side + " " + part; }

void breathe(double t, Pose& p, double amount) {
    double b = wave(t, 3.0) * amount;
    p.turn("Bip001 Spine1", 0, 0, b);
    p.turn("Bip001 Spine2", 0, 0, b);
    p.turn("Bip001 Head", 0, 0, -b);
    for (const char* s : sides) p.turn(bone(s, "UpperArm"), 0, 0, 0.5 * b);
    p.rootOffset.z += 0.01 * wave(t, 3.0);
}

// A stride: legs swing, knees bend on the way forward, arms swing against the legs.
void stride(double t, Pose& p, double period, double legSwing, double armSwing, double lean, double bob,
            double elbow) {
    for (int i = 0; i < 2; ++i) {
        double phase = wave(t, period, i * 0.5);
        double lift = std::max(0.0, wave(t, period, i * 0.5 + 0.25));
        p.turn(bone(sides[i], "Thigh"), 0, 0, legSwing * phase + 0.3 * legSwing * lift);
        p.turn(bone(sides[i], "Calf"), 0, 0, -legSwing * 1.4 * lift);
        p.turn(bone(sides[i], "Foot"), 0, 0, 0.3 * legSwing * phase);
        p.turn(bone(sides[i], "UpperArm"), 0, 0, -armSwing * phase);
        p.turn(bone(sides[i], "Forearm"), 0, 0, elbow + 0.5 * armSwing * std::max(0.0, -phase));
    }
    p.turn("Bip001 Pelvis", 0.1 * legSwing * wave(t, period), 0, 0);
    p.turn("Bip001 Spine", -0.1 * legSwing * wave(t, period), 0, lean);
    p.rootOffset.z += bob * std::fabs(wave(t, period, 0.25)) - bob;
}

void crouch(Pose& p, double amount) {
    for (const char* s : sides) {
        p.turn(bone(s, "Thigh"), 0, 0, 1.2 * amount);
        p.turn(bone(s, "Calf"), 0, 0, -2.0 * amount);
        p.turn(bone(s, "Foot"), 0, 0, 0.8 * amount);
    }
    p.turn("Bip001 Spine", 0, 0, 0.3 * amount);
    p.rootOffset.z -= 0.45 * amount;
}

// Arm raised forward (1: level with the shoulder, 2: straight up), with the elbow bent.
void reach(Pose& p, const char* side, double amount, double elbow = 0.0, double outward = 0.0) {
    double s = side[0] == 'L' ? 1 : -1;
    p.turn(bone(side, "UpperArm"), 0, outward * s, amount * pi / 2);
    p.turn(bone(side, "Forearm"), 0, 0, elbow);
}

void lookAround(double t, Pose& p, double period, double amount) {
    p.turn("Bip001 Head", amount * wave(t, period), 0, 0);
    p.turn("Bip001 Neck", 0.3 * amount * wave(t, period), 0, 0);
}

// Lying face down, 1 fully down; with back set, lying face up.
void fallDown(Pose& p, double amount, bool back) {
    double d = back ? -1 : 1;
    p.turn("Bip001", 0, 0, d * amount * pi / 2 * 0.95);
    p.rootOffset.z -= 0.85 * amount;
    for (const char* s : sides) {
        p.turn(bone(s, "UpperArm"), 0, 0, d * 0.6 * amount);
        p.turn(bone(s, "Thigh"), 0, 0, 0.2 * amount);
    }
}

// A stab of the right arm: raised, driven down and forward at `hit`, pulled back.
void stab(double t, Pose& p, double start, double hit, double end, const char* side = "R") {
    double raise = ease(t, start, hit - 0.2) * (1 - ease(t, hit - 0.1, hit));
    double strike = ease(t, hit - 0.2, hit) * (1 - ease(t, end - 0.6, end));
    reach(p, side, 1.8 * raise + 0.9 * strike, 0.8 * raise + 0.2 * strike);
    p.turn("Bip001 Spine1", 0, 0, 0.35 * strike - 0.1 * raise);
}

// A victim's fall after a blow at `hit`: head snaps back, knees give way, down by `down`.
void struck(double t, Pose& p, double hit, double down, bool back, double sword) {
    double jerk = bump(t, hit, hit + 0.15, hit + 0.4, hit + 0.9);
    p.turn("Bip001 Head", 0, 0, -0.6 * jerk);
    p.turn("Bip001 Spine2", 0, 0, -0.3 * jerk);
    double sag = ease(t, hit + 0.2, down);
    crouch(p, 0.5 * sag * (1 - ease(t, down - 0.3, down)));
    fallDown(p, ease(t, down - 0.6, down), back);
    reach(p, "R", sword * (1 - sag), 0.8 * sword * (1 - sag));
}

V3 travelForward(double distance) { return forward * distance; }

// ---------------------------------------------------------------------------------------------
// The animations of each kind, by name: length in frames, the pose and the bones they move.

using Catalogue = std::map<std::string, AnimationSpec>;

int frames(double seconds) { return int(std::lround(seconds * framesPerSecond)); }

Catalogue playerAnimations() {
    Catalogue c;
    c["reborn"] = {frames(15), [](double t, Pose& p) {
                       double rise = ease(t, 5.0, 13.3);
                       fallDown(p, 1 - ease(t, 3.0, 8.0), false);
                       crouch(p, bump(t, 3.0, 8.0, 9.0, 13.3));
                       p.turn("Bip001 Spine1", 0, 0, 0.8 * (1 - rise));
                       p.turn("Bip001 Head", 0, 0, 0.5 * (1 - rise));
                       reach(p, "L", 1.6 * bump(t, 12.5, 13.3, 14.0, 15.0));
                       reach(p, "R", 1.6 * bump(t, 12.5, 13.3, 14.0, 15.0));
                   }};
    c["walk"] = {frames(1.0), [](double t, Pose& p) { stride(t, p, 1.0, 0.45, 0.35, 0.05, 0.03, 0.15); }};
    c["run"] = {frames(0.66), [](double t, Pose& p) { stride(t, p, 0.66, 0.8, 0.6, 0.25, 0.06, 1.2); }};
    c["idle"] = {frames(2.0), [](double t, Pose& p) { breathe(t, p, 0.03); }};
    c["idle_inactive"] = {frames(5.0), [](double t, Pose& p) {
                              breathe(t, p, 0.03);
                              lookAround(t, p, 5.0, 0.6);
                              p.turn("Bip001 Pelvis", 0, 0.05 * wave(t, 5.0), 0);
                          }};
    c["decoy"] = {frames(1.0), [](double t, Pose& p) {
                      reach(p, "R", 1.4 * bump(t, 0.0, 0.4, 0.5, 0.9) - 0.4 * bump(t, 0.0, 0.25, 0.3, 0.5), 0.6);
                      p.turn("Bip001 Spine1", 0.3 * bump(t, 0.0, 0.3, 0.5, 0.9), 0, 0);
                  }};
    c["aim"] = {frames(0.66), [](double t, Pose& p) { reach(p, "L", ease(t, 0.0, 0.5), 0.1); }, Tracks::Upper};
    c["aimming"] = {frames(1.33),
                    [](double t, Pose& p) {
                        reach(p, "L", 1.0 + 0.02 * wave(t, 1.33), 0.1);
                        breathe(t, p, 0.02);
                    },
                    Tracks::Upper};
    c["creating_shadow"] = {frames(1.33), [](double t, Pose& p) {
                                double pulse = 0.1 * wave(t, 0.66);
                                reach(p, "L", 1.0 + pulse, 0.2);
                                reach(p, "R", 0.9 - pulse, 0.3);
                            }};
    c["stop_shadow"] = {frames(0.66), [](double t, Pose& p) {
                            reach(p, "L", 1.0 - ease(t, 0, 0.6), 0.2);
                            reach(p, "R", 0.9 * (1 - ease(t, 0, 0.6)), 0.3);
                        }};
    c["teleport"] = {frames(0.5), [](double t, Pose& p) {
                         crouch(p, bump(t, 0, 0.2, 0.3, 0.5));
                         reach(p, "L", 1.8 * ease(t, 0.2, 0.5));
                         reach(p, "R", 1.8 * ease(t, 0.2, 0.5));
                     }};
    c["stop_teleport"] = {frames(1.0), [](double t, Pose& p) { crouch(p, 1 - ease(t, 0.1, 0.9)); }};
    c["vision"] = {frames(1.0), [](double t, Pose& p) {
                       crouch(p, ease(t, 0, 0.9));
                       p.turn("Bip001 Head", 0, 0, 0.4 * ease(t, 0, 0.9));
                   }};
    c["visioning"] = {frames(2.0), [](double t, Pose& p) {
                          crouch(p, 1.0);
                          p.turn("Bip001 Head", 0.3 * wave(t, 2.0), 0, 0.4);
                          breathe(t, p, 0.02);
                      }};
    c["stop_vision"] = {frames(0.83), [](double t, Pose& p) {
                            crouch(p, 1 - ease(t, 0, 0.8));
                            p.turn("Bip001 Head", 0, 0, 0.4 * (1 - ease(t, 0, 0.8)));
                        }};
    auto armsOut = [](Pose& p, double a) {
        for (const char* s : sides) reach(p, s, 0.1 * a, 0, 1.2 * a);
        p.turn("Bip001 Head", 0, 0, -0.2 * a);
    };
    c["blend"] = {frames(1.0), [armsOut](double t, Pose& p) { armsOut(p, ease(t, 0, 0.9)); }};
    c["blending"] = {frames(2.0), [armsOut](double t, Pose& p) {
                         armsOut(p, 1.0);
                         breathe(t, p, 0.015);
                     }};
    c["stop_blend"] = {frames(1.0), [armsOut](double t, Pose& p) { armsOut(p, 1 - ease(t, 0, 0.9)); }};
    for (int side = 0; side < 2; ++side) {
        double s = side == 0 ? 1 : -1;  // right turns are negative about the vertical
        std::string name = side == 0 ? "left" : "right";
        c["turn_around_" + name] = {frames(1.0),
                                    [s](double t, Pose& p) {
                                        double turn = bump(t, 0, 0.5, 0.6, 1.0);
                                        p.turn("Bip001 Spine", s * 0.5 * turn, 0, 0);
                                        p.turn("Bip001 Spine2", s * 0.4 * turn, 0, 0);
                                        p.turn("Bip001 Head", s * 0.5 * turn, 0, 0);
                                    },
                                    Tracks::Upper};
        c["turn_around_" + name + "_legs"] = {frames(1.0),
                                              [s](double t, Pose& p) {
                                                  double step = bump(t, 0, 0.3, 0.5, 0.9);
                                                  p.turn("Bip001 Pelvis", s * 0.6 * step, 0, 0);
                                                  p.turn(bone(s > 0 ? "L" : "R", "Thigh"), 0, 0, 0.5 * step);
                                                  p.turn(bone(s > 0 ? "L" : "R", "Calf"), 0, 0, -0.7 * step);
                                              },
                                              Tracks::Legs};
    }
    // Kills: four seconds, the blow at the second second; the killer steps in as it strikes.
    auto killer = [](double stepIn, std::function<void(double, Pose&)> blow) {
        return AnimationSpec{frames(4.0), [stepIn, blow](double t, Pose& p) {
                                 p.travel = travelForward(stepIn * ease(t, 0.2, 1.0));
                                 crouch(p, 0.3 * bump(t, 0.0, 0.8, 3.0, 3.8));
                                 blow(t, p);
                             }};
    };
    c["kill"] = killer(0.4, [](double t, Pose& p) { stab(t, p, 0.3, 2.0, 3.6); });
    c["kill2"] = killer(0.5, [](double t, Pose& p) {
        double grip = bump(t, 0.3, 1.2, 3.0, 3.7);
        reach(p, "L", 1.1 * grip, 0.9 * grip);
        reach(p, "R", 1.1 * grip, 0.9 * grip);
        p.turn("Bip001 Spine1", 0.4 * wave(t, 0.5) * bump(t, 1.4, 1.6, 2.4, 2.6), 0, 0);
    });
    // A cut across: wound up to the right, swung through by the second second and held across
    // the body, the shoulders turned with it.
    c["kill3"] = killer(0.3, [](double t, Pose& p) {
        double wind = bump(t, 0.3, 1.4, 1.6, 1.9);
        double slash = bump(t, 1.6, 1.9, 3.0, 3.6);
        reach(p, "R", 1.0 * (wind + slash), 0.2, 1.0 * wind - 0.6 * slash);
        p.turn("Bip001 Spine", -0.6 * wind + 0.6 * slash, 0, 0);
    });
    c["kill_shadow"] = {frames(4.0), [](double t, Pose& p) {
                            double raise = bump(t, 0.2, 1.5, 2.0, 2.3);
                            double thrust = bump(t, 2.0, 2.3, 3.2, 3.8);
                            reach(p, "L", 1.9 * raise + 0.8 * thrust, 0.2);
                            reach(p, "R", 1.9 * raise + 0.8 * thrust, 0.2);
                            crouch(p, 0.4 * thrust);
                        }};
    c["kill_shadow2"] = {frames(4.0), [](double t, Pose& p) {
                             double spread = bump(t, 0.2, 1.2, 2.8, 3.6);
                             for (const char* s : sides) reach(p, s, 0.6 * spread, 0.4, 1.0 * spread);
                             p.turn("Bip001 Spine2", 0, 0, -0.3 * spread);
                             p.turn("Bip001 Head", 0, 0, -0.4 * spread);
                         }};
    c["kill_air"] = {frames(4.0), [](double t, Pose& p) {
                         // Drops from the wall above onto the victim, then stabs.
                         p.rootOffset.z += 1.6 * (1 - ease(t, 0.0, 0.8));
                         p.travel = travelForward(0.6 * ease(t, 0.0, 0.8));
                         crouch(p, bump(t, 0.6, 0.9, 2.8, 3.6));
                         stab(t, p, 0.9, 2.0, 3.6);
                     }};
    c["kill_blend"] = {frames(4.0), [](double t, Pose& p) {
                           p.rootOffset.y += 0.4 * (1 - ease(t, 0.0, 0.8));
                           stab(t, p, 0.5, 2.0, 3.6, "L");
                           stab(t, p, 0.7, 2.2, 3.6, "R");
                       }};
    c["kill_panic"] = killer(0.3, [](double t, Pose& p) {
        p.turn("Bip001 Spine", 0, 0, 0.6 * bump(t, 0.5, 1.5, 3.0, 3.7));
        crouch(p, 0.6 * bump(t, 0.5, 1.5, 3.0, 3.7));
        stab(t, p, 0.8, 2.0, 3.6);
    });
    c["recharge"] = {frames(5.0), [](double t, Pose& p) {
                         double kneel = bump(t, 0.0, 1.3, 3.8, 4.9);
                         crouch(p, kneel);
                         double arms = bump(t, 1.4, 2.1, 3.5, 3.9);
                         for (const char* s : sides) reach(p, s, 0.9 * arms, 0.4, 0.8 * arms);
                         p.turn("Bip001 Head", 0, 0, -0.5 * arms);
                     }};
    c["dying"] = {frames(3.0), [](double t, Pose& p) {
                      p.travel = travelForward(-0.6 * ease(t, 0.3, 2.0));
                      struck(t, p, 0.2, 2.0, true, 0.0);
                  }};
    c["idle_legs"] = {frames(2.0),
                      [](double t, Pose& p) { p.turn("Bip001 Pelvis", 0, 0.02 * wave(t, 2.0), 0); },
                      Tracks::Legs};
    c["walk_legs"] = {frames(1.0), [](double t, Pose& p) { stride(t, p, 1.0, 0.45, 0.0, 0.0, 0.03, 0.0); },
                      Tracks::Legs};
    c["falling"] = {frames(0.66), [](double t, Pose& p) {
                        for (const char* s : sides) reach(p, s, 1.5 + 0.2 * wave(t, 0.33), 0.5, 0.4);
                        crouch(p, 0.4);
                    }};
    c["land"] = {frames(0.66), [](double t, Pose& p) { crouch(p, bump(t, 0, 0.15, 0.25, 0.65)); }};
    c["accelerate"] = {frames(0.5), [](double t, Pose& p) {
                           stride(t, p, 0.66, 0.6 * ease(t, 0, 0.5), 0.4, 0.3 * ease(t, 0, 0.3), 0.04, 0.8);
                       }};
    c["brake"] = {frames(0.66), [](double t, Pose& p) {
                      p.turn("Bip001 Spine", 0, 0, -0.25 * bump(t, 0, 0.2, 0.4, 0.66));
                      crouch(p, 0.3 * bump(t, 0, 0.2, 0.4, 0.66));
                  }};
    c["idle_kill"] = {frames(2.0), [](double t, Pose& p) {
                          crouch(p, 0.3);
                          reach(p, "R", 0.4, 0.9);
                          reach(p, "L", 0.3, 0.9);
                          breathe(t, p, 0.03);
                      }};
    c["walk_kill"] = {frames(1.2), [](double t, Pose& p) {
                          crouch(p, 0.3);
                          stride(t, p, 1.2, 0.35, 0.1, 0.2, 0.02, 0.9);
                      }};
    c["idle_cg"] = {frames(3.0), [](double t, Pose& p) {
                        breathe(t, p, 0.04);
                        lookAround(t, p, 6.0, 0.2);
                    }};
    c["open"] = {frames(3.0), [](double t, Pose& p) {
                     reach(p, "R", 0.9 * bump(t, 0.2, 0.8, 1.6, 2.2), 0.3);
                     double walking = ease(t, 1.0, 1.4);
                     p.travel = travelForward(2.0 * ease(t, 1.0, 3.0));
                     stride(t, p, 1.0, 0.45 * walking * (1 - ease(t, 2.6, 3.0)), 0.3 * walking, 0.05, 0.03 * walking,
                            0.15);
                 }};
    c["summon"] = {frames(1.5), [](double t, Pose& p) {
                       reach(p, "R", 2.0 * bump(t, 0.1, 0.8, 1.0, 1.45), 0.1);
                       p.turn("Bip001 Head", 0, 0, -0.4 * bump(t, 0.3, 0.8, 1.0, 1.4));
                   }};
    return c;
}

Catalogue guardAnimations() {
    Catalogue c;
    auto swordReady = [](Pose& p, double a) { reach(p, "R", 0.8 * a, 0.6 * a); };
    c["walk"] = {frames(1.2), [](double t, Pose& p) { stride(t, p, 1.2, 0.4, 0.3, 0.03, 0.03, 0.15); }};
    c["run"] = {frames(0.73), [](double t, Pose& p) { stride(t, p, 0.73, 0.75, 0.55, 0.2, 0.06, 1.1); }};
    c["idle"] = {frames(2.0), [](double t, Pose& p) { breathe(t, p, 0.03); }};
    c["idle2"] = {frames(3.0), [](double t, Pose& p) {
                      breathe(t, p, 0.03);
                      lookAround(t, p, 3.0, 0.5);
                  }};
    c["idle_walk"] = {frames(2.0), [](double t, Pose& p) {
                          breathe(t, p, 0.03);
                          p.turn("Bip001 Pelvis", 0, 0.04 * wave(t, 2.0), 0);
                      }};
    c["idle_guard"] = {frames(2.66), [](double t, Pose& p) {
                           breathe(t, p, 0.025);
                           reach(p, "R", 0.25, 1.2, -0.3);
                           lookAround(t, p, 2.66, 0.3);
                       }};
    c["idle_caution"] = {frames(2.0), [swordReady](double t, Pose& p) {
                             breathe(t, p, 0.04);
                             swordReady(p, 1.0);
                             crouch(p, 0.15);
                         }};
    c["idle_fight"] = {frames(1.33), [swordReady](double t, Pose& p) {
                           swordReady(p, 1.0 + 0.1 * wave(t, 0.66));
                           crouch(p, 0.25 + 0.05 * wave(t, 0.66));
                       }};
    c["caution"] = {frames(1.4), [swordReady](double t, Pose& p) {
                        swordReady(p, 1.0);
                        crouch(p, 0.15);
                        stride(t, p, 1.4, 0.3, 0.05, 0.1, 0.02, 0.0);
                    }};
    // A victim's deaths: seized at the killer's grip (from 0.3 s), each reacts its own way
    // until the blow lands at the second second, together with the killer's, and then falls.
    // The reaction gets its strength: 0 before the grip, 1 until the blow, fading as the body
    // gives way.
    using Reaction = std::function<void(double t, Pose& p, double strength)>;
    auto victim = [](bool back, double forwardTravel, double sword, Reaction react) {
        return AnimationSpec{frames(4.0), [=](double t, Pose& p) {
                                 p.travel = travelForward(forwardTravel * ease(t, 2.0, 3.2));
                                 react(t, p, ease(t, 0.3, 0.8) * (1 - ease(t, 2.1, 2.8)));
                                 struck(t, p, 2.0, 3.3, back, sword);
                             }};
    };
    // Stabbed from behind: the head thrown back, both hands clutching at the throat.
    const Reaction clutchesItsThroat = [](double t, Pose& p, double a) {
        p.turn("Bip001 Head", 0, 0, -0.5 * a);
        p.turn("Bip001 Spine2", 0, 0, -0.2 * a);
        p.turn("Bip001 Spine1", 0.15 * wave(t, 0.5) * a, 0, 0);
        for (const char* s : sides) reach(p, s, 1.3 * a, 2.2 * a, -0.3 * a);
    };
    // Seized and twisted: pulled over backward, arms flailing out to the sides, the head
    // wrenched round.
    const Reaction isWrenchedBackward = [](double t, Pose& p, double a) {
        p.turn("Bip001 Spine", 0, 0, -0.35 * a);
        for (int i = 0; i < 2; ++i) reach(p, sides[i], (0.5 + 0.3 * wave(t, 0.6, i * 0.5)) * a, 0.3 * a, 1.3 * a);
        p.turn("Bip001 Head", 0.9 * ease(t, 1.4, 1.9) * a, 0, 0);
    };
    // Cut across: turns toward the killer and shields itself with the left forearm.
    const Reaction shieldsItself = [](double, Pose& p, double a) {
        p.turn("Bip001 Head", -0.7 * a, 0, 0);
        p.turn("Bip001 Spine2", -0.4 * a, 0, 0);
        reach(p, "L", 1.5 * a, 1.6 * a, 0.4 * a);
        crouch(p, 0.25 * a);
    };
    // Struck by a killer come out of a wall: arms flung up and wide, the body arched back.
    const Reaction throwsUpItsArms = [](double, Pose& p, double a) {
        p.turn("Bip001 Spine", 0, 0, -0.4 * a);
        p.turn("Bip001 Head", 0, 0, -0.6 * a);
        for (const char* s : sides) reach(p, s, 1.3 * a, 0.3 * a, 1.1 * a);
    };
    for (const char* suffix : {"", "_sword"}) {
        double sword = suffix[0] ? 1.0 : 0.0;
        c[std::string("kill") + suffix] = victim(false, 0.5, sword, clutchesItsThroat);
        c[std::string("kill2") + suffix] = victim(true, -0.3, sword, isWrenchedBackward);
        c[std::string("kill3") + suffix] = victim(false, 0.2, sword, shieldsItself);
        // Lifted off its feet by the shadow's companion, kicking.
        c[std::string("kill_shadow") + suffix] = {frames(4.0), [sword](double t, Pose& p) {
                                                      double held = bump(t, 0.5, 1.2, 2.4, 2.8);
                                                      p.rootOffset.z += 0.3 * held;
                                                      for (const char* s : sides)
                                                          p.turn(bone(s, "Thigh"), 0, 0, 0.2 * wave(t, 0.2) * held);
                                                      struck(t, p, 2.0, 3.4, false, sword);
                                                  }};
        // Dragged down to its knees by the shadow's companion, clawing upward.
        c[std::string("kill_shadow2") + suffix] = {frames(4.0), [sword](double t, Pose& p) {
                                                       double held = bump(t, 0.5, 1.2, 2.4, 2.8);
                                                       crouch(p, 0.8 * held);
                                                       for (const char* s : sides) reach(p, s, 1.9 * held, 0.2 * held);
                                                       p.turn("Bip001 Spine", 0.3 * wave(t, 0.4) * held, 0, 0);
                                                       struck(t, p, 2.2, 3.4, true, sword);
                                                   }};
        // Knocked onto its hands and knees by the killer dropping from above.
        c[std::string("kill_air") + suffix] = {frames(4.0), [sword](double t, Pose& p) {
                                                   double down = bump(t, 0.7, 1.0, 2.1, 2.5);
                                                   crouch(p, 0.9 * down);
                                                   p.turn("Bip001 Spine", 0, 0, 0.7 * down);
                                                   p.turn("Bip001 Head", 0, 0, 0.3 * down);
                                                   for (const char* s : sides) reach(p, s, 0.7 * down, 0.1 * down);
                                                   struck(t, p, 2.0, 3.0, false, sword);
                                               }};
        c[std::string("kill_blend") + suffix] = victim(false, 0.3, sword, throwsUpItsArms);
    }
    c["unsheathe"] = {frames(2.5), [swordReady](double t, Pose& p) {
                          // Reaches for the hilt at the left hip, draws by frame 56, ready by 63.
                          double grab = bump(t, 0.0, 0.9, 1.2, 1.85);
                          reach(p, "R", 0.3 * grab, 1.4 * grab, -0.6 * grab);
                          p.turn("Bip001 Spine1", 0.3 * grab, 0, 0);
                          swordReady(p, ease(t, 1.2, 2.1));
                          crouch(p, 0.15 * ease(t, 1.2, 2.1));
                          p.travel = travelForward(-0.15 * ease(t, 0.2, 1.0));
                      }};
    c["sheathe"] = {frames(5.0), [swordReady](double t, Pose& p) {
                        // Slowly back into the scabbard, done by frame 134.
                        double put = bump(t, 1.0, 2.5, 3.6, 4.45);
                        swordReady(p, 1 - ease(t, 0.0, 1.5));
                        reach(p, "R", 0.3 * put, 1.4 * put, -0.6 * put);
                        p.turn("Bip001 Spine1", 0.3 * put, 0, 0);
                    }};
    // The blow that kills the player, from the fighting stance: the sword goes up over the head
    // and comes down in front by 0.35 s, as the player is struck; the guard leans into the blow
    // with a step and then straightens a little, the sword low, looking down at the one it
    // struck. It stays on its feet: the last pose is held while the player dies.
    c["death2"] = {frames(2.0), [swordReady](double t, Pose& p) {
                       double up = bump(t, 0.0, 0.15, 0.2, 0.35);
                       double down = ease(t, 0.2, 0.35);
                       double settle = ease(t, 0.8, 1.8);
                       swordReady(p, 1.0 - ease(t, 0.0, 0.15));
                       reach(p, "R", 1.9 * up + (0.5 + 0.15 * settle) * down, 0.8 * up);
                       reach(p, "L", -0.3 * down, 0.3 * down);
                       p.turn("Bip001 Spine", 0, 0, -0.2 * up + (0.4 - 0.2 * settle) * down);
                       p.turn("Bip001 Head", 0, 0, 0.4 * settle);
                       crouch(p, 0.25 * (1 - down) + (0.3 - 0.15 * settle) * down);
                       p.turn(bone("L", "Thigh"), 0, 0, 0.4 * down);
                       p.turn(bone("L", "Calf"), 0, 0, -0.3 * down);
                       p.turn(bone("R", "Thigh"), 0, 0, -0.25 * down);
                   }};
    for (int side = 0; side < 2; ++side) {
        double s = side == 0 ? 1 : -1;
        std::string name = side == 0 ? "left" : "right";
        c["turn_" + name] = {frames(1.0), [s](double t, Pose& p) {
                                 double turn = bump(t, 0, 0.4, 0.6, 1.0);
                                 p.turn("Bip001 Pelvis", s * 0.4 * turn, 0, 0);
                                 p.turn("Bip001 Head", s * 0.4 * turn, 0, 0);
                                 p.turn(bone(s > 0 ? "L" : "R", "Thigh"), 0, 0, 0.4 * turn);
                             }};
        c["turn_around_" + name] = {frames(1.33), [s](double t, Pose& p) {
                                        double turn = bump(t, 0, 0.6, 0.8, 1.33);
                                        p.turn("Bip001 Pelvis", s * 0.7 * turn, 0, 0);
                                        p.turn("Bip001 Spine2", s * 0.4 * turn, 0, 0);
                                        p.turn("Bip001 Head", s * 0.5 * turn, 0, 0);
                                        p.turn(bone(s > 0 ? "L" : "R", "Thigh"), 0, 0, 0.5 * turn);
                                        p.turn(bone(s > 0 ? "L" : "R", "Calf"), 0, 0, -0.6 * turn);
                                    }};
    }
    auto cower = [](double t, Pose& p, double a) {
        fallDown(p, 0.6 * a, true);
        for (const char* s : sides) reach(p, s, 1.6 * a, 1.8 * a);
        p.turn("Bip001 Head", 0.1 * wave(t, 0.25) * a, 0, 0.4 * a);
    };
    c["fall"] = {frames(1.33), [cower](double t, Pose& p) {
                     cower(t, p, ease(t, 0.1, 1.1));
                     p.travel = travelForward(-0.3 * ease(t, 0.1, 1.0));
                 }};
    c["panic"] = {frames(2.0), [cower](double t, Pose& p) { cower(t, p, 1.0); }};
    c["panic_up"] = {frames(3.33), [cower, swordReady](double t, Pose& p) {
                         // Gets up from the ground by frame 90.
                         double lying = 1 - ease(t, 0.5, 2.9);
                         cower(t, p, lying);
                         crouch(p, bump(t, 0.5, 1.8, 2.2, 2.9));
                         swordReady(p, ease(t, 2.5, 3.2));
                         p.travel = travelForward(0.2 * ease(t, 0.5, 2.9));
                     }};
    // Killed where it cowers: struck just before the second second, it is flung flat on its
    // back, arms thrown wide and the head rolled aside.
    c["kill_panic"] = {frames(4.0), [cower](double t, Pose& p) {
                           double flung = ease(t, 1.7, 2.0);
                           cower(t, p, 1.0 - flung);
                           fallDown(p, flung, true);
                           for (const char* s : sides) reach(p, s, 0.2 * flung, 0.0, 1.4 * flung);
                           p.turn("Bip001 Head", 0.6 * flung, 0, 0);
                           p.turn("Bip001 Spine", 0, 0, -0.4 * bump(t, 1.7, 1.8, 2.0, 2.5));
                           p.travel = travelForward(-0.1 * ease(t, 2.0, 2.4));
                       }};
    for (int side = 0; side < 2; ++side) {
        const char* arm = side == 0 ? "R" : "L";
        c[side == 0 ? "talk_right" : "talk_left"] = {frames(2.0), [arm](double t, Pose& p) {
                                                         breathe(t, p, 0.03);
                                                         reach(p, arm, 0.5 + 0.2 * wave(t, 1.0), 0.8 + 0.3 * wave(t, 0.5));
                                                         p.turn("Bip001 Head", (arm[0] == 'R' ? -0.3 : 0.3), 0, 0);
                                                     }};
    }
    return c;
}

Catalogue shadowBlendAnimations() {
    Catalogue c;
    c["emerge"] = {frames(1.33), [](double t, Pose& p) {
                       p.rootOffset.y += 0.3 * (1 - ease(t, 0, 1.2));
                       p.turn("Bip001 Spine", 0, 0, -0.4 * (1 - ease(t, 0, 1.2)));
                       for (const char* s : sides) reach(p, s, 0.2, 0, 1.2 * (1 - ease(t, 0.2, 1.3)));
                   }};
    c["blending_bufanda"] = {frames(2.0), [](double t, Pose& p) {
                                 for (const char* s : sides) reach(p, s, 0.1, 0, 1.2);
                                 p.turn("Bip001 Neck", 0.2 * wave(t, 2.0), 0, 0);
                                 breathe(t, p, 0.02);
                             }};
    return c;
}

Catalogue goddessAnimations() {
    Catalogue c;
    auto spread = [](Pose& p, double a) {
        for (const char* s : sides) reach(p, s, 0.3 * a, 0.2, 1.3 * a);
    };
    c["flying"] = {frames(2.0), [spread](double t, Pose& p) {
                       spread(p, 0.8 + 0.15 * wave(t, 2.0));
                       p.rootOffset.z += 0.1 * wave(t, 2.0);
                       for (const char* s : sides) p.turn(bone(s, "Thigh"), 0, 0, -0.1);
                   }};
    c["give"] = {frames(3.0), [](double t, Pose& p) {
                     double offer = bump(t, 0.3, 1.2, 2.0, 2.8);
                     for (const char* s : sides) reach(p, s, 0.9 * offer, 0.3 * offer);
                     p.turn("Bip001 Spine1", 0, 0, 0.2 * offer);
                 }};
    c["appear"] = {frames(3.0), [spread](double t, Pose& p) {
                       crouch(p, 1 - ease(t, 0.3, 2.0));
                       spread(p, bump(t, 1.5, 2.3, 2.6, 3.0));
                   }};
    c["disappear"] = {frames(2.0), [](double t, Pose& p) {
                          for (const char* s : sides) reach(p, s, 1.9 * ease(t, 0, 0.8));
                          crouch(p, ease(t, 0.8, 1.8));
                      }};
    return c;
}

Catalogue snakeAnimations() {
    Catalogue c;
    // The shadow's companion rises out of the ground and wraps the victim: high round its chest
    // (kill_shadow), or, staying low, round its legs to drag it down (kill_shadow2).
    for (int variant = 0; variant < 2; ++variant) {
        c[variant == 0 ? "kill_shadow" : "kill_shadow2"] = {frames(4.0), [variant](double t, Pose& p) {
                                                                double rise = ease(t, 0.0, 1.2) * (variant ? 0.5 : 1.0);
                                                                crouch(p, 1 - rise);
                                                                double wrap = bump(t, 1.0, 1.8, 2.8, 3.6);
                                                                for (const char* s : sides)
                                                                    reach(p, s, (variant ? 0.4 : 1.2) * wrap, 1.6 * wrap, 0.4 * wrap);
                                                                p.turn("Bip001 Spine", (variant ? 0.5 : 0.3) * wave(t, 0.8) * wrap, 0, 0);
                                                                crouch(p, ease(t, 3.2, 4.0) * (variant ? 0.5 : 1.0));
                                                            }};
    }
    return c;
}

Catalogue steleAnimations() {
    Catalogue c;
    c["stop_teleport"] = {frames(1.0), [](double t, Pose& p) { crouch(p, 1 - ease(t, 0.1, 0.9)); }};
    return c;
}

Catalogue ravenAnimations() {
    Catalogue c;
    auto flap = [](double t, Pose& p, double period, double amount) {
        for (int i = 0; i < 2; ++i) {
            double s = i == 0 ? 1 : -1;
            std::string side = i == 0 ? "L" : "R";
            // The wing's x axis points outward; about its y axis (forward) it beats up and down.
            p.turn("Bird " + side + " Wing", 0, s * amount * wave(t, period), 0);
            p.turn("Bird " + side + " WingTip", 0, s * 0.5 * amount * wave(t, period, 0.1), 0);
        }
    };
    auto folded = [](Pose& p) {
        p.turn("Bird L Wing", 0, 0, -1.3);
        p.turn("Bird R Wing", 0, 0, -1.3);
    };
    c["idle"] = {frames(2.0), [folded](double t, Pose& p) {
                     folded(p);
                     p.turn("Bird Head", 0.4 * wave(t, 2.0), 0, 0);
                     p.turn("Bird Neck", 0, 0, 0.15 * std::max(0.0, wave(t, 1.0)));
                 }};
    c["idle_fly"] = {frames(0.66), [flap](double t, Pose& p) {
                         flap(t, p, 0.33, 0.9);
                         p.rootOffset.z += 0.03 * wave(t, 0.33);
                         p.turn("Bird L Leg", 0, 0, 0.6);
                         p.turn("Bird R Leg", 0, 0, 0.6);
                     }};
    c["fly"] = {frames(0.66), [flap](double t, Pose& p) {
                    flap(t, p, 0.66, 0.6);
                    p.turn("Bird Tail", 0, 0, 0.2);
                    p.turn("Bird L Leg", 0, 0, 1.2);
                    p.turn("Bird R Leg", 0, 0, 1.2);
                }};
    c["reborn"] = {frames(5.0), [flap](double t, Pose& p) {
                       // Circles up from the ground and glides to its place.
                       flap(t, p, 0.4, 0.9 * (1 - ease(t, 4.2, 5.0)));
                       double a = 2 * pi * ease(t, 0.0, 3.5);
                       p.travel = V3{0.8 * std::sin(a), -0.8 * (1 - std::cos(a)), 0} + travelForward(1.0 * ease(t, 3.5, 5.0));
                       p.rootOffset.z += 0.8 * bump(t, 0.0, 1.5, 3.0, 4.8);
                   }};
    return c;
}

Catalogue doorAnimations() {
    Catalogue c;
    c["open"] = {frames(3.0), [](double t, Pose& p) {
                     p.turn("Door Handle", 0.8 * bump(t, 0.0, 0.3, 0.5, 0.8), 0, 0);
                     // The leaf swings about the vertical hinge, away from the one who opens it.
                     p.turn("Door Hinge", -1.6 * ease(t, 0.3, 2.7), 0, 0);
                 }};
    return c;
}

// A gate's one animation, named like the gate: both wings swing open about their hinges, away
// from the one who opens them, and stay open.
Catalogue gateAnimations(const GateOpening& gate) {
    Catalogue c;
    c[gate.character] = {frames(3.0), [](double t, Pose& p) {
                             const double swing = 1.5 * ease(t, 0.3, 2.7);
                             p.turn(gateHinges[0], swing, 0, 0);
                             p.turn(gateHinges[1], -swing, 0, 0);
                         }};
    return c;
}

// ---------------------------------------------------------------------------------------------
// Writing: skeleton, animations with their root tracks, meshes.

CalCoreSkeletonPtr buildSkeleton(const Rig& rig) {
    CalCoreSkeletonPtr skeleton(new CalCoreSkeleton());
    for (size_t i = 0; i < rig.bones.size(); ++i) {
        const int parent = rig.parentOf(int(i));
        M3 parentRotation = parent < 0 ? identity() : rig.rotation[size_t(parent)];
        V3 parentPosition = parent < 0 ? V3{} : rig.position[size_t(parent)];
        M3 relative = multiply(transpose(parentRotation), rig.rotation[i]);
        V3 offset = apply(transpose(parentRotation), rig.position[i] - parentPosition);
        M3 boneSpace = transpose(rig.rotation[i]);
        V3 boneSpaceTranslation = apply(boneSpace, rig.position[i]) * -1.0;

        auto* bone = new CalCoreBone(rig.bones[i].name);
        bone->setParentId(parent);
        bone->setTranslation(libraryVector(offset));
        bone->setRotation(libraryRotation(relative));
        bone->setTranslationBoneSpace(libraryVector(boneSpaceTranslation));
        bone->setRotationBoneSpace(libraryRotation(boneSpace));
        bone->setCoreSkeleton(skeleton.get());
        int id = skeleton->addCoreBone(bone);
        skeleton->mapCoreBoneName(id, rig.bones[i].name);
        if (parent >= 0) skeleton->getCoreBone(parent)->addChildId(id);
    }
    return skeleton;
}

// The bone's relative pose under the pose's turn; the root also carries the offsets.
void relativePose(const Rig& rig, const Pose& pose, int i, CalVector& translation, CalQuaternion& rotation) {
    const int parent = rig.parentOf(i);
    M3 parentRotation = parent < 0 ? identity() : rig.rotation[size_t(parent)];
    V3 parentPosition = parent < 0 ? V3{} : rig.position[size_t(parent)];
    const V3& t = pose.turns[size_t(i)];
    M3 turn = multiply(multiply(rotationZ(t.z), rotationY(t.y)), rotationX(t.x));
    M3 relative = multiply(multiply(transpose(parentRotation), rig.rotation[size_t(i)]), turn);
    V3 offset = apply(transpose(parentRotation), rig.position[size_t(i)] - parentPosition);
    if (parent < 0) offset = offset + pose.rootOffset + pose.travel;
    translation = libraryVector(offset);
    rotation = libraryRotation(relative);
}

bool writeAnimation(const fs::path& folder, const std::string& name, const Rig& rig, const AnimationSpec& spec,
                    bool rootTracked) {
    const double duration = double(spec.frames) / framesPerSecond;
    CalCoreAnimationPtr animation(new CalCoreAnimation());
    animation->setDuration(float(duration));
    // Keyframes ten times a second (every frame for the root of a root-moving animation).
    for (size_t i = 0; i < rig.bones.size(); ++i) {
        const bool root = rig.parentOf(int(i)) < 0;
        bool wanted = spec.tracks == Tracks::All || (spec.tracks == Tracks::Legs) == isLegBone(rig.bones[i].name);
        if (!wanted) continue;
        auto* track = new CalCoreTrack();
        track->create();
        track->setCoreBoneId(int(i));
        const int step = root && rootTracked ? 1 : 3;
        for (int frame = 0;; frame += step) {
            if (frame > spec.frames) frame = spec.frames;
            double t = double(frame) / framesPerSecond;
            Pose pose(rig);
            spec.pose(t, pose);
            CalVector translation;
            CalQuaternion rotation;
            relativePose(rig, pose, int(i), translation, rotation);
            auto* key = new CalCoreKeyframe();
            key->create();
            key->setTime(float(t));
            key->setTranslation(translation);
            key->setRotation(rotation);
            track->addCoreKeyframe(key);
            if (frame == spec.frames) break;
        }
        animation->addCoreTrack(track);
    }
    bool ok = CalSaver::saveCoreAnimation((folder / (name + ".caf")).string(), animation.get());
    // The library's core animation leaves its tracks and their keyframes behind.
    releaseCoreAnimationTracks(animation.get());
    if (!ok || !rootTracked) return ok;

    // The root's travel sample by sample, in the file's upright-z coordinates.
    std::ofstream xml(folder / (name + ".xml"));
    xml << "<animation name=\"" << name << "\">\n";
    char line[160];
    for (int frame = 0; frame <= spec.frames; ++frame) {
        Pose pose(rig);
        spec.pose(double(frame) / framesPerSecond, pose);
        std::snprintf(line, sizeof line, "  <at x=\"%.5f\" y=\"%.5f\" z=\"%.5f\"/>\n", pose.travel.x, pose.travel.y,
                      pose.travel.z);
        xml << line;
    }
    xml << "</animation>\n";
    return bool(xml);
}

void addBox(CalCoreSubmesh* submesh, int& vertex, int& face, const Rig& rig, const Box& box) {
    const int boneId = rig.id(box.bone);
    const int parent = rig.parentOf(boneId);
    const M3& r = rig.rotation[size_t(boneId)];
    const V3& p = rig.position[size_t(boneId)];
    const double x[2] = {box.x0, box.x1}, y[2] = {box.y0, box.y1}, z[2] = {box.z0, box.z1};
    // Six faces, each four corners (axis, sign): outward normals, counter-clockwise seen from
    // outside.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = 0; sign < 2; ++sign) {
            V3 normal{axis == 0 ? (sign ? 1.0 : -1.0) : 0, axis == 1 ? (sign ? 1.0 : -1.0) : 0,
                      axis == 2 ? (sign ? 1.0 : -1.0) : 0};
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int c = 0; c < 4; ++c) {
                int index[3];
                index[axis] = sign;
                index[u] = corners[c][0];
                index[v] = corners[c][1];
                V3 local{x[index[0]], y[index[1]], z[index[2]]};
                CalCoreSubmesh::Vertex out;
                out.position = libraryVector(apply(r, local) + p);
                out.normal = libraryVector(apply(r, normal));
                out.collapseId = -1;
                out.faceCollapseCount = 0;
                if (box.blendStart && index[0] == 0 && parent >= 0) {
                    out.vectorInfluence.push_back({boneId, 0.5f});
                    out.vectorInfluence.push_back({parent, 0.5f});
                } else {
                    out.vectorInfluence.push_back({boneId, 1.0f});
                }
                submesh->setVertex(vertex + c, out);
                CalCoreSubmesh::TextureCoordinate uv{float(corners[c][0]), float(corners[c][1])};
                submesh->setTextureCoordinate(vertex + c, 0, uv);
            }
            // Counter-clockwise around the normal for the positive faces, the other way for the
            // negative ones.
            CalCoreSubmesh::Face a, b;
            if (sign) {
                a.vertexId[0] = vertex, a.vertexId[1] = vertex + 1, a.vertexId[2] = vertex + 2;
                b.vertexId[0] = vertex, b.vertexId[1] = vertex + 2, b.vertexId[2] = vertex + 3;
            } else {
                a.vertexId[0] = vertex, a.vertexId[1] = vertex + 2, a.vertexId[2] = vertex + 1;
                b.vertexId[0] = vertex, b.vertexId[1] = vertex + 3, b.vertexId[2] = vertex + 2;
            }
            submesh->setFace(face++, a);
            submesh->setFace(face++, b);
            vertex += 4;
        }
}

bool writeMesh(const fs::path& file, const Rig& rig, const std::vector<Box>& boxes) {
    CalCoreMeshPtr mesh(new CalCoreMesh());
    auto* submesh = new CalCoreSubmesh();
    submesh->reserve(int(boxes.size() * 24), 1, int(boxes.size() * 12), 0);
    submesh->setCoreMaterialThreadId(0);
    int vertex = 0, face = 0;
    for (const Box& box : boxes) addBox(submesh, vertex, face, rig, box);
    mesh->addCoreSubmesh(submesh);
    bool ok = CalSaver::saveCoreMesh(file.string(), mesh.get());
    return ok;
}

struct Kind {
    Rig rig;
    Catalogue animations;
    std::vector<Box> body;
};

Kind kindOf(const std::string& name, const DoorHeights& doorHeights) {
    if (name == "raven") return {birdRig(), ravenAnimations(), birdBoxes()};
    if (name == "animesh_door") return {doorRig(), doorAnimations(), doorBoxes()};
    for (const GateOpening& gate : gateOpenings)
        if (name == gate.character)
            return {gateRig(gate, doorHeights.at(gate.character)), gateAnimations(gate), gateBoxes(gate)};
    if (name == "shadow") return {humanoidRig(), playerAnimations(), humanoidBoxes(0.9)};
    if (name == "shadow_blend") return {humanoidRig(), shadowBlendAnimations(), humanoidBoxes(0.9)};
    if (name == "goddess") return {humanoidRig(), goddessAnimations(), humanoidBoxes(0.85)};
    if (name == "shadow_snake") return {humanoidRig(), snakeAnimations(), humanoidBoxes(0.6)};
    if (name == "shadow_stele") return {humanoidRig(), steleAnimations(), humanoidBoxes(0.9)};
    return {humanoidRig(), guardAnimations(), humanoidBoxes(name == "xu_shield" ? 1.25 : 1.1)};
}

// The sword in the right hand, its blade running on from the arm; the scabbard at the left hip.
std::vector<Box> swordBoxes() {
    return {{"Bip001 R Hand", 0.1, 0.13, -0.06, 0.06, -0.015, 0.015},
            {"Bip001 R Hand", 0.13, 0.85, -0.02, 0.02, -0.006, 0.006}};
}
std::vector<Box> scabbardBoxes() { return {{"Bip001 Pelvis", -0.45, 0.0, 0.02, 0.06, 0.17, 0.21}}; }

bool writeCharacter(const fs::path& root, const std::string& name, const DoorHeights& doorHeights) {
    const fs::path folder = root / "data" / "characters" / name;
    fs::create_directories(folder);
    // Meshes converted from an earlier ".cmf" would hide the new one.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".mesh") fs::remove(entry.path());

    Kind kind = kindOf(name, doorHeights);
    CalCoreSkeletonPtr skeleton = buildSkeleton(kind.rig);
    bool ok = CalSaver::saveCoreSkeleton((folder / (name + ".csf")).string(), skeleton.get());

    const CharacterAnimationList list = characterAnimationList(name);
    for (const std::string& animation : list.animations) {
        auto found = kind.animations.find(animation);
        if (found == kind.animations.end()) {
            std::fprintf(stderr, "make_characters: %s has no animation %s\n", name.c_str(), animation.c_str());
            return false;
        }
        bool tracked = std::find(list.rootTracked.begin(), list.rootTracked.end(), animation) != list.rootTracked.end();
        ok = writeAnimation(folder, animation, kind.rig, found->second, tracked) && ok;
    }
    ok = writeMesh(folder / (name + ".cmf"), kind.rig, kind.body) && ok;
    for (const std::string& extra : list.extraMeshes) {
        bool sword = extra.size() > 6 && extra.compare(extra.size() - 6, 6, "_sword") == 0;
        ok = writeMesh(folder / (extra + ".cmf"), kind.rig, sword ? swordBoxes() : scabbardBoxes()) && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::current_path();
    std::vector<std::string> names = knownCharacterNames();
    DoorHeights doorHeights;
    for (const GateOpening& gate : gateOpenings) {
        if (!readGateDoorHeight(root, gate, doorHeights[gate.character])) return 1;
        names.push_back(gate.character);
    }
    for (const std::string& name : names) {
        if (!writeCharacter(root, name, doorHeights)) {
            std::fprintf(stderr, "make_characters: could not write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}

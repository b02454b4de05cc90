#pragma once
// Small characters for tests, built with the animation library's own classes: a skeleton of
// bones without rotation, animations with keyframes given per bone, skinned meshes, and the
// sample characters copied out of the run folder.
#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct TestBone {
    std::string name;
    int parent;            // -1 for a root
    CalVector translation;  // from the parent, unturned
};

struct TestKey {
    float time;
    CalVector translation;
    CalQuaternion rotation;
};

// A skeleton whose bind pose has every bone unturned at its translation.
CalCoreSkeletonPtr makeSkeleton(const std::vector<TestBone>& bones);
// Tracks by bone id, each with its keyframes.
CalCoreAnimationPtr makeAnimation(float duration, const std::map<int, std::vector<TestKey>>& tracks,
                                  const std::string& name = "");
// One submesh; every vertex has the given influences (bone id, weight).
struct TestVertex {
    CalVector position;
    CalVector normal;
    std::vector<std::pair<int, float>> influences;
    float u = 0, v = 0;
};
CalCoreMeshPtr makeMesh(const std::vector<TestVertex>& vertices, const std::vector<std::array<int, 3>>& faces,
                        bool withCoordinates = true);

// A rotation by angle about the z axis as the library stores it.
CalQuaternion rotationAboutZ(float angle);

// A chain of `count` bones one unit apart along y: "Bone0" (root), "Bone1", ...
std::vector<TestBone> chainOfBones(int count);

// The sample character's files, without any converted ".mesh", into ./data/characters/name/.
void copySampleCharacter(const std::string& name);
std::filesystem::path sampleCharacterFolder(const std::string& name);
std::vector<unsigned char> readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

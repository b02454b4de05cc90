/*
 * Builds skeletons, animations and meshes in memory from plain lists, and copies, reads and writes
 * character files for tests. Bone ids join the built parts: a bone's place in the list given to
 * makeSkeleton is the id that tracks and vertex influences name. The builders pass on what they
 * get without checking it, so ids and vertex indices have to be valid already. Sample files come
 * from the run folder and go to data/characters under the current folder.
 */
#include "graphics/character/CharacterTestData.h"

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

CalCoreSkeletonPtr makeSkeleton(const std::vector<TestBone>& bones) {
    CalCoreSkeletonPtr skeleton(new CalCoreSkeleton());
    std::vector<CalVector> absolute;
    for (const TestBone& spec : bones) {
        CalVector position = spec.translation;
        // A parent has to stand before its children in the list, since its absolute position is
        // read here. No bone is turned, so positions just add up and the bone-space translation is
        // the negated sum: in a chain of three, bone 2 is at (0, 2, 0) and gets (0, -2, 0).
        if (spec.parent >= 0) position += absolute[size_t(spec.parent)];
        absolute.push_back(position);
        auto* bone = new CalCoreBone(spec.name);
        bone->setParentId(spec.parent);
        bone->setTranslation(spec.translation);
        bone->setRotation(CalQuaternion());
        bone->setTranslationBoneSpace(CalVector(-position.x, -position.y, -position.z));
        bone->setRotationBoneSpace(CalQuaternion());
        bone->setCoreSkeleton(skeleton.get());
        int id = skeleton->addCoreBone(bone);
        skeleton->mapCoreBoneName(id, spec.name);
        if (spec.parent >= 0) skeleton->getCoreBone(spec.parent)->addChildId(id);
    }
    skeleton->calculateState();
    return skeleton;
}

CalCoreAnimationPtr makeAnimation(float duration, const std::map<int, std::vector<TestKey>>& tracks,
                                  const std::string& name) {
    CalCoreAnimationPtr animation(new CalCoreAnimation());
    animation->setDuration(duration);
    animation->setName(name);
    // The map goes through its keys in rising order, so tracks are added by bone id whatever order
    // the caller wrote them in.
    for (const auto& entry : tracks) {
        auto* track = new CalCoreTrack();
        track->create();
        track->setCoreBoneId(entry.first);
        for (const TestKey& key : entry.second) {
            auto* keyframe = new CalCoreKeyframe();
            keyframe->create();
            keyframe->setTime(key.time);
            keyframe->setTranslation(key.translation);
            keyframe->setRotation(key.rotation);
            track->addCoreKeyframe(keyframe);
        }
        animation->addCoreTrack(track);
    }
    return animation;
}

CalCoreMeshPtr makeMesh(const std::vector<TestVertex>& vertices, const std::vector<std::array<int, 3>>& faces,
                        bool withCoordinates) {
    CalCoreMeshPtr mesh(new CalCoreMesh());
    auto* submesh = new CalCoreSubmesh();
    submesh->reserve(int(vertices.size()), withCoordinates ? 1 : 0, int(faces.size()), 0);
    submesh->setCoreMaterialThreadId(0);
    for (size_t i = 0; i < vertices.size(); ++i) {
        CalCoreSubmesh::Vertex vertex;
        vertex.position = vertices[i].position;
        vertex.normal = vertices[i].normal;
        // The value -1 means that the vertex collapses into no other, so the mesh has no coarser
        // levels.
        vertex.collapseId = -1;
        vertex.faceCollapseCount = 0;
        for (const auto& influence : vertices[i].influences) vertex.vectorInfluence.push_back({influence.first, influence.second});
        submesh->setVertex(int(i), vertex);
        if (withCoordinates) {
            CalCoreSubmesh::TextureCoordinate uv{vertices[i].u, vertices[i].v};
            submesh->setTextureCoordinate(int(i), 0, uv);
        }
    }
    for (size_t f = 0; f < faces.size(); ++f) {
        CalCoreSubmesh::Face face;
        for (int c = 0; c < 3; ++c) face.vertexId[c] = faces[f][size_t(c)];
        submesh->setFace(int(f), face);
    }
    mesh->addCoreSubmesh(submesh);
    return mesh;
}

CalQuaternion rotationAboutZ(float angle) {
    // The library turns vectors by the conjugate of the usual quaternion.
    return CalQuaternion(0.0f, 0.0f, -std::sin(angle / 2), std::cos(angle / 2));
}

std::vector<TestBone> chainOfBones(int count) {
    std::vector<TestBone> bones;
    for (int i = 0; i < count; ++i)
        bones.push_back({"Bone" + std::to_string(i), i - 1, i == 0 ? CalVector(0, 0, 0) : CalVector(0, 1, 0)});
    return bones;
}

fs::path sampleCharacterFolder(const std::string& name) {
    return fs::path(DUSKWEND_RUN_DIR) / "data" / "characters" / name;
}

void copySampleCharacter(const std::string& name) {
    fs::path target = fs::path("data") / "characters" / name;
    fs::create_directories(target);
    // Converted meshes are left out, so a test that loads the copy has to convert the library's
    // mesh. copy_file throws on an existing target, so copying a character again needs the first
    // copy removed.
    for (const auto& entry : fs::directory_iterator(sampleCharacterFolder(name)))
        if (entry.path().extension() != ".mesh") fs::copy_file(entry.path(), target / entry.path().filename());
}

std::vector<unsigned char> readBytes(const fs::path& path) {
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    fs::create_directories(path.parent_path());
    // Opening drops the old content, so writing fewer bytes leaves no old tail. The stream closes
    // at the end of the statement, and the file can be read straight after.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

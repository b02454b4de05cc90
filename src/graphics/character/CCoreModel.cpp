/*
 * Loads a character's skeleton, animations and library meshes, reporting failures without
 * stopping, except for root tracks, whose failure is fatal. Each library file is read whole into
 * memory, checked for damage, and then parsed by the library from those same bytes. The skeleton
 * has to come first: its bone count is what animations and meshes are checked against, and a count
 * of 0 makes their loaders give up. Failed file names are kept so that a caller can learn which
 * file was to blame.
 */
#include "graphics/character/CCoreModel.h"

#include <cal3d/error.h>
#include <cal3d/loader.h>

#include "core/DebugOutput.h"
#include "graphics/character/CalByteSource.h"
#include "graphics/character/CalFileCheck.h"
#include "graphics/character/CharacterAnimationLists.h"
#include "graphics/character/CoreAnimationTracks.h"
#include "graphics/mesh/Mesh.h"

namespace {

// The library holds only its latest error, so this has to be called before another library call
// can replace it.
std::string libraryError() {
    std::string text = CalError::getLastErrorDescription();
    if (!CalError::getLastErrorText().empty()) text += " (" + CalError::getLastErrorText() + ")";
    return text;
}

}  // namespace

CCoreModel::CCoreModel(const char* name) : CalCoreModel(name), name_(name) {}

// Only meshes on the owned list are deleted here; the others are registered in the mesh cache. The
// tracks are released in this body because the base class, which holds the core animations, is
// still intact at this point.
CCoreModel::~CCoreModel() {
    for (CMesh* mesh : ownedMeshes_) delete mesh;
    for (int id = 0; id < getCoreAnimationCount(); ++id) releaseCoreAnimationTracks(getCoreAnimation(id));
}

std::string CCoreModel::getFolder() const { return "data/characters/" + name_ + "/"; }

int CCoreModel::animationId(const std::string& animationName) { return animationIds[animationName]; }

void CCoreModel::load(const std::string& name) {
    name_ = name;
    const std::string folder = getFolder();
    // The mode is a global setting of the loader and applies to what is loaded after it, so it is
    // set before the skeleton and the animations to give both the same orientation.
    CalLoader::setLoadingMode(LOADER_ROTATE_X_AXIS);

    loadSkeletonFile(folder + name + ".csf");
    const CharacterAnimationList list = characterAnimationList(name);
    // A failed animation is still entered, with id -1, which keeps it distinct from a name that
    // was never listed, for which animationId answers 0.
    for (const std::string& animation : list.animations)
        animationIds[animation] = loadAnimationFile(folder + animation + ".caf", animation);
    for (const std::string& animation : list.rootTracked) loadRootTrack(folder + animation + ".xml", animation);

    for (const std::string& mesh : list.extraMeshes) loadMesh(mesh);
    // The mesh named after the character loads last, so it follows the extra meshes in getMeshes.
    loadMesh(name);
    scale = 1.0f;
}

bool CCoreModel::loadSkeletonFile(const std::string& fileName) {
    std::vector<unsigned char> bytes;
    if (!readWholeFile(fileName, bytes)) {
        debugPrintf("Character %s: skeleton %s cannot be read\n", name_.c_str(), fileName.c_str());
        skeletonFailure_ = fileName;
        return false;
    }
    int bones = 0;
    // The check runs before the library sees the bytes and also supplies the bone count.
    std::string problem = checkCalSkeleton(bytes.data(), bytes.size(), &bones);
    if (!problem.empty()) {
        debugPrintf("Character %s: skeleton %s is damaged: %s\n", name_.c_str(), fileName.c_str(), problem.c_str());
        skeletonFailure_ = fileName;
        return false;
    }
    // The library reads the very bytes that were checked, as it reads a file, so that the file
    // is read once.
    CalByteSource source(bytes);
    CalCoreSkeletonPtr skeleton = CalLoader::loadCoreSkeleton(source);
    if (!skeleton) {
        debugPrintf("Character %s: skeleton %s did not load: %s\n", name_.c_str(), fileName.c_str(),
                    libraryError().c_str());
        skeletonFailure_ = fileName;
        return false;
    }
    setCoreSkeleton(skeleton.get());
    // Set only once everything has succeeded, because hasSkeleton relies on it: after a failed
    // first load it stays 0.
    boneCount_ = bones;
    return true;
}

int CCoreModel::loadAnimationFile(const std::string& fileName, const std::string& animationName) {
    // No message is given here, since loadSkeletonFile has already reported why there is no
    // skeleton.
    if (!hasSkeleton()) return -1;
    std::vector<unsigned char> bytes;
    if (!readWholeFile(fileName, bytes)) {
        debugPrintf("Character %s: animation %s cannot be read\n", name_.c_str(), fileName.c_str());
        return -1;
    }
    std::string problem = checkCalAnimation(bytes.data(), bytes.size(), boneCount_);
    if (!problem.empty()) {
        debugPrintf("Character %s: animation %s is damaged: %s\n", name_.c_str(), fileName.c_str(), problem.c_str());
        return -1;
    }
    CalByteSource source(bytes);
    CalCoreAnimationPtr animation = CalLoader::loadCoreAnimation(source, getCoreSkeleton());
    int id = -1;
    if (animation) {
        animation->setFilename(fileName);
        // CMixer looks up root tracks by this name, so it must match the name given to
        // loadRootTrack.
        animation->setName(animationName);
        id = addCoreAnimation(animation.get());
    }
    if (id >= 0) addAnimationName(animationName, id);
    if (id < 0)
        debugPrintf("Character %s: animation %s did not load: %s\n", name_.c_str(), fileName.c_str(),
                    libraryError().c_str());
    return id;
}

int CCoreModel::loadCoreMeshFile(const std::string& fileName) {
    std::vector<unsigned char> bytes;
    // Recorded up front so that every failing return below leaves a file name for loadMesh to
    // store. After a success the value is not read.
    lastFailedFile_ = fileName;
    if (!readWholeFile(fileName, bytes)) {
        debugPrintf("Character %s: mesh %s cannot be read\n", name_.c_str(), fileName.c_str());
        return -1;
    }
    if (!hasSkeleton()) {
        debugPrintf("Character %s: mesh %s needs the skeleton, which did not load\n", name_.c_str(),
                    fileName.c_str());
        // The blame moves to the skeleton file, as the mesh itself was readable; the mesh is named
        // only when no skeleton failure was recorded.
        lastFailedFile_ = skeletonFailure_.empty() ? fileName : skeletonFailure_;
        return -1;
    }
    std::string problem = checkCalMesh(bytes.data(), bytes.size(), boneCount_);
    if (!problem.empty()) {
        debugPrintf("Character %s: mesh %s is damaged: %s\n", name_.c_str(), fileName.c_str(), problem.c_str());
        return -1;
    }
    CalByteSource source(bytes);
    CalCoreMeshPtr mesh = CalLoader::loadCoreMesh(source);
    if (mesh) mesh->setFilename(fileName);
    // A mesh that did not parse and one the model refused both end as -1 and share the message
    // below.
    int id = mesh ? addCoreMesh(mesh.get()) : -1;
    if (id < 0)
        debugPrintf("Character %s: mesh %s did not load: %s\n", name_.c_str(), fileName.c_str(),
                    libraryError().c_str());
    return id;
}

// An empty answer means no failure is on record; loadMesh erases the entry at the start of each
// attempt, so an old failure does not outlast a later success.
std::string CCoreModel::getMeshFailure(const std::string& meshName) const {
    auto found = meshFailures_.find(meshName);
    return found == meshFailures_.end() ? std::string() : found->second;
}

void CCoreModel::loadRootTrack(const std::string& fileName, const std::string& animationName) {
    if (!readRootTrackFile(fileName, animationName)) {
        std::string message = "No se ha encontrado el archivo " + fileName + " o bien contiene errores";
        fatalError(message.c_str());
    }
}

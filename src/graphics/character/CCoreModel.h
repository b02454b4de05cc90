#pragma once
// One character kind loaded from its folder "data/characters/" + name + "/": the skeleton, the
// fixed list of animations, the root-motion tracks of the animations that move the character,
// and its meshes. A mesh is read from its ".mesh" file; when only the library's ".cmf" mesh
// exists, it is converted into ".mesh" first, once for good.
//
// The model is its own reader of root-motion tracks, and is the library's core model that the
// character instance animates.
#include <cal3d/coremodel.h>

#include <map>
#include <string>
#include <vector>

#include "graphics/character/RootTrackReader.h"

class CMesh;

class CCoreModel : public RootTrackReader, public CalCoreModel {
public:
    // The library's part is created under name; load gives the model its character name.
    explicit CCoreModel(const char* name);
    ~CCoreModel() override;

    // Loads character name. A file that cannot be read leaves its part out with a message (an
    // animation then stands under id -1); a root-motion track that is missing or malformed is
    // fatal.
    void load(const std::string& name);
    // Loads mesh meshName of the character into the mesh list, converting its ".cmf" first when
    // its ".mesh" does not exist. False (with a message) when neither gives a mesh.
    bool loadMesh(const std::string& meshName);
    // Writes core mesh coreMeshId as a ".mesh" file; false with a message for an id without a
    // core mesh, a mesh that cannot be converted or a file that cannot be written.
    bool convertCoreMeshToMeshFile(int coreMeshId, const std::string& fileName);
    // Reads the root-motion track of an animation. A missing or malformed file (or one whose
    // track has no samples) ends the program with "No se ha encontrado el archivo " + fileName +
    // " o bien contiene errores".
    void loadRootTrack(const std::string& fileName, const std::string& animationName);

    // The character's name once loaded (the construction name before).
    const std::string& getName() const { return name_; }
    // "data/characters/" + name + "/".
    std::string getFolder() const;
    // The id of an animation of the list; a name the list does not hold is entered with id 0,
    // the character's first animation.
    int animationId(const std::string& animationName);
    bool hasSkeleton() const { return boneCount_ > 0; }
    int getBoneCount() const { return boneCount_; }
    // The character's meshes in load order; the first of them that the mesh cache did not take
    // are owned by this model.
    const std::vector<CMesh*>& getMeshes() const { return meshes_; }
    // The file that kept the skeleton from loading; empty when it loaded or was not tried.
    const std::string& getSkeletonFailure() const { return skeletonFailure_; }
    // The file that kept mesh meshName from loading: its ".mesh", its ".cmf" when that could not
    // be read or converted, or the skeleton the ".cmf" needed. Empty when it loaded or was not
    // tried.
    std::string getMeshFailure(const std::string& meshName) const;

    float scale = 1.0f;
    // Name -> core animation id (-1 for a file that did not load).
    std::map<std::string, int> animationIds;
    // The core mesh most recently loaded from a ".cmf" file; -1 until one is.
    int currentCoreMeshId = -1;

private:
    bool loadSkeletonFile(const std::string& fileName);
    int loadAnimationFile(const std::string& fileName, const std::string& animationName);
    int loadCoreMeshFile(const std::string& fileName);
    // Rejects a ".mesh" whose groups name bones the skeleton lacks or hold too many of them.
    bool meshFitsSkeleton(const CMesh& mesh, const std::string& fileName) const;

    std::string name_;
    int boneCount_ = 0;
    std::string skeletonFailure_;
    std::map<std::string, std::string> meshFailures_;
    // The file of the latest failed read or conversion, for the mesh that needed it.
    std::string lastFailedFile_;
    std::vector<CMesh*> meshes_;
    std::vector<CMesh*> ownedMeshes_;
};

#pragma once
// What a drawable entity shows: a static mesh (with an optional low-detail mesh) or an animated
// character, one material per mesh group, a tint and named render flags. The component's
// enabled flag is the model's visibility.
//
// Meshes belong to MeshCache and characters to their animation component; the model owns its
// materials and its offset matrix.
#include <map>
#include <string>
#include <vector>

#include "core/entity/Component.h"
#include "graphics/render/Material.h"
#include "platform/math/Vectors.h"

class CMesh;
class CharacterInstance;
struct Matrix;

class ModelComponent : public Component {
public:
    static constexpr const char* typeName = "ModelComponent";
    const char* getTypeName() const override { return typeName; }

    // No mesh, no character, no materials, white opaque tint, no flags.
    explicit ModelComponent(Entity* owner);
    // Frees the materials and the offset matrix.
    ~ModelComponent() override;

    void setMesh(CMesh* newMesh) { mesh = newMesh; }
    CMesh* getMesh() const { return mesh; }
    // Drawn instead of the mesh when the model is small on screen.
    void setLowDetailMesh(CMesh* newMesh) { lowDetailMesh = newMesh; }
    CMesh* getLowDetailMesh() const { return lowDetailMesh; }
    // When set, the model is drawn skinned from the character and the mesh only gives bounds.
    void setCharacter(CharacterInstance* newCharacter) { character = newCharacter; }
    CharacterInstance* getCharacter() const { return character; }

    // Material i serves mesh group i.
    std::vector<Material*>& getMaterials() { return materials; }
    const std::vector<Material*>& getMaterials() const { return materials; }
    // Appends; the model owns the material from now on.
    void addMaterial(Material* material);
    // Every material gets this technique.
    void setTechnique(const std::string& technique);
    // Takes out and frees the first material (in list order) whose current diffuse texture is
    // the texture of that name; the materials behind it move up one group. Nothing happens when
    // the name gives no texture or no material shows it.
    void removeMaterialByTexture(const std::string& textureName);

    // Tint alpha += delta, kept inside 0..1.
    void addAlpha(float delta);

    // A flag never set counts as false.
    bool hasFlag(const std::string& name) const;

    // Takes ownership; a previous matrix is freed.
    void setOffsetMatrix(Matrix* matrix);
    Matrix* getOffsetMatrix() const { return offsetMatrix; }

    // Render flags: "no_cull", "additive", "forward", "before_outline".
    std::map<std::string, bool> flags;
    // "DiffuseColor" of the draws; w is the model's alpha.
    Vector4 tint{1.0f, 1.0f, 1.0f, 1.0f};

private:
    std::vector<Material*> materials;
    CMesh* mesh = nullptr;
    CMesh* lowDetailMesh = nullptr;
    Matrix* offsetMatrix = nullptr;
    CharacterInstance* character = nullptr;
};

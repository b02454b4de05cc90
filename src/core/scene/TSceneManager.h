#pragma once
// Reads a level file, "data/scenes/" + level + ".xml", into entities and their components, one
// element at a time in document order. Nesting is not tracked: each start element acts on the
// objects currently open, each piece of text on the latest start element, and only the ends of
// "obj", "model" and "mat" close anything.
//
//   <scene subFile="cementerio">                  mesh folder of the level
//     <obj>                                       a new entity
//       <name>player</name> <type>PLAYER</type>   name (registered) and tag
//       <transform>side up front position</transform>
//       <model>                                   a model of the entity
//         <mesh>lapida</mesh> <aabb>min max</aabb> <visible>true</visible> <no_cull>true</no_cull>
//         (or <character>xu</character>: an animated character, drawn from its own meshes)
//         <mat> <material_name>tech_basic</material_name> <diffuse>escenario\piedra</diffuse> </mat>
//       </model>
//       <physics shape="BOX" static="false"/> <col_type>VISIBLE_GEOM</col_type> <steps>grass</steps>
//       <sound>fuego</sound>                     a looping sound at the entity
//     </obj>
//     <obj>
//       <name>trigger001</name> <type>TRIGGER</type> <transform>...</transform>
//       <trigger_radius>3</trigger_radius> <trigger_type>ONFIRSTENTER</trigger_type>
//       <trigger_command>trigger001()</trigger_command>   kept exactly as written
//     </obj>
//     <respawn id="r001" transform="..."/>       a named point of the player, after its object
//   </scene>
//
// The bodies and their texts are those of PhysicsElement.h, the sounds those of LevelSound.h,
// the lights, moon and fog those of LightElement.h, the particles and billboards those of
// EffectElement.h, the guards and the navigation graph those of GuardElements.h, the camera
// rails those of LevelRails.h, the player's set-up and named points those of PlayerSetUp.h.
// An entity of type "TUTORIAL" is a tutorial sign: its model starts invisible and FadeManager
// fades it in and out.
//
// Every read starts with nothing open. What the loader makes belongs to the entity manager; it
// keeps no list of it. A mesh or texture that does not load leaves its slot empty and is
// reported once per read on the debugger output (a mesh that failed is not read again in that
// read), and so is an element or attribute the loader does not read and an unknown particle kind
// or light type; the level loads on. Only a body that cannot be made because its mesh file is
// damaged ends the program (BodyMeshRequirement.h).
#include <map>
#include <set>
#include <string>

#include "core/scene/CXMLParser.h"

class CMesh;
class Entity;
class LightComponent;
class Material;
class ModelComponent;
class TriggerComponent;

namespace platform::gfx {
class Texture;
}

class TSceneManager : public CXMLParser {
public:
    // Made on first use and kept for the whole run.
    static TSceneManager* getInstance();

    void onStartElement(const std::string& name, std::map<std::string, std::string>& attributes) override;
    // Text that holds nothing but line feeds and tabs is dropped; any other text goes, exactly
    // as delivered, to the handler of the latest start element.
    void onData(const std::string& text) override;
    void onEndElement(const std::string& name) override;
    // Forgets what an earlier read left open; a material not yet given to a model is freed.
    void onParseStart() override;

    // What is open now (null outside its element).
    Entity* getCurrentEntity() const { return currentEntity; }
    ModelComponent* getCurrentModel() const { return currentModel; }
    Material* getCurrentMaterial() const { return currentMaterial; }
    LightComponent* getCurrentLight() const { return currentLight; }
    const std::string& getCurrentTag() const { return currentTag; }
    // The "subFile" of the latest "scene" element: the folder under "data/meshes/" its meshes
    // are read from.
    const std::string& getMeshFolder() const { return meshFolder; }
    // Where the entity's placement was refused in this read ("<file>:<line>" of its first
    // "transform", which held a number that is not finite), or "" when it was not.
    std::string refusedPlacementOf(const Entity* entity) const;
    // The mesh the model's "mesh" text named in this read when it did not load, as the mesh
    // cache is asked for it ("cementerio\suelo"); "" when it loaded or the model named none.
    std::string failedMeshOf(const ModelComponent* model) const;

private:
    TSceneManager() = default;
    ~TSceneManager() override;

    void handleText(const std::string& text);
    void setTransform(const std::string& text);
    void setMesh(const std::string& text);
    void setCharacter(const std::string& name);
    void setBounds(const std::string& text);
    bool setTexture(const std::string& slot, const std::string& text);
    bool setFlag(const std::string& flag, const std::string& text);
    void closeMaterial();
    // The trigger of the current entity, if it has one.
    TriggerComponent* currentTrigger() const;
    // The cached mesh, or null; a name that failed to load once in this read is not tried again.
    CMesh* loadMesh(const std::string& name);
    // Writes the message once per name and read.
    void reportMissing(const char* kind, const std::string& name);
    // An element or an attribute the loader does not read, reported once per name and read,
    // with the file and line where it first stands.
    void reportUnhandled(const std::string& name, const std::map<std::string, std::string>& attributes);
    // A problem with a text, reported once per problem, text and read.
    void reportOnce(const std::string& problem, const std::string& text);

    Entity* currentEntity = nullptr;
    std::string currentTag;
    ModelComponent* currentModel = nullptr;
    // Owned until its element ends and it is handed to the model.
    Material* currentMaterial = nullptr;
    // The light of the open "light" element.
    LightComponent* currentLight = nullptr;
    std::string meshFolder;
    std::set<std::string> reported;
    std::set<std::string> failedMeshes;
    // Entity id -> the place of its refused placement.
    std::map<int, std::string> refusedPlacements;
    // Model -> the name of the mesh it was given that did not load.
    std::map<const ModelComponent*, std::string> failedModelMeshes;
};

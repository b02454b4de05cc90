#pragma once
// The game's one physics world: it makes the rigid bodies of the level and the kinematic
// characters, answers line-of-sight rays, and frees everything when a level is unloaded.
//
// Collision groups (a body collides with, and a ray sees, an object only when each one's group
// is in the other's mask):
//   1  rays, and dynamic bodies by default (mask -1)
//   2  "VISIBLE_GEOM", and static or kinematic bodies by default (mask -3)
//   4  "INVISIBLE_GEOM"
//   8  characters (the ghost objects of the character controllers)
//   16 "FORBIDDEN"
//
// Ownership: the system owns every shape, body, ghost object and controller it makes. The
// components that carry them on entities hand them back when they are destroyed (the object is
// taken out of the world and freed at once); clear frees whatever is left and tells the
// components still alive that their object is gone. So an entity may be destroyed before or
// after a clear.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <set>
#include <vector>

class BulletDebugDrawer;
class CharacterControllerComponent;
class CMesh;
class CollisionMesh;
class RigidbodyComponent;
class btGhostPairCallback;
class btKinematicCharacterController;
class btPairCachingGhostObject;

class PhysicsSystem {
public:
    // Told of every collision object the system frees (by its component, or by a clear), so
    // that what others keep about an object by its address goes with it: a later object may
    // be made at the same address.
    class FreedObjectListener {
    public:
        virtual void onObjectFreed(const btCollisionObject* object) = 0;

    protected:
        ~FreedObjectListener() = default;
    };

    static constexpr short rayGroup = 1;
    static constexpr short visibleGeometryGroup = 2;
    static constexpr short invisibleGeometryGroup = 4;
    static constexpr short characterGroup = 8;
    static constexpr short forbiddenGroup = 16;

    // Every group but the invisible geometry and the characters.
    static constexpr short teleportRayMask = -13;
    static constexpr short sightRayMask = -13;
    // Every group but the characters.
    static constexpr short movementRayMask = -9;
    // Only what can cast a shadow: every group but invisible geometry, characters and forbidden.
    static constexpr short lightRayMask = -29;

    static PhysicsSystem& getInstance();
    ~PhysicsSystem();

    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // Stepped once per fixed update; callers also cast their own rays on it and take character
    // ghosts and actions out and back in.
    btDiscreteDynamicsWorld* getWorld() { return world_; }

    // The start transform is read as the physics library's transform (the rotation rows and the
    // position of an entity's matrix). Box, capsule and sphere are centred on the offset.
    btRigidBody* createBox(const btTransform& start, const btVector3& offset, const btVector3& halfExtents, float mass);
    btRigidBody* createCapsule(const btTransform& start, float radius, float height, const btVector3& offset,
                               float mass);
    btRigidBody* createSphere(const btTransform& start, float radius, const btVector3& offset, float mass);
    // A horizontal ground plane through the position; the entity's rotation does not count.
    btRigidBody* createPlane(const btVector3& position);
    // The mesh's triangles, copied, so the shape never reads the mesh again. Put to sleep.
    btRigidBody* createStaticTriangleMesh(const btTransform& start, const CMesh& mesh, float mass);
    // The simplified convex hull of the mesh's vertices. Put to sleep.
    btRigidBody* createConvexHull(const btTransform& start, const CMesh& mesh, float mass);

    // A capsule of radius size.x and cylinder height 0.8 size.y on a ghost object in the given
    // filter group and mask, stepping up to size.y. Offset and mass are not used.
    btKinematicCharacterController* createCharacterController(const btTransform& start, const btVector3& offset,
                                                              const btVector3& size, short group, short mask,
                                                              float mass);

    // The fall and the step of a character as the level and the game give them: gravity is the
    // acceleration of its fall, pulling toward -y (the library would take a vector and turn the
    // character's up axis against it); the up axis stays +y. stepHeight is how high a step it
    // climbs. The level's characters get 9.0 and 0.001.
    static void setCharacterGravity(btKinematicCharacterController* controller, float gravity, float stepHeight);

    // Whether the segment hits anything whose group is in the mask (0 stands for every group).
    bool rayTest(const btVector3& from, const btVector3& to, short mask);

    // Removes and frees every body, ghost, controller and shape; the components that carried
    // them are left holding null. Clearing an empty world does nothing.
    void clear();

    // Called by the components as they go, whether they hold an object or not: takes their
    // object out of the world and frees it, unless a clear has freed it already, and forgets
    // the component. A clear forgets every component, and those do not call again.
    void releaseBody(RigidbodyComponent* component);
    void releaseCharacter(CharacterControllerComponent* component);
    // The components register themselves so that a clear can tell them their object is gone.
    void registerComponent(RigidbodyComponent* component);
    void registerComponent(CharacterControllerComponent* component);

    // A listener stays told until it is removed; it must be removed before it goes.
    void addFreedObjectListener(FreedObjectListener* listener);
    void removeFreedObjectListener(FreedObjectListener* listener);

    // Whether the object is currently one of the world's collision objects.
    bool isInWorld(const btCollisionObject* object) const;

    // The shapes made since the last clear (the outer shape of each body and character).
    int shapeCount() const { return int(shapes_.size()); }

private:
    PhysicsSystem();

    // Wraps the shape in a compound at the offset, when asked.
    btCollisionShape* placeAtOffset(btCollisionShape* shape, const btVector3& offset, bool wrap);
    btRigidBody* makeBody(const btTransform& start, btCollisionShape* shape, float mass, const btVector3& inertia);
    void freeBody(btRigidBody* body);
    void freeCharacter(btKinematicCharacterController* controller);
    // Tells the listeners that the object goes; called just before it is deleted.
    void forget(const btCollisionObject* object);
    static void freeShape(btCollisionShape* shape);

    std::vector<btCollisionShape*> shapes_;
    std::vector<std::unique_ptr<CollisionMesh>> meshCopies_;
    btAxisSweep3* broadphase_ = nullptr;
    btCollisionDispatcher* dispatcher_ = nullptr;
    btSequentialImpulseConstraintSolver* solver_ = nullptr;
    btDefaultCollisionConfiguration* collisionConfiguration_ = nullptr;
    btDiscreteDynamicsWorld* world_ = nullptr;
    btGhostPairCallback* ghostPairCallback_ = nullptr;
    BulletDebugDrawer* debugDrawer_ = nullptr;

    // Everything made and not yet freed, in or out of the world.
    std::set<btRigidBody*> bodies_;
    std::set<btKinematicCharacterController*> characters_;
    std::set<RigidbodyComponent*> bodyComponents_;
    std::set<CharacterControllerComponent*> characterComponents_;
    std::vector<FreedObjectListener*> freedObjectListeners_;
};

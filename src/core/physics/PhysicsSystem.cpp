/*
 * Builds the physics world, makes bodies and characters for it and frees them again. The create
 * functions build a shape and, for bodies, pass through makeBody, which records body and shape and
 * adds the body to the world. Components register here, so that either side may go first: a dying
 * component releases its object, and clear takes the objects away from components still alive.
 * Freeing a body or character leaves its shape in shapes_ until clear. Listeners hear of each
 * object just before it is deleted.
 */
#include "core/physics/PhysicsSystem.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <algorithm>

#include "core/DebugOutput.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/BulletDebugDrawer.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/CollisionMesh.h"
#include "core/physics/RigidbodyComponent.h"
#include "core/physics/SharedTransformMotionState.h"
#include "graphics/mesh/Mesh.h"

namespace {

// The transform of an entity whose matrix storage is the object's own transform gets a copy of
// it, so the entity keeps a valid matrix once the object is freed.
void unlinkTransform(Entity* owner, btCollisionObject* object) {
    if (!owner) return;
    TransformComponent* transform = EntityManager::getInstance().getComponent<TransformComponent>(owner);
    // The matrix overlays the object's transform in memory, so equal addresses mean that the two
    // share storage. This has to run while the object still exists, because its values are copied
    // out.
    if (transform && transform->local == reinterpret_cast<Matrix*>(&object->getWorldTransform()))
        transform->useOwnStorage();
}

CollisionMesh::Source sourceOf(const CMesh& mesh) {
    const MeshHeader& header = mesh.getHeader();
    CollisionMesh::Source source;
    source.vertices = mesh.getVertexData();
    // A missing buffer counts as zero elements whatever the header says. Without indices
    // CollisionMesh then takes the vertices three by three, and without vertices it yields no
    // triangles.
    source.vertexCount = source.vertices ? header.vertexCount : 0;
    source.stride = header.stride;
    source.indices = mesh.getIndexData();
    source.indexCount = source.indices ? header.indexCount : 0;
    source.indexSize = header.indexSize;
    source.triangleCount = header.primitiveCount;
    return source;
}

}  // namespace

// Created at the first call and destroyed at program exit.
PhysicsSystem& PhysicsSystem::getInstance() {
    static PhysicsSystem instance;
    return instance;
}

// The world keeps pointers to the configuration, dispatcher, broadphase and solver without owning
// them, so they are made first and the destructor deletes them after the world.
PhysicsSystem::PhysicsSystem() {
    btDefaultCollisionConstructionInfo info;
    // With null pools the configuration allocates its own, of the sizes below. As the dispatcher
    // is told not to allocate beyond the pool, 32768 is the most contact manifolds that can exist
    // at once.
    info.m_persistentManifoldPool = nullptr;
    info.m_collisionAlgorithmPool = nullptr;
    info.m_defaultMaxPersistentManifoldPoolSize = 32768;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
    info.m_customCollisionAlgorithmMaxElementSize = 0;
    info.m_useEpaPenetrationAlgorithm = true;
    collisionConfiguration_ = new btDefaultCollisionConfiguration(info);

    // The library as installed runs the narrow phase and the solver on the calling thread.
    dispatcher_ = new btCollisionDispatcher(collisionConfiguration_);
    // The box bounds the sweep's quantised coordinates, not the world: objects beyond 1000 units
    // are clamped to its border, where they produce more candidate pairs. 32766 is the most
    // objects it can hold.
    broadphase_ = new btAxisSweep3(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000), 32766, nullptr, false);
    solver_ = new btSequentialImpulseConstraintSolver();
    // The contact pool does not grow while the game runs.
    dispatcher_->setDispatcherFlags(btCollisionDispatcher::CD_DISABLE_CONTACTPOOL_DYNAMIC_ALLOCATION);

    world_ = new btDiscreteDynamicsWorld(dispatcher_, broadphase_, solver_, collisionConfiguration_);
    world_->getDispatchInfo().m_allowedCcdPenetration = 0.0004f;
    // Fewer passes than the library's default of ten: cheaper, but stacks and joints settle less
    // firmly.
    world_->getSolverInfo().m_numIterations = 2;
    world_->getSolverInfo().m_solverMode =
        SOLVER_USE_WARMSTARTING | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING | SOLVER_SIMD;
    world_->getDispatchInfo().m_enableSPU = true;
    // Upward and negligible: free bodies float, characters fall by their controllers' gravity.
    world_->setGravity(btVector3(0, 0.0000011f, 0));

    ghostPairCallback_ = new btGhostPairCallback();
    debugDrawer_ = new BulletDebugDrawer();
    world_->setDebugDrawer(debugDrawer_);
    debugDrawer_->setDebugMode(0);
}

PhysicsSystem::~PhysicsSystem() {
    // Needs the world, which every body and ghost is removed from, so it comes before the deletes.
    clear();
    delete world_;
    delete solver_;
    delete broadphase_;
    delete dispatcher_;
    delete collisionConfiguration_;
    delete ghostPairCallback_;
    delete debugDrawer_;
}

// Shifts a shape within its body's local frame, so the body's origin stays at its start transform.
// The compound does not own the child; freeShape frees both.
btCollisionShape* PhysicsSystem::placeAtOffset(btCollisionShape* shape, const btVector3& offset, bool wrap) {
    if (!wrap) return shape;
    auto* compound = new btCompoundShape(true);
    btTransform child;
    child.setIdentity();
    child.setOrigin(offset);
    compound->addChildShape(child, shape);
    return compound;
}

// The common end of the body functions. A mass of 0 makes the body static. The motion state can
// share the body's transform only once the body exists, hence the order: motion state, body,
// share, world. freeBody deletes the motion state.
btRigidBody* PhysicsSystem::makeBody(const btTransform& start, btCollisionShape* shape, float mass,
                                     const btVector3& inertia) {
    auto* motionState = new SharedTransformMotionState(start);
    btRigidBody::btRigidBodyConstructionInfo info(mass, motionState, shape, inertia);
    auto* body = new btRigidBody(info);
    // A kinematic body is read back from its own transform at every step, so that a write to
    // the entity's matrix (which shares it) moves the body.
    motionState->share(&body->getWorldTransform());
    // Only the outermost shape is recorded; freeShape reaches a wrapped child through its
    // compound. Recording the child too would free it twice.
    shapes_.push_back(shape);
    bodies_.insert(body);
    // The world's default filter: static and kinematic bodies group 2, dynamic ones group 1.
    world_->addRigidBody(body);
    return body;
}

btRigidBody* PhysicsSystem::createBox(const btTransform& start, const btVector3& offset, const btVector3& halfExtents,
                                      float mass) {
    auto* box = new btBoxShape(halfExtents);
    btVector3 inertia(0, 0, 0);
    box->calculateLocalInertia(mass, inertia);
    // A zero offset uses the box directly and saves the compound; the inertia is that of the box
    // about its own centre.
    return makeBody(start, placeAtOffset(box, offset, offset.length() != 0), mass, inertia);
}

btRigidBody* PhysicsSystem::createCapsule(const btTransform& start, float radius, float height,
                                          const btVector3& offset, float mass) {
    // The library's capsule height is the distance between the centres of its caps: radius 0.5 and
    // height 1 make a capsule 2 units tall.
    auto* capsule = new btCapsuleShape(radius, height);
    btVector3 inertia(0, 0, 0);
    capsule->calculateLocalInertia(mass, inertia);
    return makeBody(start, placeAtOffset(capsule, offset, true), mass, inertia);
}

btRigidBody* PhysicsSystem::createSphere(const btTransform& start, float radius, const btVector3& offset, float mass) {
    auto* sphere = new btSphereShape(radius);
    btVector3 inertia(0, 0, 0);
    sphere->calculateLocalInertia(mass, inertia);
    // Wrapped even at a zero offset, so the body's shape is a compound here and not the sphere
    // itself.
    return makeBody(start, placeAtOffset(sphere, offset, true), mass, inertia);
}

btRigidBody* PhysicsSystem::createPlane(const btVector3& position) {
    btTransform start;
    start.setIdentity();
    start.setOrigin(position);
    // The plane passes through the body's own origin, so position (0, -2, 0) puts the ground at y
    // = -2.
    return makeBody(start, new btStaticPlaneShape(btVector3(0, 1, 0), 0), 0, btVector3(0, 0, 0));
}

btRigidBody* PhysicsSystem::createStaticTriangleMesh(const btTransform& start, const CMesh& mesh, float mass) {
    auto copy = std::make_unique<CollisionMesh>(sourceOf(mesh));
    if (!copy->problem().empty()) debugPrintf("Collision mesh: %s\n", copy->problem().c_str());
    btCollisionShape* shape = nullptr;
    if (copy->getArray()) {
        // The fixed bounds serve to quantise the tree's boxes, so the mesh's local coordinates
        // must lie within 10000 units on each axis.
        shape = new btBvhTriangleMeshShape(copy->getArray(), true, btVector3(-10000, -10000, -10000),
                                           btVector3(10000, 10000, 10000), true);
        // The shape reads the triangles in place, so the copy has to live as long as the shape.
        // Moving the pointer leaves the copy at the same address, also when the vector grows.
        meshCopies_.push_back(std::move(copy));
    } else {
        debugPrintf("Collision mesh: no triangles, the body collides with nothing\n");
        shape = new btEmptyShape();
    }
    btRigidBody* body = makeBody(start, shape, mass, btVector3(0, 0, 0));
    body->setSleepingThresholds(1.0f, 1.0f);
    // The body starts asleep and costs the solver nothing until something wakes it.
    body->setActivationState(ISLAND_SLEEPING);
    return body;
}

// Unlike the triangle mesh shape, the hull stores its own points, so the copy may be a local that
// ends with this function.
btRigidBody* PhysicsSystem::createConvexHull(const btTransform& start, const CMesh& mesh, float mass) {
    CollisionMesh copy(sourceOf(mesh));
    if (!copy.problem().empty()) debugPrintf("Collision mesh: %s\n", copy.problem().c_str());
    btCollisionShape* shape = nullptr;
    btVector3 inertia(0, 0, 0);
    if (copy.getArray()) {
        // The simplified hull is built while the copy exists; neither the triangle shape nor
        // the builder is needed afterwards.
        btConvexTriangleMeshShape triangles(copy.getArray(), true);
        btShapeHull builder(&triangles);
        builder.buildHull(triangles.getMargin());
        auto* hull = new btConvexHullShape();
        // Passing false puts off the bounding box update, which would otherwise run for every
        // point; the call after the loop does it once.
        for (int i = 0; i < builder.numVertices(); ++i) hull->addPoint(builder.getVertexPointer()[i], false);
        hull->recalcLocalAabb();
        hull->calculateLocalInertia(mass, inertia);
        shape = hull;
    } else {
        debugPrintf("Collision mesh: no triangles, the body collides with nothing\n");
        shape = new btEmptyShape();
    }
    btRigidBody* body = makeBody(start, shape, mass, inertia);
    body->setSleepingThresholds(1.0f, 1.0f);
    body->setActivationState(ISLAND_SLEEPING);
    return body;
}

// The two unnamed parameters have no effect. size.x is the capsule's radius, and size.y gives both
// the distance between the cap centres (0.8 of it) and the initial step height: x = 0.5 and y = 1
// make a character 0.8 + 2 * 0.5 = 1.8 tall.
btKinematicCharacterController* PhysicsSystem::createCharacterController(const btTransform& start, const btVector3&,
                                                                         const btVector3& size, short group,
                                                                         short mask, float) {
    auto* ghost = new btPairCachingGhostObject();
    ghost->setWorldTransform(start);
    // The callback is what fills a ghost's own list of overlapping objects, which the controller
    // uses to find what it touches. It must be in place before the ghost enters the world, and
    // setting it again for each character changes nothing.
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghostPairCallback_);
    auto* capsule = new btCapsuleShape(size.x(), 0.8f * size.y());
    ghost->setCollisionShape(capsule);
    auto* controller = new btKinematicCharacterController(ghost, capsule, size.y(), btVector3(0, 1, 0));
    // Turning the controller's up axis to +y also turns the ghost; the character keeps the
    // start orientation it was given.
    ghost->setWorldTransform(start);
    world_->addCollisionObject(ghost, group, mask);
    // freeCharacter does not delete the capsule, so it is recorded here for clear to free.
    shapes_.push_back(capsule);
    world_->addAction(controller);
    characters_.insert(controller);
    return controller;
}

void PhysicsSystem::setCharacterGravity(btKinematicCharacterController* controller, float gravity,
                                        float stepHeight) {
    if (!controller) return;
    // A positive value pulls down: 9.8 becomes (0, -9.8, 0). The world's own gravity does not act
    // on characters.
    controller->setGravity(btVector3(0, -gravity, 0));
    controller->setStepHeight(stepHeight);
}

// Tells only whether something is hit, not what or where. The filter works both ways: an object is
// tested when the mask includes its group and its own mask includes rayGroup.
bool PhysicsSystem::rayTest(const btVector3& from, const btVector3& to, short mask) {
    btVector3 start(from.x(), from.y(), from.z());
    btVector3 end(to.x(), to.y(), to.z());
    btCollisionWorld::ClosestRayResultCallback result(start, end);
    result.m_collisionFilterGroup = rayGroup;
    // A mask of 0 would match no group at all, so it stands for every group.
    result.m_collisionFilterMask = mask == 0 ? -1 : mask;
    world_->rayTest(start, end, result);
    return result.hasHit();
}

// Uses the index the world stores in the object instead of searching the array. The index is -1
// outside a world, and comparing the pointer rules out an index that belongs to another world. The
// object itself is read, so it must not have been freed.
bool PhysicsSystem::isInWorld(const btCollisionObject* object) const {
    if (!object) return false;
    int index = object->getWorldArrayIndex();
    const btCollisionObjectArray& objects = world_->getCollisionObjectArray();
    return index >= 0 && index < objects.size() && objects[index] == object;
}

void PhysicsSystem::addFreedObjectListener(FreedObjectListener* listener) {
    // Listeners are not owned and must be removed before they die. One added twice is told twice,
    // and a single removal takes out both entries.
    if (listener) freedObjectListeners_.push_back(listener);
}

void PhysicsSystem::removeFreedObjectListener(FreedObjectListener* listener) {
    freedObjectListeners_.erase(std::remove(freedObjectListeners_.begin(), freedObjectListeners_.end(), listener),
                                freedObjectListeners_.end());
}

// Called after the object has left the world but before its deletion, so a listener may still read
// it. Listeners must not be added or removed from within the call, as that would invalidate the
// loop.
void PhysicsSystem::forget(const btCollisionObject* object) {
    for (FreedObjectListener* listener : freedObjectListeners_) listener->onObjectFreed(object);
}

void PhysicsSystem::freeBody(btRigidBody* body) {
    // Removal also drops the body's contacts and broadphase entry, which would otherwise point to
    // freed memory. A body already taken out of the world skips it.
    if (isInWorld(body)) world_->removeRigidBody(body);
    forget(body);
    delete body->getMotionState();
    delete body;
    bodies_.erase(body);
}

void PhysicsSystem::freeCharacter(btKinematicCharacterController* controller) {
    btPairCachingGhostObject* ghost = controller->getGhostObject();
    if (isInWorld(ghost)) world_->removeCollisionObject(ghost);
    // Runs even when the ghost is out of the world; removing an action that is not there does
    // nothing.
    world_->removeAction(controller);
    forget(ghost);
    delete ghost;
    delete controller;
    characters_.erase(controller);
}

void PhysicsSystem::freeShape(btCollisionShape* shape) {
    if (shape->isCompound()) {
        auto* compound = static_cast<btCompoundShape*>(shape);
        // Removing a child moves the last one into its place, so counting down visits every child
        // once. The child is fetched before its removal, after which the compound no longer knows
        // it.
        for (int i = compound->getNumChildShapes() - 1; i >= 0; --i) {
            btCollisionShape* child = compound->getChildShape(i);
            compound->removeChildShapeByIndex(i);
            freeShape(child);
        }
    }
    delete shape;
}

void PhysicsSystem::registerComponent(RigidbodyComponent* component) {
    bodyComponents_.insert(component);
    // Tells the component that it has to release itself when it goes; releaseBody and clear take
    // the mark back.
    component->registered_ = true;
}

void PhysicsSystem::registerComponent(CharacterControllerComponent* component) {
    characterComponents_.insert(component);
    component->registered_ = true;
}

void PhysicsSystem::releaseBody(RigidbodyComponent* component) {
    bodyComponents_.erase(component);
    component->registered_ = false;
    btRigidBody* body = component->body;
    component->body = nullptr;
    // The set is searched by address alone, so the pointer may belong to a body already freed, for
    // example through a second component that carried it; there is then nothing left to do.
    if (!body || !bodies_.count(body)) return;
    // Before freeBody, because the entity's matrix may lie inside the body about to be deleted.
    unlinkTransform(component->owner, body);
    freeBody(body);
}

void PhysicsSystem::releaseCharacter(CharacterControllerComponent* component) {
    characterComponents_.erase(component);
    component->registered_ = false;
    btKinematicCharacterController* controller = component->controller;
    component->controller = nullptr;
    if (!controller || !characters_.count(controller)) return;
    // A character's transform is that of its ghost object, so this is the storage the entity may
    // share.
    unlinkTransform(component->owner, controller->getGhostObject());
    freeCharacter(controller);
}

// Empties the world but keeps it usable. The order matters: components are cut loose while their
// objects can still be read, bodies go before the shapes they use, and shapes before the triangle
// copies that mesh shapes read. Components still alive end with null pointers and unregistered.
void PhysicsSystem::clear() {
    // The components still alive lose their objects now; their entities keep a copy of the
    // last transform.
    for (RigidbodyComponent* component : bodyComponents_) {
        if (component->body && bodies_.count(component->body)) unlinkTransform(component->owner, component->body);
        component->body = nullptr;
        component->registered_ = false;
    }
    bodyComponents_.clear();
    for (CharacterControllerComponent* component : characterComponents_) {
        btKinematicCharacterController* controller = component->controller;
        if (controller && characters_.count(controller)) unlinkTransform(component->owner, controller->getGhostObject());
        component->controller = nullptr;
        component->registered_ = false;
    }
    characterComponents_.clear();

    // Every collision object of the world, last first. Ghosts of characters go with their
    // controllers below.
    std::set<btCollisionObject*> ghosts;
    // Collected first so that the loop below can tell them apart: deleting a ghost there would
    // leave its controller with a dangling pointer.
    for (btKinematicCharacterController* controller : characters_) ghosts.insert(controller->getGhostObject());
    btCollisionObjectArray& objects = world_->getCollisionObjectArray();
    // The array is the world's own and shrinks as objects go. Removal fills the gap with the last
    // element, so counting down skips none.
    for (int i = objects.size() - 1; i >= 0; --i) {
        btCollisionObject* object = objects[i];
        if (ghosts.count(object)) continue;
        // Null for anything that is not a rigid body. Such objects, like ghosts without a
        // controller, are removed and deleted directly.
        btRigidBody* body = btRigidBody::upcast(object);
        if (body) {
            freeBody(body);
        } else {
            world_->removeCollisionObject(object);
            forget(object);
            delete object;
        }
    }
    // Bodies somebody took out of the world.
    while (!bodies_.empty()) freeBody(*bodies_.begin());

    for (btCollisionShape* shape : shapes_) freeShape(shape);
    shapes_.clear();
    meshCopies_.clear();

    // Every character made, in the world or taken out of it.
    while (!characters_.empty()) freeCharacter(*characters_.begin());
}

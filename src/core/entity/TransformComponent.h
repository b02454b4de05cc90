#pragma once
// Places an entity in the world: a 4 x 4 local matrix, the matrix of level start (for respawn),
// a cached world matrix and a parent/children hierarchy.
//
// Rows 0, 1 and 2 of a matrix are the side, up and front rows, row 3 the position. The rotation
// rows are kept in the physics library's layout (the rows of the basis that maps local to world
// coordinates as column vectors: the transpose of a row-vector placement), so for a turn about
// the vertical axis alone the front row is the facing direction with x negated. The 16 floats
// are exactly a btTransform's, which lets the local matrix be a physics body's own transform:
// then the physics step moves the entity and writing the matrix moves the body.
//
// The queries normalise rows in place and the arithmetic below is the game's own (it is not the
// plain row-vector algebra in every place): enemy sight, turning and movement are tuned to it.
#include <btBulletDynamicsCommon.h>

#include <vector>

#include "core/entity/Component.h"
#include "platform/math/Matrix.h"

class TransformComponent : public Component {
public:
    static constexpr const char* typeName = "TransformComponent";
    const char* getTypeName() const override { return typeName; }

    // initial = local = m; world = identity; no parent, no children.
    TransformComponent(Entity* owner, const Matrix& m);
    // Detaches the children (they become roots) and leaves the parent's list; destroys nobody.
    ~TransformComponent() override;

    // local = initial, unless the owner keeps its place on reset (see setStaysOnReset).
    void reset() override;

    // The local matrix itself for a root; otherwise the world cache, composed from the parent's
    // world matrix: rotation rows W[i] = L[i] * P (3 x 3), position
    // W[3][i] = L[3][i] + L[i] . P[3] (the local position is not turned by the parent).
    // Null when a parent's matrix is gone.
    Matrix* getWorldMatrix();

    // Row 3 of the world matrix (x, y, z, then w).
    btVector3* getPosition();
    // Row 0, 1 or 2 of the world matrix, normalised in place first (for a root that is the local
    // matrix, so any scale on that axis is lost).
    btVector3* getSide();
    btVector3* getUp();
    btVector3* getFront();
    // Row 0 or 2 normalised in place as above, copied with its x negated: the facing directions.
    void getSideFlipX(btVector3& out);
    void getFrontFlipX(btVector3& out);

    // The signed angle in (-pi, pi] to turn (about the vertical) to face the point; negative
    // toward +x for an unturned transform.
    float yawTo(const btVector3& point);
    // abs(yawTo(point)) < maxAngle.
    bool isFacing(const btVector3& point, float maxAngle);
    bool isFacingWithYaw(const btVector3& point, float maxAngle, float* absYaw);

    // Turns about the vertical by at most maxStep toward the point.
    void turnToward(const btVector3& point, float maxStep);
    // Also stores the yaw measured before turning.
    void turnTowardWithYaw(const btVector3& point, float maxStep, float* yaw);
    // Toward world position + direction.
    void turnTowardDirection(const btVector3& direction, float maxStep);
    void turnTowardDirectionWithYaw(const btVector3& direction, float maxStep, float* yaw);

    // Turns the local rotation rows by angle about the axis (the new turn applied after the old
    // one); any scale is lost, the position stays.
    void rotate(const btVector3& axis, float angle);
    void rotateY(float angle);
    // Sets the rotation rows to the placement whose front is -direction and whose side and up
    // follow from up (the billboards turn to the camera this way); the position stays. A
    // direction along up keeps the current side; a zero direction changes nothing.
    void orient(const btVector3& direction, const btVector3& up);

    // Local position (x - delta.x, y + delta.y, z + delta.z): x is subtracted.
    void translate(const btVector3& delta);
    // Local position += (row 0 . delta, row 1 . delta, row 2 . delta).
    void moveLocal(const btVector3& delta);
    // Local row 3 = the four floats of position (x, y, z, w).
    void setPosition(const btVector3& position);

    // From now on the local matrix is read relative to parent (its values are kept). The
    // transform leaves a previous parent's list first; a null parent makes it a root.
    void setParent(TransformComponent* parent);
    // Destroys the entity of each child, with its own children, first child first.
    void destroyChildren();

    // The local matrix becomes the body's transform memory (the current values are not copied;
    // the body was made from them). The body must outlive the link or be unlinked first.
    void shareStorage(btTransform& bodyTransform);
    // Copies the shared values back into the transform's own matrix and uses that again.
    void useOwnStorage();
    bool sharesStorage() const { return local != &ownLocal_; }
    // The local matrix read as the physics library's transform.
    btTransform& localAsPhysicsTransform();

    // Installs the test that tells which owners keep their place on reset (the bodies of dead
    // enemies stay where they lie when the player respawns). Null: everybody resets.
    static void setStaysOnReset(bool (*staysOnReset)(Entity* owner));

    // The matrix in use: the transform's own or a body's transform.
    Matrix* local;
    // The matrix given at construction.
    Matrix initial;
    TransformComponent* parent = nullptr;
    // In the order they were attached.
    std::vector<TransformComponent*> children;

private:
    Matrix ownLocal_;
    Matrix world_;
};

static_assert(sizeof(btTransform) == sizeof(Matrix), "the local matrix doubles as a physics transform");
static_assert(sizeof(btVector3) == 4 * sizeof(float) && alignof(btVector3) <= alignof(Matrix),
              "a matrix row doubles as a physics vector");

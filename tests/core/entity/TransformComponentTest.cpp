/*
 * Checks how a transform keeps its matrix, turns, moves, resets, follows a parent and shares
 * memory with a physics body. The tests build transforms through the fixture's make, change them
 * by calls and read back matrix rows or vectors derived from them. Row 2 of the matrix gives the
 * facing only after its x is negated, and the expected yaws and translations follow the same sign
 * rule. Entities live in one manager shared by the whole program, so the fixture empties it before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "platform/math/MathConstants.h"

namespace {

constexpr float tolerance = 1e-5f;

// Compares only the first three floats of a row. Tests that care about the fourth, such as the one
// for setPosition, check it on their own.
void expectRow(const float* row, float x, float y, float z) {
    EXPECT_NEAR(row[0], x, tolerance);
    EXPECT_NEAR(row[1], y, tolerance);
    EXPECT_NEAR(row[2], z, tolerance);
}

void expectVector(const btVector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x(), x, tolerance);
    EXPECT_NEAR(v.y(), y, tolerance);
    EXPECT_NEAR(v.z(), z, tolerance);
}

// An unturned, unscaled matrix with the position in its fourth row, the layout for row vectors.
Matrix placedAt(float x, float y, float z) {
    Matrix m;
    matrixIdentity(&m);
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

class TransformTest : public testing::Test {
protected:
    void SetUp() override { manager.destroyAllEntities(); }
    void TearDown() override {
        // The reset rule is static and so outlives the test that set it. Without this line, the
        // rule from the dead body test would still decide resets in later tests.
        TransformComponent::setStaysOnReset(nullptr);
        manager.destroyAllEntities();
    }

    // Each call makes a new entity, so two transforms in one test do not affect each other unless
    // they are linked. The tests never delete the returned pointer; it is used only until the
    // manager is emptied. With no argument the transform is unturned at the origin.
    TransformComponent* make(const Matrix& m = placedAt(0, 0, 0)) {
        Entity* entity = manager.createEntity();
        auto* transform = new TransformComponent(entity, m);
        manager.addComponent(transform, entity);
        return transform;
    }

    EntityManager& manager = EntityManager::getInstance();
};

}  // namespace

// The matrix is scaled as well as moved, so a copy that kept only the position would fail. A
// transform with no parent hands out its local matrix itself as the world matrix, which is why the
// pointers are compared.
TEST_F(TransformTest, ConstructionCopiesTheMatrixIntoLocalAndInitial) {
    Matrix m = placedAt(1, 2, 3);
    m._11 = 2.0f;
    TransformComponent* t = make(m);
    EXPECT_EQ(*t->local, m);
    EXPECT_EQ(t->initial, m);
    EXPECT_FALSE(t->sharesStorage());
    EXPECT_EQ(t->parent, nullptr);
    EXPECT_EQ(t->getWorldMatrix(), t->local);
    expectVector(*t->getPosition(), 1, 2, 3);
}

// yawTo from an unturned transform at the origin.
struct YawCase {
    btVector3 point;
    float yaw;
};

class YawToPoint : public TransformTest, public testing::WithParamInterface<YawCase> {};

// The expected values match atan2(-x, z) of the offset to the point. For (2, 0, 2) that is
// atan2(-2, 2) = -pi/4, and a point straight behind must give +pi, not -pi.
TEST_P(YawToPoint, MeasuresTheTurnWithXNegated) {
    TransformComponent* t = make();
    EXPECT_NEAR(t->yawTo(GetParam().point), GetParam().yaw, tolerance);
}

INSTANTIATE_TEST_SUITE_P(TransformTest, YawToPoint,
                         testing::Values(YawCase{btVector3(1, 0, 0), -mathPi / 2},
                                         YawCase{btVector3(0, 0, 1), 0.0f},
                                         YawCase{btVector3(-1, 0, 0), mathPi / 2},
                                         YawCase{btVector3(0, 0, -1), mathPi},
                                         YawCase{btVector3(0, 7, 2), 0.0f},  // height does not count
                                         YawCase{btVector3(2, 0, 2), -mathPi / 4}));

// The offset from (10, 0, 10) to (11, 0, 10) is (1, 0, 0), hence -pi/2. Measured from the origin,
// the same point would give about -0.83.
TEST_F(TransformTest, YawIsMeasuredFromTheWorldPosition) {
    TransformComponent* t = make(placedAt(10, 0, 10));
    EXPECT_NEAR(t->yawTo(btVector3(11, 0, 10)), -mathPi / 2, tolerance);
    EXPECT_NEAR(t->yawTo(btVector3(10, 0, 11)), 0.0f, tolerance);
}

TEST_F(TransformTest, IsFacingIsStrict) {
    TransformComponent* t = make();
    btVector3 point(1, 0, 1);  // yaw -pi/4
    float yaw = std::fabs(t->yawTo(point));
    // A limit equal to the angle itself does not count as facing; the angle has to be smaller than
    // the limit.
    EXPECT_FALSE(t->isFacing(point, yaw));
    EXPECT_TRUE(t->isFacing(point, yaw + 1e-4f));
    float stored = 0;
    // The angle is stored even though the answer is no, since pi/4 is about 0.785 and exceeds 0.5.
    // What is stored is the size of the angle: yawTo gives -pi/4 here.
    EXPECT_FALSE(t->isFacingWithYaw(point, 0.5f, &stored));
    EXPECT_NEAR(stored, mathPi / 4, tolerance);
}

TEST_F(TransformTest, TurningTowardAPointToItsSideTurnsByPlusTheStep) {
    TransformComponent* turned = make();
    TransformComponent* reference = make();
    turned->turnToward(btVector3(1, 0, 0), 0.1f);
    reference->rotateY(0.1f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(turned->local->m[r][c], reference->local->m[r][c]);
    // The yaw starts at -pi/2 and a positive turn of 0.1 brings it closer to zero, to about
    // -1.471. A turn with the wrong sign would move the front away from the point.
    EXPECT_NEAR(turned->yawTo(btVector3(1, 0, 0)), -mathPi / 2 + 0.1f, tolerance);
}

TEST_F(TransformTest, ALargeEnoughStepEndsFacingThePoint) {
    TransformComponent* t = make(placedAt(1, 0, 1));
    float yawBefore = 0;
    // The offset is (3, 0, 4), so the yaw is -atan2(3, 4), about -0.644. The step of 10 radians is
    // far larger and must be cut to the remaining angle, or the front would swing past the point.
    // The stored yaw is the one from before the turn.
    t->turnTowardWithYaw(btVector3(4, 0, 5), 10.0f, &yawBefore);
    EXPECT_NEAR(yawBefore, -std::atan2(3.0f, 4.0f), tolerance);
    EXPECT_NEAR(t->yawTo(btVector3(4, 0, 5)), 0.0f, tolerance);
    btVector3 facing;
    t->getFrontFlipX(facing);
    expectVector(facing, 0.6f, 0, 0.8f);
    // The position did not move.
    expectVector(*t->getPosition(), 1, 0, 1);
}

TEST_F(TransformTest, TurningTowardADirection) {
    TransformComponent* t = make(placedAt(3, 0, 3));
    float yaw = 0;
    t->turnTowardDirectionWithYaw(btVector3(-1, 0, 0), 0.25f, &yaw);
    EXPECT_NEAR(yaw, mathPi / 2, tolerance);
    // The direction is taken from the transform, not from the origin: one unit along -x from (3,
    // 0, 3) is (2, 0, 3). Of the quarter turn, 0.25 has been used up, and the next call, with a
    // step of 5, covers the rest.
    EXPECT_NEAR(t->yawTo(btVector3(2, 0, 3)), mathPi / 2 - 0.25f, tolerance);
    t->turnTowardDirection(btVector3(-1, 0, 0), 5.0f);
    EXPECT_NEAR(t->yawTo(btVector3(2, 0, 3)), 0.0f, tolerance);
}

TEST_F(TransformTest, NoTurnWhenAlreadyFacing) {
    TransformComponent* t = make();
    Matrix before = *t->local;
    // The point lies straight ahead, so the yaw is 0 and nothing is left to turn. The step is an
    // upper limit, not an amount that is applied each time.
    t->turnToward(btVector3(0, 0, 5), 0.3f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(t->local->m[r][c], before.m[r][c], tolerance);
}

TEST_F(TransformTest, QuarterTurnAboutYByHand) {
    TransformComponent* t = make(placedAt(1, 2, 3));
    // The position row must survive the turn: the transform turns in place, not about the origin.
    // Row 2 becomes (-1, 0, 0), and with its x negated the front is (1, 0, 0).
    t->rotateY(mathPi / 2);
    expectRow(t->local->m[0], 0, 0, 1);
    expectRow(t->local->m[1], 0, 1, 0);
    expectRow(t->local->m[2], -1, 0, 0);
    EXPECT_EQ(t->local->m[0][3], 0.0f);
    expectRow(t->local->m[3], 1, 2, 3);
    btVector3 facing;
    t->getFrontFlipX(facing);
    expectVector(facing, 1, 0, 0);
}

TEST_F(TransformTest, HalfTurnTwiceGivesBackTheRotationAndKeepsThePosition) {
    TransformComponent* t = make(placedAt(4, 5, 6));
    // The axis has length 2, so this call also relies on rotate accepting an axis that is not of
    // unit length.
    t->rotate(btVector3(0, 2, 0), 0.3f);  // some start that is not the identity
    Matrix start = *t->local;
    t->rotateY(mathPi);
    t->rotateY(mathPi);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(t->local->m[r][c], start.m[r][c], tolerance);
    // The position is compared exactly, because turning must leave that row untouched rather than
    // compute it again.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t->local->m[3][c], start.m[3][c]);
}

TEST_F(TransformTest, SuccessiveTurnsAddUp) {
    TransformComponent* a = make();
    TransformComponent* b = make();
    a->rotateY(0.4f);
    a->rotateY(0.9f);
    b->rotateY(1.3f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a->local->m[r][c], b->local->m[r][c], tolerance);
}

// The rows start with length 3 and come out with length 1, so a caller that needs a scale must set
// it again after turning.
TEST_F(TransformTest, RotationAboutXByHandAndScaleIsDropped) {
    Matrix scaled = placedAt(0, 0, 0);
    scaled._11 = scaled._22 = scaled._33 = 3.0f;
    TransformComponent* t = make(scaled);
    t->rotate(btVector3(1, 0, 0), mathPi / 2);
    expectRow(t->local->m[0], 1, 0, 0);
    expectRow(t->local->m[1], 0, 0, -1);
    expectRow(t->local->m[2], 0, 1, 0);
}

TEST_F(TransformTest, TranslateSubtractsXAndAddsYAndZ) {
    TransformComponent* t = make(placedAt(1, 1, 1));
    // x goes from 1 to 1 - 1 = 0. The next call gives 0 - 0.5 = -0.5 for x, 1 + 2 = 3 for y and 1
    // - 3 = -2 for z.
    t->translate(btVector3(1, 0, 0));
    expectRow(t->local->m[3], 0, 1, 1);
    t->translate(btVector3(0.5f, 2, -3));
    expectRow(t->local->m[3], -0.5f, 3, -2);
}

TEST_F(TransformTest, MoveLocalGoesAlongTheOwnAxes) {
    TransformComponent* t = make(placedAt(1, 0, 0));
    t->rotateY(mathPi / 2);  // now facing +x
    // Row 2 is now (-1, 0, 0). Two units along it are (-2, 0, 0), and as x is subtracted, the
    // position goes from 1 to 3, forward along the facing.
    t->moveLocal(btVector3(0, 0, 2));
    expectRow(t->local->m[3], 3, 0, 0);
    t->moveLocal(btVector3(0, 1, 0));
    expectRow(t->local->m[3], 3, 1, 0);
}

TEST_F(TransformTest, SetPositionCopiesAllFourFloats) {
    TransformComponent* t = make();
    btVector3 p(7, 8, 9);
    // The constructor with three arguments leaves w at 0. As setPosition copies w too, the caller
    // has to set it to 1, or the matrix would lose the 1 in its last corner.
    p.setW(1.0f);
    t->setPosition(p);
    EXPECT_EQ(t->local->m[3][0], 7.0f);
    EXPECT_EQ(t->local->m[3][1], 8.0f);
    EXPECT_EQ(t->local->m[3][2], 9.0f);
    EXPECT_EQ(t->local->m[3][3], 1.0f);
}

// These getters change the transform: asking for an axis scales that row to length 1. The row with
// -0.5 becomes -1, so the sign is kept. getSideFlipX gives the same side with x negated.
TEST_F(TransformTest, AxisGettersNormaliseTheRootsOwnRowsInPlace) {
    Matrix m = placedAt(0, 0, 0);
    m._11 = 3.0f;
    m._33 = -0.5f;
    TransformComponent* t = make(m);
    expectVector(*t->getSide(), 1, 0, 0);
    EXPECT_FLOAT_EQ(t->local->m[0][0], 1.0f);  // the scale is gone from the matrix itself
    expectVector(*t->getFront(), 0, 0, -1);
    EXPECT_FLOAT_EQ(t->local->m[2][2], -1.0f);
    expectVector(*t->getUp(), 0, 1, 0);
    btVector3 side;
    t->getSideFlipX(side);
    expectVector(side, -1, 0, 0);
}

TEST_F(TransformTest, ResetGoesBackToTheLevelStartMatrix) {
    TransformComponent* t = make(placedAt(1, 2, 3));
    t->rotateY(1.0f);
    t->translate(btVector3(4, 4, 4));
    t->reset();
    EXPECT_EQ(*t->local, placedAt(1, 2, 3));
}

TEST_F(TransformTest, ADeadBodyKeepsItsPlaceOnReset) {
    TransformComponent* body = make(placedAt(1, 2, 3));
    TransformComponent* living = make(placedAt(1, 2, 3));
    body->owner->tag = "DEAD";
    // The rule is asked with the owner, so it can tell the two transforms apart by tag.
    // Translating by -5 moves both from x = 1 to 1 + 5 = 6; only the untagged one returns to 1.
    TransformComponent::setStaysOnReset([](Entity* owner) { return owner->tag == "DEAD"; });
    body->translate(btVector3(-5, 0, 0));
    living->translate(btVector3(-5, 0, 0));
    body->reset();
    living->reset();
    expectRow(body->local->m[3], 6, 2, 3);
    expectRow(living->local->m[3], 1, 2, 3);
    // One made while the test answers yes still starts at its given matrix.
    TransformComponent::setStaysOnReset([](Entity*) { return true; });
    EXPECT_EQ(*make(placedAt(4, 5, 6))->local, placedAt(4, 5, 6));
}

TEST_F(TransformTest, ChildWithIdentityLocalTakesTheParentsWorldMatrix) {
    TransformComponent* parent = make(placedAt(2, 3, 4));
    parent->rotate(btVector3(1, 1, 0), 0.7f);
    TransformComponent* child = make();
    child->setParent(parent);
    ASSERT_EQ(parent->children.size(), 1u);
    EXPECT_EQ(parent->children.front(), child);
    Matrix* world = child->getWorldMatrix();
    // A child has a world matrix of its own, separate from local. Writing to the result would
    // therefore not change the child's local matrix.
    ASSERT_NE(world, child->local);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(world->m[r][c], parent->local->m[r][c], tolerance);
}

TEST_F(TransformTest, ChildPositionIsNotTurnedByTheParent) {
    TransformComponent* parent = make(placedAt(5, 0, 2));
    parent->rotateY(mathPi / 2);
    TransformComponent* child = make(placedAt(1, 0, 0));
    child->setParent(parent);
    // One unit along world x from the parent, whatever the parent's turn.
    expectVector(*child->getPosition(), 6, 0, 2);
    // The rotation rows do follow the parent.
    expectRow(child->getWorldMatrix()->m[2], -1, 0, 0);
}

TEST_F(TransformTest, ParentPositionGoesThroughTheChildsRotationRows) {
    TransformComponent* parent = make(placedAt(1, 2, 3));
    TransformComponent* child = make(placedAt(0, 0, 3));
    child->rotateY(mathPi / 2);  // rows (0,0,1), (0,1,0), (-1,0,0)
    child->setParent(parent);
    // W[3][i] = L[3][i] + L[i] . P[3] = (0 + 3, 0 + 2, 3 - 1).
    expectVector(*child->getPosition(), 3, 2, 2);
    EXPECT_EQ(child->getWorldMatrix()->m[3][3], 1.0f);
}

// With no turns, the positions simply add up: (10, 0, 0) + (0, 1, 0) + (0, 0, 1). The root is
// turned after the leaf was first read, so the leaf's world matrix must be worked out afresh
// through both levels, not kept from the earlier read.
TEST_F(TransformTest, ThreeLevelHierarchy) {
    TransformComponent* root = make(placedAt(10, 0, 0));
    TransformComponent* middle = make(placedAt(0, 1, 0));
    TransformComponent* leaf = make(placedAt(0, 0, 1));
    middle->setParent(root);
    leaf->setParent(middle);
    expectVector(*leaf->getPosition(), 10, 1, 1);
    root->rotateY(mathPi / 2);
    btVector3 facing;
    leaf->getFrontFlipX(facing);
    expectVector(facing, 1, 0, 0);
}

TEST_F(TransformTest, ReparentingLeavesTheOldParentsList) {
    TransformComponent* first = make();
    TransformComponent* second = make(placedAt(0, 5, 0));
    TransformComponent* child = make();
    child->setParent(first);
    // Setting a new parent takes the child off the old parent's list, so no separate detaching is
    // needed. A null parent makes it a root again, and its world matrix is once more the local
    // one.
    child->setParent(second);
    EXPECT_TRUE(first->children.empty());
    ASSERT_EQ(second->children.size(), 1u);
    expectVector(*child->getPosition(), 0, 5, 0);
    child->setParent(nullptr);
    EXPECT_TRUE(second->children.empty());
    EXPECT_EQ(child->getWorldMatrix(), child->local);
}

// orient: the stored rows are the transposed placement (side, up, front = -direction).
void expectOrientation(TransformComponent* t, const btVector3& direction) {
    // The placement axes are read down the columns, since the rows hold them transposed.
    const Matrix& m = *t->local;
    btVector3 side(m.m[0][0], m.m[1][0], m.m[2][0]);
    btVector3 up(m.m[0][1], m.m[1][1], m.m[2][1]);
    btVector3 front(m.m[0][2], m.m[1][2], m.m[2][2]);
    btVector3 expectedFront = -direction.normalized();
    expectVector(front, expectedFront.x(), expectedFront.y(), expectedFront.z());
    EXPECT_NEAR(side.length(), 1.0f, tolerance);
    EXPECT_NEAR(up.length(), 1.0f, tolerance);
    EXPECT_NEAR(side.dot(up), 0.0f, tolerance);
    EXPECT_NEAR(side.dot(front), 0.0f, tolerance);
    btVector3 cross = side.cross(up);  // a rotation, not a mirror
    expectVector(cross, front.x(), front.y(), front.z());
    for (int r = 0; r < 3; ++r) EXPECT_EQ(m.m[r][3], 0.0f);
}

class OrientToward : public TransformTest, public testing::WithParamInterface<btVector3> {};

// When the direction lies along up or against it, the two span no plane and their cross product is
// zero. The basis must still come out with unit length and right angles, and the position must not
// move.
TEST_P(OrientToward, FacesAgainstTheDirectionWithAnOrthonormalBasis) {
    TransformComponent* t = make(placedAt(1, 2, 3));
    t->orient(GetParam(), btVector3(0, 1, 0));
    expectOrientation(t, GetParam());
    expectRow(t->local->m[3], 1, 2, 3);
}

INSTANTIATE_TEST_SUITE_P(TransformTest, OrientToward,
                         testing::Values(btVector3(0, 0, -1),          // the unturned placement
                                         btVector3(0.3f, -0.2f, -0.9f).normalized(),
                                         btVector3(1, 0, 0),
                                         btVector3(0, 0, 1),           // exactly backwards
                                         btVector3(0.001f, 0, 1).normalized(),
                                         btVector3(0, 1, 0),           // along up
                                         btVector3(0, -1, 0)));        // against up

TEST_F(TransformTest, OrientByHand) {
    TransformComponent* t = make();
    t->orient(btVector3(0, 0, -1), btVector3(0, 1, 0));
    EXPECT_TRUE(matrixIsIdentity(t->local));
    // A camera looking along -x: the billboard's front is +x.
    t->orient(btVector3(-1, 0, 0), btVector3(0, 1, 0));
    // The front (1, 0, 0) stands in the third column. The side is up cross front, (0, 0, -1), in
    // the first column, and up fills the second.
    expectRow(t->local->m[0], 0, 0, 1);
    expectRow(t->local->m[1], 0, 1, 0);
    expectRow(t->local->m[2], -1, 0, 0);
}

TEST_F(TransformTest, OrientAlongUpKeepsTheCurrentSide) {
    TransformComponent* t = make();
    t->rotateY(mathPi / 2);  // placement side is now -z
    // Looking straight down leaves the side undetermined, so the side from before the call is
    // kept. This avoids a sudden spin as the direction passes through vertical.
    t->orient(btVector3(0, -1, 0), btVector3(0, 1, 0));
    const Matrix& m = *t->local;
    expectVector(btVector3(m.m[0][0], m.m[1][0], m.m[2][0]), 0, 0, -1);
}

TEST_F(TransformTest, OrientWithoutADirectionChangesNothing) {
    TransformComponent* t = make(placedAt(1, 1, 1));
    t->rotateY(0.5f);
    Matrix before = *t->local;
    // A zero direction cannot be normalised. The call has to leave the matrix exactly as it was,
    // turn included.
    t->orient(btVector3(0, 0, 0), btVector3(0, 1, 0));
    EXPECT_EQ(*t->local, before);
}

TEST_F(TransformTest, PhysicsStepMovesASharedTransformAndTheMatrixMovesTheBody) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld physics(&dispatcher, &broadphase, &solver, &configuration);
    physics.setGravity(btVector3(0, -10, 0));

    Matrix start = placedAt(2, 10, -1);
    TransformComponent* t = make(start);
    t->rotateY(0.6f);
    // The body starts from the transform's matrix, read as the physics library's transform.
    btTransform startTransform = t->localAsPhysicsTransform();
    // The matrix rows are read as the basis rows in place, without transposing. The turn of 0.6
    // makes this entry nonzero, and the transposed entry has the opposite sign.
    EXPECT_EQ(startTransform.getBasis()[2][0], t->local->m[2][0]);
    EXPECT_EQ(startTransform.getOrigin().y(), 10.0f);

    btSphereShape shape(0.5f);
    btVector3 inertia;
    shape.calculateLocalInertia(1.0f, inertia);
    btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &shape, inertia));
    body.setWorldTransform(startTransform);
    physics.addRigidBody(&body);
    // From here on, local refers to the body's own transform, so neither side needs copying after
    // a step. The body must outlive this link.
    t->shareStorage(body.getWorldTransform());
    EXPECT_TRUE(t->sharesStorage());

    // With zero substeps, Bullet advances by exactly the time passed in. Thirty calls make half a
    // second, in which the body falls about 1.3 units, from 10 to near 8.7.
    for (int i = 0; i < 30; ++i) physics.stepSimulation(1.0f / 60.0f, 0);
    float fallen = body.getWorldTransform().getOrigin().y();
    EXPECT_LT(fallen, 9.0f);
    EXPECT_EQ(t->getPosition()->y(), fallen);
    EXPECT_FLOAT_EQ(t->getPosition()->x(), 2.0f);

    // Gameplay writes the matrix; the body is there at once.
    t->translate(btVector3(-3, 0, 0));
    // Subtracting -3 takes x from 2 to 5, and the body reads the same memory.
    EXPECT_FLOAT_EQ(body.getWorldTransform().getOrigin().x(), 5.0f);
    btVector3 facing;
    t->getFrontFlipX(facing);
    btVector3 bodyFront = body.getWorldTransform().getBasis()[2];
    expectVector(facing, -bodyFront.x(), bodyFront.y(), bodyFront.z());
    // Neither the turn, the fall nor the move has touched the matrix that reset goes back to.
    EXPECT_EQ(t->initial, start);

    // Unlinked, the transform keeps the last values in its own matrix.
    physics.removeRigidBody(&body);
    // The body is a local variable and is gone before TearDown, while the transform still exists
    // then. Unlinking copies the values over, so the transform no longer points into the body.
    t->useOwnStorage();
    EXPECT_FALSE(t->sharesStorage());
    EXPECT_EQ(t->getPosition()->y(), fallen);
    t->translate(btVector3(1, 0, 0));
    EXPECT_FLOAT_EQ(body.getWorldTransform().getOrigin().x(), 5.0f);
}

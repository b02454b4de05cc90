/*
 * Composes an entity's world placement by climbing its chain of parents, and turns the local
 * matrix by way of quaternions. The position, axis and yaw queries go through getWorldMatrix,
 * which rebuilds a child's cache on each call, so no change has to be marked. Edits write through
 * the local pointer and so reach a physics body while its storage is shared. A pointer from a
 * query aliases a root's live matrix or a child's cache, which the next query rewrites. Turning
 * measures the yaw first, then rotates by a limited step.
 */
#include "core/entity/TransformComponent.h"

#include <algorithm>
#include <cmath>

#include "core/entity/EntityManager.h"

namespace {

bool (*staysOnResetTest)(Entity*) = nullptr;

struct Rotation {
    float x, y, z, w;
};

// The result aliases the row: writing to the vector changes the matrix.
btVector3* rowAsVector(Matrix* m, int row) { return reinterpret_cast<btVector3*>(m->m[row]); }

float dot3(const float* row, const btVector3& v) { return row[0] * v.x() + row[1] * v.y() + row[2] * v.z(); }

void normaliseRow(Matrix* m, int row) {
    float* r = m->m[row];
    float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    r[0] /= length;
    r[1] /= length;
    r[2] /= length;
}

// The quaternion of the 3 x 3 part, its rows taken as the rows of a basis, as the physics
// library computes it.
Rotation rotationOfRows(const Matrix& matrix) {
    const float(*m)[4] = matrix.m;
    float q[4];
    float trace = m[0][0] + m[1][1] + m[2][2];
    // A positive trace puts w above one half, so dividing by it stays accurate.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f);
        q[3] = s * 0.5f;
        s = 0.5f / s;
        q[0] = (m[2][1] - m[1][2]) * s;
        q[1] = (m[0][2] - m[2][0]) * s;
        q[2] = (m[1][0] - m[0][1]) * s;
    } else {
        // w may be near zero here, so the largest diagonal entry picks the divisor. Half a turn
        // about y has the diagonal (-1, 1, -1): i is 1, s is 2 and the result (0, 1, 0, 0).
        int i = m[0][0] < m[1][1] ? (m[1][1] < m[2][2] ? 2 : 1) : (m[0][0] < m[2][2] ? 2 : 0);
        int j = (i + 1) % 3;
        int k = (i + 2) % 3;
        float s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q[3] = (m[k][j] - m[j][k]) * s;
        q[j] = (m[j][i] + m[i][j]) * s;
        q[k] = (m[k][i] + m[i][k]) * s;
    }
    return {q[0], q[1], q[2], q[3]};
}

// Rewrites rows 0 to 2 from the quaternion (any length); row 3 stays.
void writeRotationRows(Matrix* matrix, const Rotation& q) {
    // Dividing by the squared length keeps a quaternion that is not quite of unit length from
    // scaling the rows.
    float n = 2.0f / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    float(*m)[4] = matrix->m;
    m[0][0] = 1 - n * (q.y * q.y + q.z * q.z);
    m[0][1] = n * (q.x * q.y - q.w * q.z);
    m[0][2] = n * (q.x * q.z + q.w * q.y);
    m[0][3] = 0;
    m[1][0] = n * (q.x * q.y + q.w * q.z);
    m[1][1] = 1 - n * (q.x * q.x + q.z * q.z);
    m[1][2] = n * (q.y * q.z - q.w * q.x);
    m[1][3] = 0;
    m[2][0] = n * (q.x * q.z - q.w * q.y);
    m[2][1] = n * (q.y * q.z + q.w * q.x);
    m[2][2] = 1 - n * (q.x * q.x + q.y * q.y);
    m[2][3] = 0;
}

// Hamilton's product a b.
Rotation hamilton(const Rotation& a, const Rotation& b) {
    // The order matters: as rotations, b acts first and a second.
    return {a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y),
            a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
            a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x),
            a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z)};
}

}  // namespace

TransformComponent::TransformComponent(Entity* owner, const Matrix& m)
    : Component(owner), local(&ownLocal_), initial(m), ownLocal_(m) {
    matrixIdentity(&world_);
    // Should the installed test decline this reset, the placement is still m, from the
    // initialiser.
    reset();
}

TransformComponent::~TransformComponent() {
    if (parent) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // Children outlive their parent only as roots: they must not reach back into freed memory.
    for (TransformComponent* child : children) child->parent = nullptr;
    local = nullptr;
}

void TransformComponent::reset() {
    if (staysOnResetTest && staysOnResetTest(owner)) return;
    *local = initial;
}

void TransformComponent::setStaysOnReset(bool (*staysOnReset)(Entity* owner)) { staysOnResetTest = staysOnReset; }

Matrix* TransformComponent::getWorldMatrix() {
    if (!parent) return local;
    if (!parent->local) return nullptr;
    const Matrix* p = parent->getWorldMatrix();
    if (!p) return nullptr;

    const float(*P)[4] = p->m;
    const float(*L)[4] = local->m;
    float(*W)[4] = world_.m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) W[i][j] = L[i][0] * P[0][j] + L[i][1] * P[1][j] + L[i][2] * P[2][j];
        W[i][3] = 0.0f;
    }
    // The parent's position passes through the local rows. Unturned, a local x of 1 under a parent
    // at x 10 gives 11; with row 0 at (0, 0, 1), the parent's z is added instead.
    for (int i = 0; i < 3; ++i) W[3][i] = L[3][i] + L[i][0] * P[3][0] + L[i][1] * P[3][1] + L[i][2] * P[3][2];
    W[3][3] = 1.0f;
    return &world_;
}

btVector3* TransformComponent::getPosition() { return rowAsVector(getWorldMatrix(), 3); }

btVector3* TransformComponent::getSide() {
    Matrix* w = getWorldMatrix();
    // For a child this changes only the cache, which the next call composes afresh.
    normaliseRow(w, 0);
    return rowAsVector(w, 0);
}

btVector3* TransformComponent::getUp() {
    Matrix* w = getWorldMatrix();
    normaliseRow(w, 1);
    return rowAsVector(w, 1);
}

btVector3* TransformComponent::getFront() {
    Matrix* w = getWorldMatrix();
    normaliseRow(w, 2);
    return rowAsVector(w, 2);
}

void TransformComponent::getSideFlipX(btVector3& out) {
    const float* row = reinterpret_cast<const float*>(getSide());
    out.setValue(-row[0], row[1], row[2]);
    out.setW(row[3]);
}

void TransformComponent::getFrontFlipX(btVector3& out) {
    const float* row = reinterpret_cast<const float*>(getFront());
    out.setValue(-row[0], row[1], row[2]);
    out.setW(row[3]);
}

float TransformComponent::yawTo(const btVector3& point) {
    Matrix* w = getWorldMatrix();
    // x is negated to match the stored rows. Unturned at the origin, the point (1, 0, 0) gives d =
    // (-1, 0, 0), dots of -1 and 0, and a yaw of -pi/2.
    btVector3 d(-(point.x() - w->m[3][0]), point.y() - w->m[3][1], point.z() - w->m[3][2]);
    // Rows of unequal length would skew the ratio atan2 works from.
    normaliseRow(w, 2);
    normaliseRow(w, 0);
    return std::atan2(dot3(w->m[0], d), dot3(w->m[2], d));
}

bool TransformComponent::isFacing(const btVector3& point, float maxAngle) {
    return std::fabs(yawTo(point)) < maxAngle;
}

bool TransformComponent::isFacingWithYaw(const btVector3& point, float maxAngle, float* absYaw) {
    *absYaw = std::fabs(yawTo(point));
    return *absYaw < maxAngle;
}

void TransformComponent::turnToward(const btVector3& point, float maxStep) {
    float yaw = 0.0f;
    turnTowardWithYaw(point, maxStep, &yaw);
}

void TransformComponent::turnTowardWithYaw(const btVector3& point, float maxStep, float* yaw) {
    *yaw = yawTo(point);
    // Capped by the remaining yaw, so the turn does not swing past the point.
    float step = std::min(maxStep, std::fabs(*yaw));
    // A positive turn about y raises the yaw, hence the opposite sign: a yaw of -1.5 with maxStep
    // 0.1 rotates by 0.1 and leaves -1.4.
    rotateY(*yaw > 0.0f ? -step : step);
}

void TransformComponent::turnTowardDirection(const btVector3& direction, float maxStep) {
    float yaw = 0.0f;
    turnTowardDirectionWithYaw(direction, maxStep, &yaw);
}

void TransformComponent::turnTowardDirectionWithYaw(const btVector3& direction, float maxStep, float* yaw) {
    btVector3 target = *getPosition() + direction;
    turnTowardWithYaw(target, maxStep, yaw);
}

void TransformComponent::rotate(const btVector3& axis, float angle) {
    Rotation q = rotationOfRows(*local);
    // The axis must not be zero, as it is divided by its length.
    btVector3 unit = axis / axis.length();
    float s = std::sin(angle / 2.0f);
    Rotation r{unit.x() * s, unit.y() * s, unit.z() * s, std::cos(angle / 2.0f)};
    writeRotationRows(local, hamilton(r, q));
}

void TransformComponent::rotateY(float angle) { rotate(btVector3(0, 1, 0), angle); }

void TransformComponent::orient(const btVector3& direction, const btVector3& up) {
    if (direction.length2() == 0.0f) return;
    btVector3 f = -direction;
    btVector3 side = up.cross(f);
    // Scaling the limit by both lengths makes this a test of the angle alone: its sine is below
    // 1e-6.
    if (side.length2() < 1e-12f * f.length2() * up.length2()) {
        // Looking straight along up: keep the current side (column 0 of the stored rows is the
        // placement's side), made perpendicular to the front.
        btVector3 unitFront = f.normalized();
        btVector3 current(local->m[0][0], local->m[1][0], local->m[2][0]);
        side = current - unitFront * unitFront.dot(current);
        // If the current side lies along the front too, the x axis is tried, then z, which cannot
        // be parallel to a front that x is parallel to.
        if (side.length2() < 1e-12f) side = btVector3(1, 0, 0) - unitFront * unitFront.x();
        if (side.length2() < 1e-12f) side = btVector3(0, 0, 1) - unitFront * unitFront.z();
    }
    btVector3 s = side.normalized();
    btVector3 u = f.cross(s).normalized();

    // With up y, direction (0, 0, -1) gives a sum of 4, w 1 and no turn. Direction (0, 0, 1) gives
    // side -x, up y and front -z, so the sum is 0 and there is no w to divide by.
    float sum = s.x() + u.y() + f.z() + 1.0f;
    if (sum > 1e-3f) {
        float w = std::sqrt(sum) / 2.0f;
        float inv = 1.0f / (4.0f * w);
        writeRotationRows(local, {(u.z() - f.y()) * inv, (f.x() - s.z()) * inv, (s.y() - u.x()) * inv, w});
        return;
    }
    // Nearly half a turn from the unturned placement, where the quaternion above has no
    // precision left: store the basis (side, up, unit front) directly, transposed, which is the
    // rotation the quaternion stands for.
    btVector3 unitFront = f.normalized();
    const btVector3* basis[3] = {&s, &u, &unitFront};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) local->m[r][c] = (*basis[c])[r];
        local->m[r][3] = 0.0f;
    }
}

void TransformComponent::translate(const btVector3& delta) {
    // Subtracting x lets a front row serve as the step: after a turn to +x it is (-1, 0, 0), and
    // translating by it adds 1 to x.
    local->m[3][0] -= delta.x();
    local->m[3][1] += delta.y();
    local->m[3][2] += delta.z();
}

void TransformComponent::moveLocal(const btVector3& delta) {
    float(*m)[4] = local->m;
    // The dots are taken before row 3 is written, so delta may refer to that row. After
    // rotateY(pi/2) row 0 is (0, 0, 1), and a delta of (0, 0, 2) moves x by 2.
    float dx = dot3(m[0], delta), dy = dot3(m[1], delta), dz = dot3(m[2], delta);
    m[3][0] += dx;
    m[3][1] += dy;
    m[3][2] += dz;
}

void TransformComponent::setPosition(const btVector3& position) {
    local->m[3][0] = position.x();
    local->m[3][1] = position.y();
    local->m[3][2] = position.z();
    local->m[3][3] = position.w();
}

// The new parent must not be this transform or one below it, since getWorldMatrix climbs until it
// meets a root. Setting the same parent again moves the transform to the end of the list.
void TransformComponent::setParent(TransformComponent* newParent) {
    if (parent) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent = newParent;
    if (parent) parent->children.push_back(this);
}

void TransformComponent::destroyChildren() {
    while (!children.empty()) {
        TransformComponent* child = children.front();
        // Unlinked before its entity goes, because the child's destructor edits this same list;
        // the loop therefore rereads the front and holds no iterator.
        children.erase(children.begin());
        EntityManager::getInstance().destroyEntity(child->owner, true);
    }
}

void TransformComponent::shareStorage(btTransform& bodyTransform) { local = reinterpret_cast<Matrix*>(&bodyTransform); }

void TransformComponent::useOwnStorage() {
    if (local == &ownLocal_) return;
    // Copied while local still points at the body's memory, before the link is dropped.
    ownLocal_ = *local;
    local = &ownLocal_;
}

btTransform& TransformComponent::localAsPhysicsTransform() { return *reinterpret_cast<btTransform*>(local); }

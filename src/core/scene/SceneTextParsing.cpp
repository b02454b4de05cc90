/*
 * Every parser here goes through readNumbers, which fills a buffer and answers with a count, or -1
 * once it has reported a number that is not finite. The public functions read into local storage
 * first and copy out only after a good read, which is why a refused text leaves the caller's
 * values alone.
 */
#include "core/scene/SceneTextParsing.h"

#include <cmath>
#include <cstdio>

#include "core/math/BulletConversions.h"
#include "core/scene/LevelDamage.h"
#include "core/scene/TSceneManager.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vectors.h"

namespace {

constexpr int mostNumbers = 16;

// Reads up to count numbers separated by white space, as sscanf with "%f %f ..." does; -1 when
// one of those read is not finite, which is reported.
int readNumbers(const std::string& text, float* values, int count) {
    const char* at = text.c_str();
    int read = 0;
    for (; read < count; ++read) {
        int used = 0;
        // %n stores how many characters were used and is not counted in the result, so success is
        // 1. For "1 2 x" the loop stops at x with read at 2.
        if (std::sscanf(at, " %f%n", &values[read], &used) != 1) break;
        at += used;
    }
    for (int i = 0; i < read; ++i) {
        if (std::isfinite(values[i])) continue;
        const TSceneManager& loader = *TSceneManager::getInstance();
        reportLevelDamage(loader, loader.getCurrentTag(),
                          "\"" + text + "\" holds a number that is not finite; the element keeps its default");
        return -1;
    }
    return read;
}

}  // namespace

int parseMatrix(const std::string& text, Matrix& m) {
    float values[12];
    const int read = readNumbers(text, values, 12);
    if (read < 0) return -1;
    m = Matrix();
    // Three numbers fill a row: the sixth, i = 5, lands in m[1][2].
    for (int i = 0; i < read; ++i) m.m[i / 3][i % 3] = values[i];
    m.m[3][3] = 1.0f;
    return read;
}

float parseFloat(const std::string& text, float fallback) {
    float value = 0.0f;
    return readNumbers(text, &value, 1) == 1 ? value : fallback;
}

int parseFloats(const std::string& text, float* values, int count) {
    float read[mostNumbers];
    if (count > mostNumbers) count = mostNumbers;
    const int got = readNumbers(text, read, count);
    for (int i = 0; i < got; ++i) values[i] = read[i];
    return got;
}

int parseVector3(const std::string& text, Vector3& v) {
    Matrix m;
    // Up to 12 numbers are read although three are kept, so "1 2 3 4" answers 3 and "1 2 3 nan" is
    // refused.
    const int read = parseMatrix(text, m);
    if (read < 0) return -1;
    v = Vector3(m.m[0][0], m.m[0][1], m.m[0][2]);
    return read < 3 ? read : 3;
}

Matrix placementToTransformLayout(const Matrix& placement) {
    btTransform physics = d3dxMatrixToBtTransform(placement);
    const btMatrix3x3& basis = physics.getBasis();
    const btVector3& origin = physics.getOrigin();
    return Matrix(basis[0][0], basis[0][1], basis[0][2], 0,
                  basis[1][0], basis[1][1], basis[1][2], 0,
                  basis[2][0], basis[2][1], basis[2][2], 0,
                  origin.x(), origin.y(), origin.z(), 1);
}

/*
 * Projects world points to pixels and sums brightness round a pixel; the index from one function
 * is the centre for the other.
 */
#include "support/ScreenPoints.h"

#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "platform/math/VectorTransforms.h"

bool screenPosition(const Vector3& point, const Matrix& viewProjection, int width, int height, int& column, int& row) {
    Vector4 p;
    vec3Transform(&p, &point, &viewProjection);
    // Tested before the divide, which would mirror a point behind the eye onto the screen.
    if (p.w <= 0) return false;
    column = int((p.x / p.w + 1) * 0.5f * float(width));
    // Clip y points up and rows count down: y/w = 0.5 at height 480 gives row 120.
    row = int((1 - p.y / p.w) * 0.5f * float(height));
    return true;
}

long pixelShowing(const Vector3& point, int width, int height) {
    Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
    int column = 0, row = 0;
    if (!camera || !screenPosition(point, camera->viewProjection, width, height, column, row)) return -1;
    if (column < 0 || column >= width || row < 0 || row >= height) return -1;
    return long(row) * width + column;
}

long brightnessAround(const std::vector<uint32_t>& pixels, int width, int height, long centre, int half) {
    long sum = 0;
    // Needs a real index: pixelShowing's -1 would become column -1 of row 0, so callers must rule
    // it out first.
    const int cx = int(centre % width), cy = int(centre / width);
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
            if (x >= 0 && x < width && y >= 0 && y < height) {
                const uint32_t c = pixels[size_t(y) * size_t(width) + size_t(x)];
                sum += long((c >> 16) & 0xFF) + long((c >> 8) & 0xFF) + long(c & 0xFF);
            }
    return sum;
}

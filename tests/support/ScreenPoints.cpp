#include "support/ScreenPoints.h"

#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "platform/math/VectorTransforms.h"

long pixelShowing(const Vector3& point, int width, int height) {
    Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
    if (!camera) return -1;
    Vector4 p;
    vec3Transform(&p, &point, &camera->viewProjection);
    if (p.w <= 0) return -1;
    const int column = int((p.x / p.w + 1) * 0.5f * float(width)), row = int((1 - p.y / p.w) * 0.5f * float(height));
    if (column < 0 || column >= width || row < 0 || row >= height) return -1;
    return long(row) * width + column;
}

long brightnessAround(const std::vector<uint32_t>& pixels, int width, int height, long centre, int half) {
    long sum = 0;
    const int cx = int(centre % width), cy = int(centre / width);
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
            if (x >= 0 && x < width && y >= 0 && y < height) {
                const uint32_t c = pixels[size_t(y) * size_t(width) + size_t(x)];
                sum += long((c >> 16) & 0xFF) + long((c >> 8) & 0xFF) + long(c & 0xFF);
            }
    return sum;
}

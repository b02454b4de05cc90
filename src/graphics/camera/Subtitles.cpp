/*
 * Shows one subtitle at a time through two slots, current and previous. set() and clear() move the
 * current name and its alpha into the previous slot; draw() first fades that slot out and only
 * then fades in and times the current one. The launcher setting is checked on each call, so with
 * it off the slots stay untouched.
 */
#include "graphics/camera/Subtitles.h"

#include <algorithm>

#include "core/Application.h"
#include "graphics/camera/OverlayPlacement.h"

Subtitles::Subtitles(std::map<std::string, platform::gfx::Texture*> images, float W, float H, float scale)
    : subtitleImages(std::move(images)) {
    matrixIdentity(&subtitleMatrix);
    float w, h;
    // image() searches subtitleImages, which the initialiser list has already filled.
    if (!overlayImageSize(image("st1"), w, h)) return;
    const float c = scale > 0 ? scale : (W / 2) / w;
    subtitleMatrix = overlayTopLeftAt(c, c, (W - w * c) / 2, H - h * c);
    placed = true;
}

bool Subtitles::enabled() { return application.subtitles != 0; }

bool Subtitles::isSubtitleName(const std::string& name) {
    for (int i = 1; i <= count; ++i)
        if (name == "st" + std::to_string(i)) return true;
    return false;
}

platform::gfx::Texture* Subtitles::image(const std::string& name) const {
    auto found = subtitleImages.find(name);
    return found == subtitleImages.end() ? nullptr : found->second;
}

void Subtitles::set(const std::string& name, float seconds) {
    if (!enabled() || !isSubtitleName(name)) return;
    // Must come before the assignments below: it hands the subtitle on screen, with its present
    // alpha, to the fade-out.
    clear();
    currentSubtitle = name;
    currentAlpha = 0;
    subtitleSeconds = seconds;
    subtitleElapsed = 0;
}

void Subtitles::clear() {
    if (!enabled()) return;
    previousSubtitle = currentSubtitle;
    previousAlpha = currentAlpha;
    currentSubtitle.clear();
    currentAlpha = 0;
}

void Subtitles::draw(float dt) {
    if (!enabled()) return;
    if (!previousSubtitle.empty()) {
        // The current subtitle waits, neither drawn nor timed, while the previous fades out.
        previousAlpha -= dt * 400.0f;
        if (previousAlpha <= 0) {
            previousSubtitle.clear();
            previousAlpha = 0;
            return;
        }
        if (placed) drawOverlay(image(previousSubtitle), subtitleMatrix, int(previousAlpha));
        return;
    }
    if (currentSubtitle.empty()) return;
    currentAlpha = std::min(currentAlpha + dt * 400.0f, 255.0f);
    if (placed) drawOverlay(image(currentSubtitle), subtitleMatrix, int(currentAlpha));
    // The fade-in takes 255 / 400 = 0.64 s, so a subtitle of 3 s stands at full alpha for about
    // 2.36 s before clear() starts its fade-out.
    if (subtitleSeconds != -1) {
        subtitleElapsed += dt;
        if (subtitleElapsed >= subtitleSeconds) {
            subtitleSeconds = -1;
            clear();
        }
    }
}

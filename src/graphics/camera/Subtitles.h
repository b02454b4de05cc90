#pragma once
// Picture subtitles "st1" to "st15" in one language: each fades in (400 alpha per second), stays
// for its seconds (the fade-in included; -1 keeps it until cleared) and fades out; a new one
// waits until the one before has faded out. Every image is drawn in one rectangle: the size of
// "st1" scaled like the credits, centred across the bottom edge of the screen. With subtitles
// off in the launcher nothing here does anything.
#include <map>
#include <string>

#include "platform/gfx/Resources.h"
#include "platform/math/Math3D.h"

class Subtitles {
public:
    static constexpr int count = 15;

    // The images by name ("st1".."st15", missing ones null), scaled by `scale` (the credits'
    // scale; when that is 0, half the screen's width over the width of "st1"). Without "st1"
    // there is no rectangle and no subtitle is drawn, though they are still timed.
    Subtitles(std::map<std::string, platform::gfx::Texture*> images, float W, float H, float scale);

    // Whether the name is one of the fifteen.
    static bool isSubtitleName(const std::string& name);

    void set(const std::string& name, float seconds);
    void clear();
    // One rendered frame dt seconds after the last.
    void draw(float dt);

    std::map<std::string, platform::gfx::Texture*> subtitleImages;
    bool placed = false;
    Matrix subtitleMatrix;
    std::string currentSubtitle;
    std::string previousSubtitle;
    float currentAlpha = 0;
    float previousAlpha = 0;
    float subtitleElapsed = 0;
    float subtitleSeconds = -1;

private:
    static bool enabled();
    platform::gfx::Texture* image(const std::string& name) const;
};

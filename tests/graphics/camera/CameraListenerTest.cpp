// The active camera's update places the sound listener: a sound on the camera's left is heard
// on the left, whichever way the camera looks.
#include <gtest/gtest.h>

#include "core/sound/SoundSystem.h"
#include "graphics/camera/Camera.h"
#include "support/SteppedMixClock.h"
#include "support/TapCapture.h"
#include "support/TemporaryFolder.h"
#include "support/ToneFile.h"

namespace {

constexpr float step = 1 / 60.0f;

class CameraListener : public ::testing::Test {
protected:
    void SetUp() override {
        writeToneWav("tone.wav", 3.0f);
        sound = &SoundSystem::getInstance();
    }
    // Fixed updates of the camera and the sound system for about the given seconds of mix;
    // returns where that began.
    double run(double seconds) {
        double from = capture.now();
        while (capture.now() < from + seconds) {
            clock.advance(step);
            camera.update(step);
            sound->update(step);
        }
        return from;
    }

    TemporaryFolder folder;
    TapCapture capture;
    SteppedMixClock clock;
    SoundSystem* sound = nullptr;
    Camera camera;
};

TEST_F(CameraListener, TheListenerFollowsTheCamerasPlaceAndFacing) {
    const btVector3 west(-4, 0, 0), still(0, 0, 0);
    sound->play3D("fire", "tone.wav", "fire", &west, &still, true, 1.0f, 1.0f, 1.0f, 100.0f);
    // Looking down -z from the origin: -x is on the left.
    camera.lookAt(Vector4(0, 0, 0, 0), Vector4(0, 0, -1, 0), Vector4(0, 1, 0, 0));
    double from = run(0.25) + 0.05;
    double turn = capture.now();
    EXPECT_GT(capture.level(0, from, turn), 2.0f * capture.level(1, from, turn));
    // Looking down +z: the same sound is now on the right.
    camera.lookAt(Vector4(0, 0, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 1, 0, 0));
    from = run(0.25) + 0.05;
    EXPECT_GT(capture.level(1, from, capture.now()), 2.0f * capture.level(0, from, capture.now()));
    // Standing beside the sound, the listener hears it much louder than from four units away.
    const float far = capture.heard(from, capture.now());
    camera.lookAt(Vector4(-3.5f, 0, 0, 0), Vector4(-3.5f, 0, 1, 0), Vector4(0, 1, 0, 0));
    from = run(0.25) + 0.05;
    EXPECT_GT(capture.heard(from, capture.now()), 2.0f * far);
}

}  // namespace

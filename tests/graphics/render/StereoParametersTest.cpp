// The stereo record over a driver that answers nothing: stereo stays off, and the texture is
// asked to be rewritten only at the first unforced refresh after a forced one (or after start).
#include <gtest/gtest.h>

#include "graphics/render/StereoParameters.h"
#include "platform/stereo/Stereo.h"

TEST(StereoParameters, WithoutTheDriverOnlyTheFirstUnforcedRefreshAsksForTheTexture) {
    namespace stereo = platform::stereo;
    EXPECT_NE(stereo::initialize(), stereo::Ok);
    stereo::StereoHandle handle = nullptr;
    EXPECT_NE(stereo::createHandleFromDevice(nullptr, &handle), stereo::Ok);
    EXPECT_EQ(handle, nullptr);
    unsigned char active = 7;
    EXPECT_NE(stereo::isActivated(handle, &active), stereo::Ok);
    EXPECT_EQ(active, 7) << "a failed call writes nothing";

    StereoParameters parameters;
    struct Case {
        bool force, rewrite;
    };
    // Starts as if the last refresh was forced.
    const Case cases[] = {{false, true}, {false, false}, {false, false}, {true, false},
                          {true, false}, {false, true},  {false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(parameters.refresh(c.force), c.rewrite) << "force " << c.force;
        EXPECT_FALSE(parameters.active);
        EXPECT_EQ(parameters.eyeSeparation, 0.0f);
        EXPECT_EQ(parameters.separation, 0.0f);
        EXPECT_EQ(parameters.convergence, 0.0f);
        EXPECT_EQ(parameters.lastForce, c.force);
    }
}

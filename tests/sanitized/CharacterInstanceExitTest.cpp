// Character instances made and destroyed under AddressSanitizer's leak checker: whatever the
// animation library makes for a model goes with it, the mixer it makes before ours is installed
// included.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cal3d/cal3d.h>

#include <cstdlib>

#include "graphics/character/CCoreModel.h"
#include "graphics/character/CharacterInstance.h"

namespace {

TEST(CharacterInstanceExit, EveryInstanceLeavesNothingBehind) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                CCoreModel core("leak_check");
                CalCoreSkeletonPtr skeleton(new CalCoreSkeleton);
                auto* root = new CalCoreBone("root");
                root->setParentId(-1);
                skeleton->addCoreBone(root);
                skeleton->calculateState();
                core.setCoreSkeleton(skeleton.get());
                for (int i = 0; i < 3; ++i) {
                    CharacterInstance character(&core, nullptr);
                    if (!character.getMixer()) std::_Exit(91);
                }
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("Sanitizer")));
}

}  // namespace

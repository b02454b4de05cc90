#include <gtest/gtest.h>

#include "core/StepClock.h"

namespace {

struct Pass {
    uint32_t tick;
    int expectedSteps;
};

struct StepCase {
    const char* name;
    uint32_t start;
    std::vector<Pass> passes;
};

class StepClockCases : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepClockCases, RunsTheStepsThatAreDue) {
    const StepCase& c = GetParam();
    StepClock clock(c.start);
    for (size_t i = 0; i < c.passes.size(); ++i)
        EXPECT_EQ(clock.advance(c.passes[i].tick), c.passes[i].expectedSteps) << c.name << ", pass " << i;
}

INSTANTIATE_TEST_SUITE_P(
    MainLoop, StepClockCases,
    ::testing::Values(
        // Less than one step renders without updating; the fraction carries into the next pass.
        StepCase{"carry", 1000, {{1010, 0}, {1017, 1}, {1033, 0}, {1034, 1}}},
        // Passes of 10 ms alternate between no step and one; half a second is 30 steps in all.
        StepCase{"half a second in 10 ms passes", 0,
                 {{10, 0}, {20, 1}, {30, 0}, {40, 1}, {50, 0}, {60, 1}, {70, 1}, {80, 0}, {90, 1},
                  {100, 0}, {500, 25}}},
        // A 2 s stall runs 50 steps; the other 70 are dropped, not run later.
        StepCase{"cap drops the rest", 5000, {{7005, 50}, {7010, 0}, {7017, 1}}},
        // The 32-bit tick count wraps: the backwards pass runs nothing and becomes the reference.
        StepCase{"wrap", 0xFFFFFFF0u, {{0xFFFFFFFFu, 0}, {5, 0}, {22, 1}}},
        StepCase{"same tick twice", 100, {{100, 0}, {100, 0}, {117, 1}}}),
    [](const ::testing::TestParamInfo<StepCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(StepClock, LongRunRateIsSixtyPerSecond) {
    StepClock clock(0);
    int steps = 0;
    for (uint32_t t = 7; t <= 60000; t += 7) steps += clock.advance(t);
    // 59997 ms elapsed at the last pass.
    EXPECT_EQ(steps, 3599);
}

}  // namespace

/*
 * Checks the clock's random numbers and its replaceable tick source. Both are state shared through
 * free functions, so each test sets what it needs first, and the tick test hands the default
 * source back.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/clock/Clock.h"

namespace clk = platform::clock;

TEST(Clock, RandStaysInFifteenBitsAndRepeatsForASeed) {
    clk::srand(7);
    std::set<int> seen;
    int first[8];
    for (int i = 0; i < 8; ++i) first[i] = clk::rand();
    for (int i = 0; i < 20000; ++i) {
        int value = clk::rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, clk::randMax);
        seen.insert(value);
    }
    EXPECT_GT(seen.size(), 15000u);  // covers the range, not a handful of values
    clk::srand(7);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(first[i], clk::rand());
}

TEST(Clock, TickSourceCanBeReplacedAndRestored) {
    // Sixteen below the 32-bit wrap, a count the default source is very unlikely to show.
    clk::setTickSource([] { return 0xFFFFFFF0u; });
    EXPECT_EQ(clk::getTickCount(), 0xFFFFFFF0u);
    clk::setTickSource({});
    EXPECT_LT(clk::getTickCount(), 0xFFFFFFF0u);
}

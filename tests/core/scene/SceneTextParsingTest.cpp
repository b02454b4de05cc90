// The numbers of level-file texts: matrices read row by row with the fourth column filled in,
// short and broken texts, and the placement turned into the transforms' layout.
#include <gtest/gtest.h>

#include "core/scene/SceneTextParsing.h"
#include "platform/math/Matrix.h"

TEST(ParseMatrix, ReadsThreeValuesPerRowAndFillsTheFourthColumn) {
    struct Case {
        const char* text;
        int read;
        float rows[4][3];
    };
    const Case cases[] = {
        {"1 2 3 4 5 6 7 8 9 10 11 12", 12, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}},
        {"\t 1 0 0  0 1 0\t0 0 1 5 0 -3 99", 12, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 0, -3}}},
        // A short text: the values not given are 0.
        {"1 0 0 0 1 0", 6, {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}}},
        // Reading stops at the first thing that is not a number.
        {"1 2 x 4", 2, {{1, 2, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"", 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"   ", 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        Matrix m(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
        EXPECT_EQ(parseMatrix(c.text, m), c.read) << c.text;
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(m.m[r][k], c.rows[r][k]) << c.text << " at " << r << "," << k;
            EXPECT_EQ(m.m[r][3], r == 3 ? 1.0f : 0.0f) << c.text << " row " << r;
        }
    }
}

TEST(ParseFloat, ReadsTheLeadingNumberOrZero) {
    EXPECT_EQ(parseFloat("3"), 3.0f);
    EXPECT_EQ(parseFloat("  -2.5 7"), -2.5f);
    EXPECT_EQ(parseFloat("abc"), 0.0f);
    EXPECT_EQ(parseFloat(""), 0.0f);
    EXPECT_EQ(parseFloat("abc", 5.0f), 5.0f);
    EXPECT_EQ(parseFloat("3.4e38"), 3.4e38f);
    EXPECT_EQ(parseFloat("1e-50"), 0.0f) << "too small to hold is near enough";
}

// Numbers a float cannot hold or that are not finite: the whole text is refused with a
// message, and the helpers answer as for a text without numbers or leave what they fill alone.
TEST(NumberHelpers, RefuseNumbersThatAreNotFinite) {
    for (const char* text : {"1e39", "-1e39", "nan", "inf", "-INF", "infinity", "NaN(1)"}) {
        SCOPED_TRACE(text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(parseFloat(text, 7.0f), 7.0f);
        EXPECT_EQ(parseFloat(text), 0.0f);
        Matrix m(2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2);
        EXPECT_EQ(parseMatrix(std::string("1 0 0 0 1 0 0 0 1 ") + text + " 0 0", m), -1);
        EXPECT_EQ(m.m[0][0], 2.0f);
        EXPECT_EQ(m.m[3][0], 2.0f);
        float values[3] = {4, 4, 4};
        EXPECT_EQ(parseFloats(std::string("1 2 ") + text, values, 3), -1);
        EXPECT_EQ(values[0], 4.0f);
        const std::string messages = testing::internal::GetCapturedStderr();
        size_t refusals = 0;
        for (size_t at = messages.find("not finite"); at != std::string::npos; at = messages.find("not finite", at + 1))
            ++refusals;
        EXPECT_EQ(refusals, 4u) << messages;
    }
    // A number that is not read is not refused: reading stops before it.
    float values[3] = {4, 4, 4};
    EXPECT_EQ(parseFloats("1 x inf", values, 3), 1);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 4.0f);
    EXPECT_EQ(parseFloats("1 2 3 4", values, 2), 2);
    EXPECT_EQ(values[2], 4.0f);
}

TEST(PlacementToTransformLayout, TransposesTheRotationAndKeepsThePosition) {
    // A placement turned a quarter about the vertical: side -z, up y, front +x, at (5, 1, -3).
    Matrix placement(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 1, -3, 1);
    Matrix local = placementToTransformLayout(placement);
    const Matrix expected(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 5, 1, -3, 1);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(local.m[r][k], expected.m[r][k]) << r << "," << k;
}

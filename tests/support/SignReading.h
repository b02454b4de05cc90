#pragma once
// A tutorial sign read off a frame as a reader's eye reads it: where its board lies on the
// screen, the lines of ink on it, the words each line parts into, the height of its letters, and
// a coarse picture of its ink for telling boards apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/InkShapes.h"
#include "support/SignWordPictures.h"

class Entity;
struct Matrix;

struct ReadLine {
    int top, bottom;
    std::vector<std::pair<int, int>> words;  // left and right columns
    int tallestLetter = 0;                    // a capital's or an ascender's height
    std::vector<InkPicture> wordInk;          // each word's ink over its columns and the line's rows
};

struct ReadSign {
    std::vector<ReadLine> lines;
    std::vector<uint8_t> ink;  // the ink over a grid of 48 x 24 cells
    double across = 1;         // the letters' width on the screen for their height, against
                               // the board's texture (less than 1 where it is seen at an angle)
};

// The rectangle of the screen (width x height) that the sign's board covers through the camera's
// view-projection, its frame left out (a tenth of the board's height in from every edge), and
// the board's height on the screen in pixels.
PixelArea boardInsideFrame(Entity* sign, const Matrix& viewProjection, int width, int height, float& boardHeight);

// The sign inside the area (as boardInsideFrame gives it) of a frame `width` pixels wide. Ink is
// what is darker than halfway between the board's pale ground and its darkest mark; a line is a
// run of rows with ink, and its words are runs of columns with ink parted by gaps of a third of
// its letters' height or more. Each word's ink is kept as it is on the screen, how dark each of
// its pixels is between the ground and the darkest mark.
ReadSign readSign(const std::vector<uint32_t>& pixels, int width, const PixelArea& area);

// The sign reads as the lines: as many lines, each with as many words, each word taking about
// its letters' share of the line and, held against the words as the sign tool sets them, clearly
// more like its own word than like any other word of the tool's boards; every line's letters at
// least `smallestLetter` high.
testing::AssertionResult signSays(const ReadSign& sign, const std::vector<std::string>& lines, int smallestLetter);

// Cells of ink in which the two signs differ.
int inkDifference(const ReadSign& a, const ReadSign& b);

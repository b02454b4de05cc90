#pragma once
// The tutorial signs' words as the sign tool sets them (the words of its table, in its face),
// scaled to the size a word read off a frame has on the screen and laid over it: how like the
// word the ink read is.
#include <cstddef>
#include <string>
#include <vector>

// Ink over a small rectangle, rows top first: 0 where there is none, up to 1 at the darkest.
struct InkPicture {
    int width = 0, height = 0;
    std::vector<float> ink;
    float at(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)]; }
};

// Every word on the sign tool's boards, each once.
std::vector<std::string> signToolWords();

// How like the word, as the sign tool sets it in `line`, the ink read is (the read word's columns
// by its line's rows): the word averaged down to the read line's height, the line's ink from top
// to bottom over the read line's rows, and to `across` times that across, laid over the ink read
// where it fits best within a pixel of that and a tenth of that width; the correlation of the
// two, -1 to 1.
double likenessToSetWord(const InkPicture& read, const std::string& word, const std::string& line, double across);

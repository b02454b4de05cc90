#include "support/SignWordPictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "text_images/TextSetter.h"
#include "text_images/TutorialSigns.h"

namespace {

// Words are set large and averaged down to their size on the screen, as the board's texture is
// when it is drawn small.
constexpr int setSize = 64;
// The set word's columns are first averaged in fours: still finer than a tenth of a screen pixel.
constexpr int columnsPerCell = 4;

// The first and last column (or row) of the mask that some coverage of a half or more reaches.
std::pair<int, int> halfCovered(const Mask& mask, bool columns) {
    int first = -1, last = -1;
    const int along = int(columns ? mask.width : mask.height), across = int(columns ? mask.height : mask.width);
    for (int i = 0; i < along; ++i)
        for (int j = 0; j < across; ++j)
            if ((columns ? mask.at(i, j) : mask.at(j, i)) >= 0.5f) {
                if (first < 0) first = i;
                last = i;
                break;
            }
    return {first, last};
}

// The sum of cells [from, to) of a row of cells one wide, parts of cells by their part.
template <class Cell>
float sumOver(int count, double from, double to, Cell cell) {
    float sum = 0;
    const int first = std::max(0, int(std::floor(from))), end = std::min(count, int(std::ceil(to)));
    for (int i = first; i < end; ++i) sum += cell(i) * float(std::min(to, double(i + 1)) - std::max(from, double(i)));
    return sum;
}

// A word as set in a line: its ink from its first column to its last, the columns averaged in
// fours, and the rows from the top of the line's ink to its bottom (the frame a line read off the
// screen spans).
struct SetWord {
    int rows = 0, cells = 0, frameTop = 0, frameRows = 0;
    std::vector<float> ink;  // rows x cells
    float at(int row, int cell) const { return ink[size_t(row) * size_t(cells) + size_t(cell)]; }
};

// The tool's text setter and what it has set.
class SignWordSetter {
public:
    SignWordSetter() : setter_(tutorialSignFont) {}

    const SetWord& word(const std::string& word, const std::string& line) {
        const std::string key = word + '\n' + line;
        auto found = words_.find(key);
        if (found != words_.end()) return found->second;
        const Mask& alone = set(word);
        const auto [left, right] = halfCovered(alone, true);
        const auto [top, bottom] = halfCovered(set(line), false);
        SetWord set;
        if (left >= 0 && top >= 0) {
            set.rows = int(alone.height);
            set.frameTop = top;
            set.frameRows = bottom - top + 1;
            set.cells = (right - left + columnsPerCell) / columnsPerCell;
            set.ink.assign(size_t(set.rows) * size_t(set.cells), 0.0f);
            for (int y = 0; y < set.rows; ++y)
                for (int x = left; x <= right; ++x)
                    set.ink[size_t(y) * size_t(set.cells) + size_t((x - left) / columnsPerCell)] +=
                        alone.at(x, y) / columnsPerCell;
        }
        return words_.emplace(key, std::move(set)).first->second;
    }

private:
    // The text centred in a mask, its baseline well inside.
    const Mask& set(const std::string& text) {
        auto found = set_.find(text);
        if (found != set_.end()) return found->second;
        Mask mask(unsigned(setter_.measure(text, setSize) + 2 * setSize), unsigned(2 * setSize));
        setter_.cover(mask, text, setSize, setSize * 3 / 2);
        return set_.emplace(text, std::move(mask)).first->second;
    }

    TextSetter setter_;
    std::map<std::string, Mask> set_;
    std::map<std::string, SetWord> words_;
};

SignWordSetter& signWordSetter() {
    static SignWordSetter setter;
    return setter;
}

// Spread over its neighbours as the board's texture is where it is drawn small (a Gaussian of
// half a pixel).
void smear(std::vector<float>& picture, int width, int height) {
    static const float weights[] = {0.1065f, 0.787f, 0.1065f};
    std::vector<float> across(picture.size(), 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int i = -1; i <= 1; ++i)
                if (x + i >= 0 && x + i < width)
                    across[size_t(y) * size_t(width) + size_t(x)] +=
                        weights[i + 1] * picture[size_t(y) * size_t(width) + size_t(x + i)];
    std::fill(picture.begin(), picture.end(), 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int i = -1; i <= 1; ++i)
                if (y + i >= 0 && y + i < height)
                    picture[size_t(y) * size_t(width) + size_t(x)] +=
                        weights[i + 1] * across[size_t(y + i) * size_t(width) + size_t(x)];
}

// The correlation of two pictures of ink of one size, -1 to 1.
double correlation(const std::vector<float>& a, const std::vector<float>& b) {
    const double n = double(a.size());
    double meanA = 0, meanB = 0;
    for (size_t i = 0; i < a.size(); ++i) meanA += a[i], meanB += b[i];
    meanA /= n, meanB /= n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double da = a[i] - meanA, db = b[i] - meanB;
        ab += da * db, aa += da * da, bb += db * db;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : -1;
}

// The set word laid over a word read off the screen in one way: where the line's frame goes
// (its top and bottom, in pixels from the read line's), how wide (times the width the board's
// shape on the screen gives) and how far across (pixels from the read word's middle).
struct Lay {
    int top = 0, bottom = 0, width = 0, shift = 0;  // in steps
};

constexpr double endStep = 0.5, widthStep = 0.05, shiftStep = 0.5;
constexpr int mostEndSteps = 2, mostWidthSteps = 2, mostShiftSteps = 2;

class WordOverRead {
public:
    WordOverRead(const SetWord& set, const InkPicture& read, double across) : set_(set), read_(read), across_(across) {}

    double likeness(const Lay& lay) {
        const double top = lay.top * endStep, bottom = lay.bottom * endStep;
        const int height = read_.height + 2 * margin;
        // The word's rows averaged down to the screen's, the line's frame over the read line's
        // rows.
        const double rowsPerPixel = double(set_.frameRows) / (read_.height + bottom - top);
        if (lay.top != rowsTop_ || lay.bottom != rowsBottom_) {
            rows_.assign(size_t(height) * size_t(set_.cells), 0.0f);
            for (int y = 0; y < height; ++y) {
                const double from = set_.frameTop + (y - margin - top) * rowsPerPixel;
                for (int c = 0; c < set_.cells; ++c)
                    rows_[size_t(y) * size_t(set_.cells) + size_t(c)] =
                        sumOver(set_.rows, from, from + rowsPerPixel, [&](int r) { return set_.at(r, c); }) /
                        float(rowsPerPixel);
            }
            rowsTop_ = lay.top, rowsBottom_ = lay.bottom;
        }
        // Across, as many of the set word's columns to a pixel as the board's letters are drawn
        // narrower or wider than high.
        const double cellsPerPixel = rowsPerPixel / columnsPerCell / (across_ * (1 + lay.width * widthStep));
        const double setWidth = set_.cells / cellsPerPixel;
        const int boxWidth = std::max(read_.width, int(std::ceil(setWidth))) + 2 * margin;
        const int readLeft = (boxWidth - read_.width) / 2;
        readInk_.assign(size_t(boxWidth) * size_t(height), 0.0f);
        for (int y = 0; y < read_.height; ++y)
            for (int x = 0; x < read_.width; ++x)
                readInk_[size_t(y + margin) * size_t(boxWidth) + size_t(readLeft + x)] = read_.at(x, y);
        const double setLeft = readLeft + read_.width / 2.0 - setWidth / 2 + lay.shift * shiftStep;
        setInk_.assign(readInk_.size(), 0.0f);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < boxWidth; ++x)
                setInk_[size_t(y) * size_t(boxWidth) + size_t(x)] =
                    sumOver(set_.cells, (x - setLeft) * cellsPerPixel, (x + 1 - setLeft) * cellsPerPixel,
                            [&](int c) { return rows_[size_t(y) * size_t(set_.cells) + size_t(c)]; }) /
                    float(cellsPerPixel);
        smear(setInk_, boxWidth, height);
        return correlation(readInk_, setInk_);
    }

private:
    // The two are held together over the read word's rectangle and a margin round it, where a
    // longer or taller word's ink shows against the board's bare ground.
    static constexpr int margin = 2;
    const SetWord& set_;
    const InkPicture& read_;
    double across_;
    std::vector<float> rows_, readInk_, setInk_;
    int rowsTop_ = 1 << 20, rowsBottom_ = 1 << 20;
};

}  // namespace

std::vector<std::string> signToolWords() {
    std::set<std::string> words;
    for (const TutorialSign& sign : tutorialSigns())
        for (const auto* lines : {&sign.keys, &sign.action})
            for (const std::string& line : *lines) {
                std::istringstream in(line);
                for (std::string word; in >> word;) words.insert(word);
            }
    return {words.begin(), words.end()};
}

double likenessToSetWord(const InkPicture& read, const std::string& word, const std::string& line, double across) {
    const SetWord& set = signWordSetter().word(word, line);
    if (set.rows == 0 || read.width <= 0 || read.height <= 0) return -1;
    // The read word's ink edges fall inside pixels and its line's thin strokes (a descender's
    // tail) may fade out of it, so its rectangle is a pixel or so off the set word's: the
    // word's best lay near the one the read rectangle gives, found a step at a time.
    WordOverRead over(set, read, across);
    Lay lay;
    double best = over.likeness(lay);
    for (bool better = true; better;) {
        better = false;
        Lay bestNear = lay;
        for (int Lay::*part : {&Lay::top, &Lay::bottom, &Lay::width, &Lay::shift})
            for (int step : {-1, 1}) {
                Lay near = lay;
                near.*part += step;
                const int most =
                    part == &Lay::width ? mostWidthSteps : part == &Lay::shift ? mostShiftSteps : mostEndSteps;
                if (std::abs(near.*part) > most) continue;
                const double likeness = over.likeness(near);
                if (likeness > best) best = likeness, bestNear = near, better = true;
            }
        lay = bestNear;
    }
    return best;
}

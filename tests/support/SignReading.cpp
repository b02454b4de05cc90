#include "support/SignReading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "core/entity/EntityManager.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/ModelPlacement.h"
#include "platform/math/VectorTransforms.h"

namespace {

// How like its own word, as the sign tool sets it, a word read off the screen must be, and by how
// much more than like any other word: the boards' words read at 640 x 480, their letters 7 to 15
// pixels high, are 0.9 or more like their own and 0.05 or more less like any other.
constexpr double leastLikeness = 0.75, clearMargin = 0.03;

std::string twoPlaces(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

PixelArea boardInsideFrame(Entity* sign, const Matrix& viewProjection, int width, int height, float& boardHeight) {
    boardHeight = 0;
    auto* model = sign ? EntityManager::getInstance().getComponent<ModelComponent>(sign) : nullptr;
    ModelPlacement placement;
    if (!model || !model->getMesh() || !placeModel(sign, *model, placement)) return {0, 0, 0, 0};
    // The board's corners: the mesh's bounds, flat in its plane, through the sign's placement.
    const CMesh& mesh = *model->getMesh();
    const Vector3 &c = mesh.boundsCentre, &h = mesh.boundsHalfExtents;
    float left = float(width), right = 0, top = float(height), bottom = 0;
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f}) {
            Vector3 corner(c.x + x * h.x, c.y + y * h.y, c.z), inWorld, screen;
            vec3TransformCoord(&inWorld, &corner, &placement.world);
            vec3TransformCoord(&screen, &inWorld, &viewProjection);
            const float sx = (screen.x + 1) * 0.5f * float(width), sy = (1 - screen.y) * 0.5f * float(height);
            left = std::min(left, sx), right = std::max(right, sx), top = std::min(top, sy), bottom = std::max(bottom, sy);
        }
    boardHeight = bottom - top;
    const float inset = 0.1f * boardHeight;
    return {int(left + inset), int(top + inset), int(right - inset), int(bottom - inset)};
}

ReadSign readSign(const std::vector<uint32_t>& pixels, int width, const PixelArea& area) {
    ReadSign sign;
    if (area.right <= area.left || area.bottom <= area.top) return sign;
    // The board is twice as wide as high; the area leaves out a tenth of its height all round.
    const double boardHigh = (area.bottom - area.top) / 0.8, boardWide = (area.right - area.left) + 0.2 * boardHigh;
    sign.across = boardWide / (2 * boardHigh);
    std::vector<int> levels;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) levels.push_back(luminance(pixels[size_t(y) * size_t(width) + size_t(x)]));
    std::sort(levels.begin(), levels.end());
    const int ground = levels[levels.size() * 9 / 10], darkest = levels[levels.size() / 50];
    const int threshold = (ground + darkest) / 2;
    auto darkness = [&](int x, int y) {
        const int level = luminance(pixels[size_t(y) * size_t(width) + size_t(x)]);
        return std::clamp(float(ground - level) / float(std::max(1, ground - darkest)), 0.0f, 1.0f);
    };
    auto inkColour = [threshold](uint32_t colour) { return luminance(colour) < threshold; };
    auto ink = [&](int x, int y) { return inkColour(pixels[size_t(y) * size_t(width) + size_t(x)]); };

    // Lines: runs of rows with ink, parted by rows without.
    std::vector<bool> rowInk;
    for (int y = area.top; y < area.bottom; ++y) {
        bool any = false;
        for (int x = area.left; x < area.right && !any; ++x) any = ink(x, y);
        rowInk.push_back(any);
    }
    for (int y = 0; y < int(rowInk.size());) {
        if (!rowInk[size_t(y)]) {
            ++y;
            continue;
        }
        ReadLine line{area.top + y, area.top + y, {}, 0, {}};
        while (y < int(rowInk.size()) && rowInk[size_t(y)]) line.bottom = area.top + y++;
        for (const InkShape& letter : inkShapes(pixels, width, {area.left, line.top, area.right, line.bottom + 1}, inkColour))
            line.tallestLetter = std::max(line.tallestLetter, letter.height());
        sign.lines.push_back(line);
    }
    // A thin run of ink along the area's top or bottom edge is the board's frame, which the area
    // cuts into where the board on the screen is a pixel off its estimate: no line of text.
    int tallest = 0;
    for (const ReadLine& line : sign.lines) tallest = std::max(tallest, line.bottom - line.top + 1);
    sign.lines.erase(std::remove_if(sign.lines.begin(), sign.lines.end(),
                                    [&](const ReadLine& line) {
                                        const bool atAnEdge = line.top == area.top || line.bottom == area.bottom - 1;
                                        return atAnEdge && (line.bottom - line.top + 1) * 3 < tallest;
                                    }),
                     sign.lines.end());
    // Words: runs of columns with ink in the line, parted by a gap of a third of the line's
    // letters' height or more (a space; the gaps between letters are narrower).
    for (ReadLine& line : sign.lines) {
        const int gap = std::max(2, line.tallestLetter / 3);
        int start = -1, last = -1;
        for (int x = area.left; x < area.right; ++x) {
            bool any = false;
            for (int y = line.top; y <= line.bottom && !any; ++y) any = ink(x, y);
            if (!any) continue;
            if (start >= 0 && x - last > gap) {
                line.words.push_back({start, last});
                start = -1;
            }
            if (start < 0) start = x;
            last = x;
        }
        if (start >= 0) line.words.push_back({start, last});
        for (const auto& [left, right] : line.words) {
            InkPicture picture{right - left + 1, line.bottom - line.top + 1, {}};
            for (int y = line.top; y <= line.bottom; ++y)
                for (int x = left; x <= right; ++x) picture.ink.push_back(darkness(x, y));
            line.wordInk.push_back(std::move(picture));
        }
    }
    for (int gy = 0; gy < 24; ++gy)
        for (int gx = 0; gx < 48; ++gx) {
            const int x = area.left + (area.right - area.left) * (2 * gx + 1) / 96;
            const int y = area.top + (area.bottom - area.top) * (2 * gy + 1) / 48;
            sign.ink.push_back(ink(x, y) ? 1 : 0);
        }
    return sign;
}

testing::AssertionResult signSays(const ReadSign& sign, const std::vector<std::string>& lines, int smallestLetter) {
    if (sign.lines.size() != lines.size())
        return testing::AssertionFailure() << sign.lines.size() << " lines of words read, not " << lines.size();
    // The words a read word may be: those of the sign tool's boards, and any of these lines.
    std::vector<std::string> vocabulary = signToolWords();
    for (const std::string& line : lines)
        for (const std::string& word : wordsOf(line))
            if (std::find(vocabulary.begin(), vocabulary.end(), word) == vocabulary.end()) vocabulary.push_back(word);
    for (size_t i = 0; i < lines.size(); ++i) {
        const ReadLine& line = sign.lines[i];
        const std::vector<std::string> words = wordsOf(lines[i]);
        if (line.words.size() != words.size())
            return testing::AssertionFailure() << "\"" << lines[i] << "\": " << line.words.size() << " words read";
        // Each word takes about its letters' share of the line: the words' shapes.
        int letters = 0, inked = 0;
        for (const std::string& word : words) letters += int(word.size());
        for (const auto& [left, right] : line.words) inked += right - left + 1;
        for (size_t k = 0; k < words.size(); ++k) {
            const double share = double(line.words[k].second - line.words[k].first + 1) / inked;
            if (std::fabs(share - double(words[k].size()) / letters) > 0.15)
                return testing::AssertionFailure() << "\"" << lines[i] << "\": \"" << words[k] << "\" takes " << share
                                                   << " of the line";
        }
        // Each word is the word of the line: its ink, held against the words as the sign tool
        // sets them, is like that word's, and clearly more like it than like any other word of
        // the tool's boards.
        for (size_t k = 0; k < words.size(); ++k) {
            if (k >= line.wordInk.size())
                return testing::AssertionFailure() << "\"" << lines[i] << "\": no ink read for \"" << words[k] << "\"";
            const InkPicture& read = line.wordInk[k];
            const double own = likenessToSetWord(read, words[k], lines[i], sign.across);
            double nearest = -1;
            std::string nearestWord;
            for (const std::string& word : vocabulary) {
                if (word == words[k]) continue;
                const double likeness = likenessToSetWord(read, word, lines[i], sign.across);
                if (likeness > nearest) nearest = likeness, nearestWord = word;
            }
            if (own < leastLikeness || own - nearest < clearMargin)
                return testing::AssertionFailure()
                       << "\"" << lines[i] << "\": the word read for \"" << words[k] << "\" is " << twoPlaces(own)
                       << " like it and " << twoPlaces(nearest) << " like \"" << nearestWord << "\" (at least "
                       << twoPlaces(leastLikeness) << " like it and by " << twoPlaces(clearMargin)
                       << " more than like any other)";
        }
        if (line.tallestLetter < smallestLetter)
            return testing::AssertionFailure() << "\"" << lines[i] << "\": letters " << line.tallestLetter
                                               << " pixels high, too small to read";
    }
    return testing::AssertionSuccess();
}

int inkDifference(const ReadSign& a, const ReadSign& b) {
    int differing = 0;
    for (size_t k = 0; k < a.ink.size() && k < b.ink.size(); ++k) differing += a.ink[k] != b.ink[k];
    return differing;
}

/*
 * Turns attribute texts into floats and ints without stopping at bad data. Both readers look the
 * text up with find(), let absent() deal with one that is missing or empty, then parse it and
 * append what is wrong to problems_. problems() joins that list, so it tells only of the reads
 * made before it is called.
 */
#include "core/scene/LevelAttributeNumbers.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Nothing but blanks after the number.
bool endsAt(const char* end) {
    while (*end && isBlank(*end)) ++end;
    return *end == '\0';
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// The pointer leads into the caller's map, which must outlive this object because attributes_ is
// only a reference to it.
const std::string* LevelAttributeNumbers::find(const char* name) const {
    auto found = attributes_.find(name);
    return found == attributes_.end() ? nullptr : &found->second;
}

bool LevelAttributeNumbers::absent(const char* name, const std::string* given, bool required) {
    if (given && !given->empty()) return false;
    if (required) problems_.push_back({quoted(name) + (given ? " is empty" : " is missing") + ": read as 0", false});
    return true;
}

float LevelAttributeNumbers::number(const char* name, bool required) {
    const std::string* given = find(name);
    if (absent(name, given, required)) return 0.0f;
    char* end = nullptr;
    const float value = std::strtof(given->c_str(), &end);
    // strtof turns "1e39" into an infinity and "nan" into a NaN, so one test catches both. The
    // message does not say how the value reads: problems() adds that, depending on its argument.
    if (!std::isfinite(value)) {
        notFinite_ = true;
        problems_.push_back({quoted(name) + " is " + quoted(*given) + ", not a finite number", true});
        return 0.0f;
    }
    // When nothing could be read, as in "north", end stays at the start of the text. "2.5 " passes
    // because endsAt() skips blanks, while "2.5m" stops at the m and is reported.
    if (end == given->c_str() || !endsAt(end))
        problems_.push_back({quoted(name) + " is " + quoted(*given) + ", not a number: read as " + text(value), false});
    return value;
}

int LevelAttributeNumbers::whole(const char* name, bool required) {
    const std::string* given = find(name);
    if (absent(name, given, required)) return 0;
    // strtol sets errno on overflow but never clears it, so an ERANGE left by an earlier call
    // would reject a good number. The INT_MIN and INT_MAX tests matter where long is wider than
    // int.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(given->c_str(), &end, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        problems_.push_back({quoted(name) + " is " + quoted(*given) + ", beyond a whole number's range: read as 0", false});
        return 0;
    }
    if (end == given->c_str() || !endsAt(end))
        problems_.push_back(
            {quoted(name) + " is " + quoted(*given) + ", not a whole number: read as " + std::to_string(value), false});
    return int(value);
}

std::string LevelAttributeNumbers::text(float value) {
    char written[32];
    std::snprintf(written, sizeof written, "%g", value);
    return written;
}

void LevelAttributeNumbers::addProblem(const std::string& problem) { problems_.push_back({problem, false}); }

std::string LevelAttributeNumbers::problems(bool nonFiniteReadsAsZero) const {
    std::string joined;
    for (const Problem& problem : problems_) {
        if (!joined.empty()) joined += "; ";
        joined += problem.text;
        if (problem.notFinite && nonFiniteReadsAsZero) joined += ": read as 0";
    }
    return joined;
}

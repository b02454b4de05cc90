#pragma once
// The numbers in the attributes of one level element, read as C's strtof and atoi read them: a
// missing or empty attribute is 0, and a text that is not wholly a number gives what is read from
// its start ("2.5m" is 2.5, "north" is 0). What is wrong with the values is gathered, so that the
// element is reported once, in one line, whatever number of its values are bad:
//   "pos_x" is "nan", not a finite number: read as 0; "pos_z" is "north", not a number: read as 0
// A value that is not finite (nan, inf, or beyond a float, such as 1e39) reads as 0, unless the
// element leaves itself out for it (see anyNotFinite).
#include <map>
#include <string>
#include <vector>

class LevelAttributeNumbers {
public:
    explicit LevelAttributeNumbers(const std::map<std::string, std::string>& attributes) : attributes_(attributes) {}

    // A value that is missing or empty reads as 0; for a required one that is a fault too.
    float number(const char* name, bool required = false);
    // A whole number within the range of an int; any other text reads as 0 (or what is read
    // from its start, when that is a whole number within range). A required one that is absent
    // is a fault too.
    int whole(const char* name, bool required = false);
    // Adds a fault of the element's own, such as a value out of its range.
    void addProblem(const std::string& problem);

    bool anyProblem() const { return !problems_.empty(); }
    bool anyNotFinite() const { return notFinite_; }
    // The faults met so far, joined by "; ". A value that is not finite is said to read as 0
    // only when nonFiniteReadsAsZero.
    std::string problems(bool nonFiniteReadsAsZero = true) const;

    // A number as a message writes it: "0", "2.5", "-1e+30".
    static std::string text(float value);

private:
    struct Problem {
        std::string text;
        bool notFinite;
    };

    const std::string* find(const char* name) const;
    // True when the value is missing or empty, which is a fault of a required one.
    bool absent(const char* name, const std::string* given, bool required);

    const std::map<std::string, std::string>& attributes_;
    std::vector<Problem> problems_;
    bool notFinite_ = false;
};

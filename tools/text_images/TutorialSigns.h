#pragma once
// The tutorial signs of the story's lessons: for every sign number, a board for the keyboard
// ("tutorial\t001_k") and one for a gamepad ("tutorial\t001_c"), each naming in words the keys
// or buttons of its lesson above what they do, and where a power has a condition or a price,
// that too.
#include <string>
#include <vector>

#include "text_images/Canvas.h"

struct TutorialSign {
    std::string texture;             // the name the levels' materials give, e.g. "tutorial\t001_k"
    std::vector<std::string> keys;   // one or two lines
    std::vector<std::string> action; // what the keys do, one or two lines
};

// The face the boards' words are set in, and the extra room after each space (in ems) that keeps
// the words apart when a sign is seen small.
constexpr const char* tutorialSignFont = "LiberationSansNarrow-Bold.ttf";
constexpr float tutorialSignWordSpacing = 0.3f;

// Cemetery 1 to 7 and village 13, in that order, the keyboard's board before the gamepad's.
const std::vector<TutorialSign>& tutorialSigns();

// A pale board in a dark frame, the key lines in large dark letters and the action under them,
// each line as large as the board allows. Two units wide for one high, as every sign's board is.
Canvas paintTutorialSign(const TutorialSign& sign);

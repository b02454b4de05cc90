// The message box: the caption as its title, the text in lines no wider than the box allows,
// answered by Enter.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/window/Window.h"
#include "support/GameProcess.h"

namespace window = platform::window;

namespace {

TEST(MessageBox, ShowsTheTextInLinesAndEnterAnswersIt) {
    std::string text = "The first line.\n";
    for (int i = 0; i < 60; ++i) text += "word ";
    GameProcess box(
        [text] { return window::messageBox(nullptr, text, "A box of the test", window::MbOk) == window::IdOk ? 0 : 1; },
        GameOptions{{"DUSKWEND_MESSAGE_BOX"}, {}, {}});
    const std::string id = box.waitForWindow("A box of the test", 20);
    ASSERT_FALSE(id.empty());
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(box.windowSize(id).c_str(), "%dx%d", &width, &height), 2);
    EXPECT_LE(width, 600) << "the long line wraps";
    // The first line, then the 300 characters of words on at least two more lines, then "OK".
    EXPECT_GE(height, 16 * 3 + 18 * 3 + 24);
    box.pressKeys(id, "Return");
    EXPECT_EQ(box.waitForExit(5), 0);
}

}  // namespace

// The tests' watch on a game's standard error: waitForErrors says the text came only when it did,
// whether the game is still running, has ended without it, or the wait runs out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "support/GameProcess.h"

namespace {

const std::string awaited = "[Duskwend] The awaited message.";

// A pipe through which the test lets a child that waits on it go on, one byte a step.
class Steps {
public:
    Steps() {
        if (pipe(ends) != 0) ends[0] = ends[1] = -1;
    }
    ~Steps() {
        for (int end : ends)
            if (end >= 0) close(end);
    }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;

    bool made() const { return ends[0] >= 0; }
    // In the child: only the test lets it go on; a test that is gone lets it end.
    void takeOnlyInChild() {
        close(ends[1]);
        ends[1] = -1;
    }
    // In the child: waits for the test's next step; false once the test is gone.
    bool awaitNext() const {
        char step = 0;
        return read(ends[0], &step, 1) == 1;
    }
    bool next() const { return write(ends[1], "s", 1) == 1; }

private:
    int ends[2] = {-1, -1};
};

bool writeErrors(const std::string& text) {
    return write(STDERR_FILENO, text.data(), text.size()) == ssize_t(text.size());
}

const GameOptions collectingErrors{{}, true, {}};

TEST(GameProcessErrors, TheTextIsSeenWhenItComesAndNotWhenTheGameEndsWithoutIt) {
    // The text in two pieces, the game running on after it.
    {
        Steps steps;
        ASSERT_TRUE(steps.made());
        const size_t split = awaited.size() / 2;
        GameProcess game(
            [&] {
                steps.takeOnlyInChild();
                const bool wrote = writeErrors("Loading.\n" + awaited.substr(0, split)) && steps.awaitNext() &&
                                   writeErrors(awaited.substr(split) + "\n");
                return wrote && steps.awaitNext() ? 0 : 1;
            },
            collectingErrors);
        EXPECT_TRUE(game.waitForErrors(awaited.substr(0, split), 60));
        EXPECT_TRUE(steps.next());
        EXPECT_TRUE(game.waitForErrors(awaited, 60));
        EXPECT_TRUE(game.running()) << "the text is seen as it comes, not once the game has ended";
        EXPECT_TRUE(steps.next());
        EXPECT_EQ(game.waitForExit(60), 0);
    }
    // Other text, and then the game ends.
    {
        GameProcess game([] { return writeErrors("[Duskwend] Something else.\n") ? 0 : 1; }, collectingErrors);
        EXPECT_FALSE(game.waitForErrors(awaited, 60));
        EXPECT_EQ(game.waitForExit(60), 0);
        EXPECT_EQ(game.errors(), "[Duskwend] Something else.\n");
    }
}

TEST(GameProcessErrors, TheWaitRunsOutWhileTheGameRunsWithoutTheText) {
    // The game writes other text and then waits for the test, which lets it go on only once the
    // wait has given up: the text never comes while the wait lasts.
    Steps steps;
    ASSERT_TRUE(steps.made());
    GameProcess game(
        [&] {
            steps.takeOnlyInChild();
            const bool wrote = writeErrors("[Duskwend] Something else.\n") && steps.awaitNext() && writeErrors(awaited);
            return wrote ? 0 : 1;
        },
        collectingErrors);
    ASSERT_TRUE(game.waitForErrors("Something else.\n", 60));
    EXPECT_FALSE(game.waitForErrors(awaited, 1));
    EXPECT_TRUE(game.running());
    EXPECT_TRUE(steps.next());
    EXPECT_EQ(game.waitForExit(60), 0);
    EXPECT_EQ(game.errors(), "[Duskwend] Something else.\n" + awaited);
}

}  // namespace

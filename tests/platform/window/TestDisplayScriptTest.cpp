// The private display the test runs start (scripts/test-display.sh), started here on its own for
// each case: it stays up as it was while clients come and go, and its server's output is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/GameProcess.h"
#include "support/TemporaryFolder.h"

namespace {

// What a bash script prints, run after sourcing the test display with its log in `logFolder`.
std::string underTestDisplay(const std::filesystem::path& logFolder, const std::string& script) {
    return commandOutput("DUSKWEND_TEST_LOG_DIR='" + logFolder.string() + "' bash -c 'source \"" DUSKWEND_SOURCE_DIR
                         "/scripts/test-display.sh\"; " + script + "' 2>&1");
}

// A client that leaves may be the last: the server must not reset then, as a reset drops the
// connections that arrive meanwhile (a test starting its window at that moment finds no
// display). What the first client left on the root window shows whether the server reset.
TEST(TestDisplay, StaysAsItWasWhenItsLastClientLeaves) {
    TemporaryFolder folder;
    const std::string output = underTestDisplay(
        folder.path(), "xprop -root -f DUSKWEND_KEPT 8s -set DUSKWEND_KEPT kept && xprop -root DUSKWEND_KEPT");
    EXPECT_NE(output.find("DUSKWEND_KEPT(STRING) = \"kept\""), std::string::npos) << output;
}

TEST(TestDisplay, KeepsItsServerLogAndShowsItWhenTheRunFails) {
    TemporaryFolder folder;
    const std::string passing = underTestDisplay(folder.path(), "echo \"log: $DUSKWEND_TEST_DISPLAY_LOG\"");
    const size_t at = passing.find("log: ");
    ASSERT_NE(at, std::string::npos) << passing;
    const std::filesystem::path log = passing.substr(at + 5);
    EXPECT_EQ(log.parent_path(), folder.path()) << passing;
    EXPECT_TRUE(std::filesystem::exists(log)) << passing;
    EXPECT_EQ(passing.find("after a failed run"), std::string::npos) << "a run that passed is quiet: " << passing;

    const std::string failing = underTestDisplay(folder.path(), "exit 3");
    EXPECT_NE(failing.find("after a failed run; its log: " + folder.path().string() + "/xvfb-display-"),
              std::string::npos)
        << failing;
}

}  // namespace

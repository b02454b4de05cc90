// The test program refuses to run several tests in one process unless asked, and says how.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "support/GameProcess.h"

namespace {

// readlink adds no terminating zero, so the string is built from the length it returns, and a
// failed call gives an empty string that callers must check for.
std::string thisProgram() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

TEST(OneTestPerProcess, SeveralTestsAreRefusedWithHowToRunThem) {
    const std::string program = thisProgram();
    ASSERT_FALSE(program.empty());
    // The variable is removed because this run may itself have it set, and the inner run would
    // then accept several tests. The echo puts the exit status into the text, where the checks can
    // find it, and 2>&1 brings in what goes to stderr.
    const std::string output = commandOutput("env -u DUSKWEND_TESTS_SHARE_PROCESS '" + program +
                                             "' --gtest_filter='Clock.*' 2>&1; echo \"status=$?\"");
    EXPECT_NE(output.find("2 tests selected"), std::string::npos) << output;
    EXPECT_NE(output.find("ctest"), std::string::npos) << output;
    EXPECT_NE(output.find("--gtest_filter=Suite.Name"), std::string::npos) << output;
    EXPECT_EQ(output.find("[ RUN      ]"), std::string::npos) << "no test may run: " << output;
    EXPECT_NE(output.find("status=2"), std::string::npos) << output;
}

TEST(OneTestPerProcess, OneTestOrAnExplicitRequestRuns) {
    const std::string program = thisProgram();
    // The variable is removed here as well, so it is the single selected test that lets this run
    // through.
    const std::string one = commandOutput("env -u DUSKWEND_TESTS_SHARE_PROCESS '" + program +
                                          "' --gtest_filter='Clock.RandStaysInFifteenBitsAndRepeatsForASeed' 2>&1;"
                                          " echo \"status=$?\"");
    EXPECT_NE(one.find("[  PASSED  ] 1 test"), std::string::npos) << one;
    EXPECT_NE(one.find("status=0"), std::string::npos) << one;
    // The same filter as in the refused run, so only the variable makes the difference.
    const std::string shared = commandOutput("DUSKWEND_TESTS_SHARE_PROCESS=1 '" + program +
                                             "' --gtest_filter='Clock.*' 2>&1; echo \"status=$?\"");
    EXPECT_NE(shared.find("[  PASSED  ] 2 tests"), std::string::npos) << shared;
    EXPECT_NE(shared.find("status=0"), std::string::npos) << shared;
}

}  // namespace

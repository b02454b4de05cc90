// The test programs' main. Each test runs in a process of its own (CTest starts one per test):
// the tests use the game's singletons, its windows and its sound output as the game does, and
// leave them as the test made them. A run that would take in more than one test is refused with
// a message that says how to run them, unless it is asked for explicitly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/GameProcess.h"

namespace {

constexpr const char* shareProcessVariable = "DUSKWEND_TESTS_SHARE_PROCESS";

class OneTestPerProcess : public ::testing::EmptyTestEventListener {
public:
    explicit OneTestPerProcess(const char* program) : program_(program) {}

    void OnTestIterationStart(const ::testing::UnitTest& unitTest, int) override {
        if (unitTest.test_to_run_count() <= 1) return;
        std::fprintf(stderr,
                     "%s: %d tests selected, but these tests run one per process: each test uses the\n"
                     "game's singletons (managers, windows, sound output) and leaves them as it made them.\n"
                     "Run them all through CTest:    cd build && ctest\n"
                     "or one test by hand:           %s --gtest_filter=Suite.Name\n"
                     "or several in one process anyway (later tests may fail): %s=1 %s ...\n",
                     program_, unitTest.test_to_run_count(), program_, shareProcessVariable, program_);
        std::fflush(stderr);
        std::_Exit(2);
    }

private:
    const char* program_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The tests read the game's debugger output on their own standard error, where the game
    // writes it only when asked to.
    setenv(debuggerOutputVariable, "1", 1);
    const char* share = std::getenv(shareProcessVariable);
    if (!share || std::strcmp(share, "1") != 0)
        ::testing::UnitTest::GetInstance()->listeners().Append(new OneTestPerProcess(argv[0]));
    return RUN_ALL_TESTS();
}

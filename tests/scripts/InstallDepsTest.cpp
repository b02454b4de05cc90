// The installer (scripts/install-deps.sh) run against a package manager of the test's own: a
// dpkg-query that says which packages are installed, and an apt-get that answers each call as
// the test tells it (done, another process holds the lock, or a download that failed) and
// records the calls. The machine's own package system is never touched.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/GameProcess.h"
#include "support/TemporaryFolder.h"

namespace {

class InstallDeps : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(folder.path() / "bin");
        folder.write("bin/dpkg-query",
                     "#!/bin/bash\n"
                     "# dpkg-query -W -f=... PACKAGE\n"
                     "echo \"${@: -1}\" >> \"$FAKE_APT/asked\"\n"
                     "if grep -qx \"${@: -1}\" \"$FAKE_APT/missing\"; then echo -n 'unknown ok not-installed';\n"
                     "else echo -n 'install ok installed'; fi\n");
        folder.write("bin/apt-get",
                     "#!/bin/bash\n"
                     "echo \"$*\" >> \"$FAKE_APT/calls\"\n"
                     "n=$(wc -l < \"$FAKE_APT/calls\")\n"
                     "answer=$(sed -n \"${n}p\" \"$FAKE_APT/answers\")\n"
                     "[ -n \"$answer\" ] || answer=$(tail -n 1 \"$FAKE_APT/answers\")\n"
                     "case \"$answer\" in\n"
                     "  lock) echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)' >&2\n"
                     "        echo 'E: Unable to lock directory /var/lib/apt/lists/' >&2; exit 100;;\n"
                     "  fetch) echo 'E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease' >&2; exit 100;;\n"
                     "esac\n");
        chmod((folder.path() / "bin/dpkg-query").c_str(), 0755);
        chmod((folder.path() / "bin/apt-get").c_str(), 0755);
        folder.write("calls", "");
        folder.write("asked", "");
    }

    // The installer's output (both streams) and its exit status, with `missing` not installed
    // and apt-get answering its calls in turn with `answers` (the last one repeats).
    struct Run {
        std::string output;
        int status;
        std::vector<std::string> calls;
    };
    Run install(const std::string& missing, const std::string& answers, const std::string& lockWait = "") {
        folder.write("missing", missing);
        folder.write("answers", answers);
        const std::string dir = folder.path().string();
        std::string output = commandOutput("FAKE_APT='" + dir + "' PATH='" + dir + "/bin':\"$PATH\" " +
                                           (lockWait.empty() ? "" : "DUSKWEND_APT_LOCK_WAIT=" + lockWait + " ") +
                                           "bash '" DUSKWEND_SOURCE_DIR "/scripts/install-deps.sh' 2>&1; echo \"status=$?\"");
        const size_t at = output.rfind("status=");
        Run run{output.substr(0, at), at == std::string::npos ? -1 : std::stoi(output.substr(at + 7)), {}};
        const std::string calls = folder.read("calls");
        for (size_t start = 0, end; (end = calls.find('\n', start)) != std::string::npos; start = end + 1)
            run.calls.push_back(calls.substr(start, end - start));
        return run;
    }

    TemporaryFolder folder;
};

TEST_F(InstallDeps, WithEverythingInstalledAptIsNotCalled) {
    const Run run = install("", "ok\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.calls.empty()) << run.output;
    const std::string asked = folder.read("asked");
    EXPECT_NE(asked.find("\nxdotool\n"), std::string::npos) << "the packages were looked up: " << asked;
}

// Another package manager holds the lock for the first try (as a fresh machine's automatic
// updates do after it boots): the installer says so, waits, tries again and installs what is
// missing, giving apt-get the time left to wait for dpkg's lock itself.
TEST_F(InstallDeps, ALockHeldByAnotherProcessIsWaitedFor) {
    const Run run = install("cmake\nxdotool\n", "lock\nok\n");
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.calls.size(), 3u) << run.output;
    EXPECT_NE(run.calls[0].find("update -qq"), std::string::npos) << run.calls[0];
    EXPECT_NE(run.calls[1].find("update -qq"), std::string::npos) << run.calls[1];
    EXPECT_EQ(run.calls[2].rfind("-o DPkg::Lock::Timeout=", 0), 0u) << run.calls[2];
    EXPECT_NE(run.calls[2].find(" install -y -qq --no-install-recommends cmake xdotool"), std::string::npos)
        << run.calls[2];
    EXPECT_NE(run.output.find("It is held by process 4242"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("another process holds the package manager's lock"), std::string::npos) << run.output;
}

// A lock still held when the wait is over, and a failure that is no lock: the installer fails
// with apt-get's status, after one try for the failure and after saying why for the lock.
TEST_F(InstallDeps, ALockHeldTooLongOrAnotherFailureEndsTheInstallWithAnError) {
    const struct {
        const char* answers;
        const char* told;
    } cases[] = {
        {"lock\n", "still holds the package manager's lock after 0 s"},
        {"fetch\n", "E: Failed to fetch"},
    };
    for (const auto& c : cases) {
        folder.write("calls", "");
        const Run run = install("xdotool\n", c.answers, "0");
        EXPECT_EQ(run.status, 100) << run.output;
        ASSERT_EQ(run.calls.size(), 1u) << run.output;
        EXPECT_NE(run.calls[0].find("update -qq"), std::string::npos) << run.calls[0];
        EXPECT_NE(run.output.find(c.told), std::string::npos) << run.output;
    }
}

}  // namespace

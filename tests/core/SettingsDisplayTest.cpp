/*
 * Checks how the launcher's choices travel between its lists, the fields of the global application
 * and settings.cfg, a file of twelve numbers, one to a line. Saving takes the choices from the
 * lists into the fields and the file; loading takes the file into the fields and selects the
 * matching items. The tests write a file or choose items, run one or both of these, and compare
 * all three places. The later tests make saving hard, with a target that cannot be replaced, a
 * file size limit or leftover passing files, and look at what remains in the folder.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/LauncherChoices.h"
#include "core/WholeFileWriter.h"
#include "platform/window/Window.h"
#include "support/TemporaryFolder.h"

namespace window = platform::window;

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override { application.createLauncherWindow(); ASSERT_NE(application.launcherWindow, nullptr); }
    void TearDown() override { window::destroyWindow(application.launcherWindow); }

    // A list without a selection has index -1 and is expected to read as empty text, which is how
    // the tests below recognise a size that is no item.
    std::string shown(int row) {
        return window::comboGetItemText(application.lists[row], window::comboGetCurSel(application.lists[row]));
    }
    // Every value ends with a newline, the last one too, because the tests compare the file's
    // whole text: lines({1280, -720}) is "1280\n-720\n".
    static std::string lines(std::initializer_list<int> values) {
        std::string text;
        for (int v : values) text += std::to_string(v) + "\n";
        return text;
    }
    // As a member it exists before SetUp makes the launcher and outlives TearDown, so each test
    // starts in a folder without a settings.cfg. It is also where the relative name "settings.cfg"
    // leads.
    TemporaryFolder folder;
};

TEST_F(Settings, WithoutAFileTheListsShowTheDefaultsAndStartWritesThem) {
    EXPECT_EQ(shown(RowResolution), "800 x 600");
    // Anisotropy 0 has no item of its own, so nothing is selected, and saving must still write 0
    // for it, the sixth number below.
    EXPECT_EQ(window::comboGetCurSel(application.lists[RowAnisotropy]), -1);
    EXPECT_EQ(shown(RowDisplayMode), "Windowed Borderless");
    EXPECT_EQ(shown(RowSubtitles), "Disabled");
    EXPECT_EQ(shown(RowInvertX), "No");
    EXPECT_EQ(shown(RowInvertY), "No");
    EXPECT_EQ(shown(RowLevel), "1");
    EXPECT_EQ(shown(RowDebug), "Off");
    application.saveSettings();
    EXPECT_EQ(folder.read("settings.cfg"), lines({800, 600, 21, 75, 64, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Settings, EveryChoiceRoundTrips) {
    // Choose the last item of every list, write, then read back into fresh defaults.
    for (int row = 0; row < launcherRowCount; ++row)
        window::comboSetCurSel(application.lists[row], launcherRows[row].itemCount - 1);
    application.saveSettings();
    // The order in the file is width, height, the two formats, device flags, anisotropy, full
    // screen, subtitles, invert X, invert Y, level and debug. Level is counted from 0, so the 2
    // here is the third item.
    EXPECT_EQ(folder.read("settings.cfg"), lines({8192, 4608, 21, 75, 64, 16, 1, 2, 1, 1, 2, 1}));

    for (int item = 0; item < 5; ++item) {
        window::comboSetCurSel(application.lists[RowResolution], item);
        window::comboSetCurSel(application.lists[RowAnisotropy], item);
        application.saveSettings();
        // Neither value is one that the lists offer, so the checks after loading pass only if both
        // fields were really read back from the file.
        application.width = 1;
        application.anisotropy = 3;
        application.loadSettings();
        EXPECT_EQ(application.width, launcherResolutions[item].width);
        EXPECT_EQ(window::comboGetCurSel(application.lists[RowResolution]), item);
        EXPECT_EQ(window::comboGetCurSel(application.lists[RowAnisotropy]), item);
    }
    // These rows were left at their last items, so their values have now gone through the file
    // five times beside the changing ones.
    EXPECT_EQ(application.fullscreen, 1);
    EXPECT_EQ(application.subtitles, 2);
    EXPECT_EQ(application.level, 2);
    EXPECT_EQ(application.debug, 1);
}

TEST_F(Settings, ResolutionsAreChosenByHeightAndWhereSharedByWidth) {
    // A size that is not an item shows no item, and "Start" keeps it. Only a size the game cannot
    // open (larger than the screen here; a device limit lies beyond it) shows the default instead,
    // and "Start" writes that, so a bad size cannot outlive one start.
    const int screenWidth = window::desktopWidth(), screenHeight = window::desktopHeight();
    ASSERT_GT(screenWidth, 0);
    struct Case {
        int width, height;
        const char* item;
        int savedWidth, savedHeight;
    };
    // A height that belongs to one item decides alone: 999 x 720 becomes 1280 x 720. Height 768
    // belongs to two items, so the width must match as well: 1366 and 1024 each find theirs, while
    // 1600 finds none and is kept as it is. The cases built from the screen's size lie just inside
    // and just outside the limit. 8192 x 4608 is an item and stays chosen whatever the screen
    // measures.
    const std::vector<Case> cases = {
        {1280, 720, "1280 x 720", 1280, 720},
        {999, 720, "1280 x 720", 1280, 720},
        {1366, 768, "1366 x 768", 1366, 768},
        {1024, 768, "1024 x 768", 1024, 768},
        {1600, 768, "", 1600, 768},
        {1600, 900, "1600 x 900", 1600, 900},
        {1920, 1200, "1920 x 1200", 1920, 1200},
        {640, 481, "", 640, 481},
        {screenWidth, screenHeight - 1, "", screenWidth, screenHeight - 1},
        {screenWidth + 1, 600, "800 x 600", 800, 600},
        {800, screenHeight + 1, "800 x 600", 800, 600},
        {100000, 100000, "800 x 600", 800, 600},
        {8192, 4608, "8192 x 4608", 8192, 4608},
    };
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        // The numbers after the size differ partly from the defaults, so the comparison after
        // saving also shows that a replaced size leaves the rest of the file alone.
        folder.write("settings.cfg", lines({c.width, c.height, 21, 75, 64, 4, 0, 1, 0, 0, 1, 0}));
        application.loadSettings();
        EXPECT_EQ(shown(RowResolution), c.item) << size;
        application.saveSettings();
        EXPECT_EQ(folder.read("settings.cfg"),
                  lines({c.savedWidth, c.savedHeight, 21, 75, 64, 4, 0, 1, 0, 0, 1, 0})) << size;
        EXPECT_EQ(application.width, c.savedWidth) << size;
        EXPECT_EQ(application.height, c.savedHeight) << size;
    }
}

TEST_F(Settings, BadValuesKeepTheirDefaults) {
    // The expected numbers show how far one bad value reaches. With "eight" in sixth place reading
    // ends, so the two 1s after it never arrive and full screen stays 0. A number out of range
    // costs only its own setting: after anisotropy 3 is refused, the 1 behind it still turns full
    // screen on. Width and height stand or fall together: 0 x 720 gives 800 x 600, yet the
    // anisotropy 2 that follows is taken.
    struct Case {
        const char* name;
        std::string file;
        int width, height, flags, anisotropy, fullscreen, subtitles, level, debug;
    } cases[] = {
        {"short file", "1280\n720\n", 1280, 720, 64, 0, 0, 0, 0, 0},
        {"formats ignored", lines({1024, 768, 99, 98, 64, 4, 1, 1, 0, 0, 1, 1}), 1024, 768, 64, 4, 1, 1, 1, 1},
        {"not a number stops reading", "1280\n720\n21\n75\n64\neight\n1\n1\n", 1280, 720, 64, 0, 0, 0, 0, 0},
        {"garbage", "\x01\xff settings", 800, 600, 64, 0, 0, 0, 0, 0},
        {"zero resolution", lines({0, 720, 21, 75, 64, 2}), 800, 600, 64, 2, 0, 0, 0, 0},
        {"negative resolution", lines({1280, -720}), 800, 600, 64, 0, 0, 0, 0, 0},
        {"level out of range", lines({800, 600, 21, 75, 64, 0, 0, 0, 0, 0, 3, 0}), 800, 600, 64, 0, 0, 0, 0, 0},
        {"negative level", lines({800, 600, 21, 75, 64, 0, 0, 0, 0, 0, -1, 0}), 800, 600, 64, 0, 0, 0, 0, 0},
        {"unknown device flags", lines({800, 600, 21, 75, 0x12345, 8}), 800, 600, 64, 8, 0, 0, 0, 0},
        {"known device flags", lines({800, 600, 21, 75, 32}), 800, 600, 32, 0, 0, 0, 0, 0},
        {"odd anisotropy", lines({800, 600, 21, 75, 64, 3, 1}), 800, 600, 64, 0, 1, 0, 0, 0},
        {"huge anisotropy", lines({800, 600, 21, 75, 64, 1024}), 800, 600, 64, 0, 0, 0, 0, 0},
        {"out-of-range switches", lines({800, 600, 21, 75, 64, 0, 2, 3, 5, 5, 1, 7}), 800, 600, 64, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // All cases share one application, so the defaults are set again each time. Otherwise the
        // anisotropy 4 of "formats ignored" could still be there when the next case expects 0.
        Application& a = application;
        a.width = 800, a.height = 600, a.behaviourFlags = 64, a.anisotropy = 0, a.fullscreen = 0;
        a.subtitles = 0, a.invertX = 0, a.invertY = 0, a.level = 0, a.debug = 0;
        folder.write("settings.cfg", c.file);
        a.loadSettings();
        EXPECT_EQ(a.width, c.width) << c.name;
        EXPECT_EQ(a.height, c.height) << c.name;
        EXPECT_EQ(a.behaviourFlags, c.flags) << c.name;
        EXPECT_EQ(a.anisotropy, c.anisotropy) << c.name;
        EXPECT_EQ(a.fullscreen, c.fullscreen) << c.name;
        EXPECT_EQ(a.subtitles, c.subtitles) << c.name;
        EXPECT_EQ(a.level, c.level) << c.name;
        EXPECT_EQ(a.debug, c.debug) << c.name;
        // The formats are the same in every case, even where the file holds 99 and 98 for them.
        EXPECT_EQ(a.backBufferFormat, 21) << c.name;
        EXPECT_EQ(a.depthFormat, 75) << c.name;
    }
}

TEST_F(Settings, AFileThatCannotBeWrittenIsReportedAndTheChoicesStillTaken) {
    namespace fs = std::filesystem;
    const fs::path file = folder.path() / "settings.cfg";
    // The choices are written beside the file and renamed into place: a folder of that name
    // cannot be replaced; a file size limit (as a full disk does) fails only once the values are
    // written out, and leaves the file that was there.
    const std::string earlier = lines({1024, 768, 21, 75, 64, 0, 0, 0, 0, 0, 0, 0});
    rlimit unlimited{};
    // Kept so that undo can put back exactly the limit the process had.
    getrlimit(RLIMIT_FSIZE, &unlimited);
    const struct {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
        const char* reason;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(file); }, [] {}, "(Is a directory)"},
        {"a file size limit",
         [&] {
             // The earlier file has to be written before the limit is lowered, since with a limit
             // of 0 this write would fail too.
             folder.write("settings.cfg", earlier);
             // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it
             // lets the write fail with EFBIG instead, whose text is the "File too large" expected
             // below.
             signal(SIGXFSZ, SIG_IGN);
             rlimit none = unlimited;
             // Only the soft limit goes down. A process without privileges could not raise a
             // lowered hard limit again.
             none.rlim_cur = 0;
             setrlimit(RLIMIT_FSIZE, &none);
         },
         [&] {
             setrlimit(RLIMIT_FSIZE, &unlimited);
             signal(SIGXFSZ, SIG_DFL);
             EXPECT_EQ(folder.read("settings.cfg"), earlier) << "the file that was there stays";
         },
         "(File too large)"},
    };
    for (const auto& c : cases) {
        // The first case leaves a folder under this name, which would keep the second from writing
        // its file there.
        fs::remove_all(file);
        c.make();
        std::vector<std::string> boxes;
        window::setMessageBoxHook([&boxes](const std::string& text, const std::string&) { boxes.push_back(text); });
        window::comboSetCurSel(application.lists[RowResolution], 4);
        window::comboSetCurSel(application.lists[RowSubtitles], 2);
        // The fields are set apart from the lists, so the 1280 x 720 and the 2 checked below can
        // only come from the items chosen above.
        application.width = 800;
        application.subtitles = 0;
        application.saveSettings();
        // Undone before any check: a failed ASSERT leaves the test at once, and the limit would
        // then hold for everything the process writes afterwards.
        c.undo();
        window::setMessageBoxHook(nullptr);
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_NE(boxes[0].find(std::string("could not be saved in settings.cfg ") + c.reason), std::string::npos)
            << c.name << ": " << boxes[0];
        EXPECT_EQ(application.width, 1280) << c.name;
        EXPECT_EQ(application.height, 720) << c.name;
        EXPECT_EQ(application.subtitles, 2) << c.name;
    }

    // Written as it should be, nothing is said.
    fs::remove_all(file);
    std::vector<std::string> boxes;
    window::setMessageBoxHook([&boxes](const std::string& text, const std::string&) { boxes.push_back(text); });
    application.saveSettings();
    window::setMessageBoxHook(nullptr);
    EXPECT_TRUE(boxes.empty());
    // The size and the subtitles are still those chosen in the loop, as a failed save does not
    // reset the lists.
    EXPECT_EQ(folder.read("settings.cfg"), lines({1280, 720, 21, 75, 64, 0, 0, 2, 0, 0, 0, 0}));
    // No passing file of a failed or a good write stays beside it.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings.cfg"});
}

TEST_F(Settings, PassingFilesLeftBehindNeverBlockASaveAndThoseNoLongerWrittenAreRemoved) {
    namespace fs = std::filesystem;
    // Finds names by their beginning only, so lookalikes such as "settings.cfg.partial" are
    // included and callers sort them out with isOther. Sorted, because a directory is listed in no
    // particular order and the results are compared as whole vectors.
    auto passingFiles = [&] {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("settings.cfg.part", 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // Another save, still being written, and its passing file.
    WholeFileWriter unfinished("settings.cfg");
    ASSERT_TRUE(unfinished.isOpen());
    ASSERT_TRUE(unfinished.write("1366\n", 5));
    const std::vector<std::string> written = passingFiles();
    ASSERT_EQ(written.size(), 1u);

    // A start killed while it wrote its choices leaves its passing file; pids repeat, so a later
    // start may be this very pid. Such files beside settings.cfg, named as writers name them (but
    // for the name the unfinished save has taken):
    const std::string pid = std::to_string(getpid());
    // Sixteen names with this pid, numbered 0 to 15, stand in the way of a save that numbers its
    // passing files from the start. The last two have another pid and the form with hexadecimal
    // digits.
    std::vector<std::string> leftovers;
    for (int writer = 0; writer < 16; ++writer) leftovers.push_back("settings.cfg.part" + pid + "-" + std::to_string(writer));
    leftovers.push_back("settings.cfg.part1-0");
    leftovers.push_back("settings.cfg.part-00000000deadbeef");
    for (const std::string& name : leftovers)
        if (name != written[0]) folder.write(name, "1024\n7");
    // Files that only look like them are no passing files of settings.cfg.
    const std::vector<std::string> others = {"settings.cfg.partial", "settings.cfg.part" + pid, "settings.cfg.part-x1",
                                             "other.cfg.part" + pid + "-1"};
    // Their text is compared after the save, so a lookalike that was overwritten is noticed as
    // well as one that was removed.
    for (const std::string& name : others) folder.write(name, "kept");
    auto isOther = [&](const std::string& name) { return std::find(others.begin(), others.end(), name) != others.end(); };

    std::vector<std::string> boxes;
    window::setMessageBoxHook([&boxes](const std::string& text, const std::string&) { boxes.push_back(text); });
    // With this mask a new file asked for with 0666 gets 0640, which a passing file created as
    // 0600 and merely renamed would not have. The mask belongs to the whole process, so it is put
    // back right after the save.
    const mode_t umaskBefore = umask(027);
    window::comboSetCurSel(application.lists[RowResolution], 4);
    application.saveSettings();
    umask(umaskBefore);
    window::setMessageBoxHook(nullptr);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(folder.read("settings.cfg"), lines({1280, 720, 21, 75, 64, 0, 0, 0, 0, 0, 0, 0}));
    struct stat saved {};
    ASSERT_EQ(stat("settings.cfg", &saved), 0);
    EXPECT_EQ(saved.st_mode & 07777, 0640u) << "made as any new file is, under the umask";
    std::vector<std::string> after = passingFiles();
    after.erase(std::remove_if(after.begin(), after.end(), isOther), after.end());
    // The leftovers include names with the pid of this running process, so a living pid alone
    // cannot tell a file still being written from an abandoned one.
    EXPECT_EQ(after, written) << "only the save still written keeps its file";
    for (const std::string& name : others) EXPECT_EQ(folder.read(name), "kept") << name;

    // The other save still lands whole, and then nothing is left beside the file.
    ASSERT_TRUE(unfinished.write("768\n", 4));
    // Finishing replaces the 1280 x 720 file saved in the meantime. Both pieces must be there, the
    // "1366" written before that save and the "768" after it.
    EXPECT_TRUE(unfinished.finish());
    EXPECT_EQ(folder.read("settings.cfg"), "1366\n768\n");
    after = passingFiles();
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), isOther));
}

}  // namespace

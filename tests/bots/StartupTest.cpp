// What the binary refuses at start, and how: outputs that cannot be written and numbers that
// cannot be meant exit 2 with the reason before anything is played; a windowed game with no
// display says there is no screen and exits 1.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/bots/GameRun.h"

namespace bots_test {
namespace {

namespace fs = std::filesystem;

// Each case runs the game once with its arguments and needs status 2, the reason on standard error
// and no progress file. The paths in the cases point into a scratch folder holding a folder, a
// plain file and a FIFO; "missing" is deliberately never made there.
TEST(Startup, RefusesWhatItCannotDoWithTheReason) {
    const fs::path scratch =
        fs::temp_directory_path() / ("tinytill-refusals-" + std::to_string(::getpid()));
    // This makes the scratch folder itself too, so it has to come before the file and the FIFO.
    fs::create_directories(scratch / "a folder");
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // game starts. No folder can be made beneath a plain file.
    std::ofstream(scratch / "a file") << "x";
    ::mkfifo((scratch / "fifo").c_str(), 0600);
    // The cases wrap paths in single quotes so that one with a space, such as "a folder", stays a
    // single argument.
    const std::string s = scratch.string();
    const struct {
        const char* what;
        std::string args;
        std::string says;
    } cases[] = {
        // Each once ran on and exited 0, or printed "tinytill: " and nothing more.
        {"events file in a missing folder",
         "--events '" + s + "/missing/events.txt' --max-seconds 1",
         "cannot write the events file " + s + "/missing/events.txt: No such file or directory"},
        {"log file in a missing folder", "--log '" + s + "/missing/log.txt' --max-seconds 1",
         "cannot write the log file " + s + "/missing/log.txt: No such file or directory"},
        {"save folder under a file", "--save-dir '" + s + "/a file/save' --max-seconds 1",
         "cannot save progress in " + s + "/a file/save: cannot make the folder"},
        {"screenshot in a missing folder", "--screenshot '" + s + "/missing/shot.png' --at 1",
         "cannot write the screenshot " + s + "/missing/shot.png: No such file or directory"},
        {"dump onto a folder", "--dump '" + s + "/a folder' --at 1",
         "cannot write the dump " + s + "/a folder: Is a directory"},
        // A FIFO took the output and held the game at its open or at the end.
        {"log to a FIFO", "--log '" + s + "/fifo' --max-seconds 1",
         "cannot write the log file " + s + "/fifo: a FIFO"},
        {"events to a FIFO", "--events '" + s + "/fifo' --max-seconds 1",
         "cannot write the events file " + s + "/fifo: a FIFO"},
        {"screenshot to a FIFO", "--screenshot '" + s + "/fifo' --at 1",
         "cannot write the screenshot " + s + "/fifo: a FIFO"},
        {"empty data folder name", "--data ''", "--data takes a folder, not an empty name"},
        {"a sign and a space in a seed", "--seed ' -5'", "--seed takes a whole number"},
        {"a step that would take days", "--fixed-step 1e-12",
         "--fixed-step takes seconds from 0.001 to 1"},
        {"the smallest float as a step", "--fixed-step 1.4e-45",
         "--fixed-step takes seconds from 0.001 to 1"},
        {"a money the game does not have", "--currency yen --max-seconds 1",
         "--currency takes play, eur, gbp or usd, not \"yen\""},
        {"a money's sign", "--currency '€' --max-seconds 1",
         "--currency takes play, eur, gbp or usd, not \"€\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GameRun r = run_game("refusal", c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        // A substring search, so other output may surround the message and the text may go on
        // after it. The prefix and the reason must stand together: "tinytill: " alone fails.
        EXPECT_NE(r.err.find(std::string("tinytill: ") + c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(r.dir / "save" / "progress.txt")) << "refused before playing";
        clean_up(r);
    }
    // A refusal must not create the parent folder to make a path writable. One check after the
    // loop covers all the cases that name a path under it.
    EXPECT_FALSE(fs::exists(scratch / "missing"));
    fs::remove_all(scratch);
}

TEST(Startup, AWindowWithNoDisplayIsRefused) {
    // The skip returns from the test, so nothing below runs in such a build.
    if (!TT_WITH_SDL) GTEST_SKIP() << "built without a window";
    const fs::path dir =
        fs::temp_directory_path() / ("tinytill-nodisplay-" + std::to_string(::getpid()));
    // The shell opens out.txt before it starts the game, so without this folder the status would
    // be the shell's own.
    fs::create_directories(dir);
    const std::string d = dir.string();
    // The variables are dropped for the child only. SDL_VIDEODRIVER goes too, since a value such
    // as dummy would let a window open with no display.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" TT_TINYTILL
                            "' --save-dir '" +
                            d + "/save' --max-seconds 1 > '" + d + "/out.txt' 2>&1";
    // This is a wait status, not an exit code: on Linux an exit with 1 arrives as 256, hence the
    // macros below.
    const int raw = std::system(cmd.c_str());
    std::ifstream in(dir / "out.txt");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1) << out;
    EXPECT_NE(out.find("tinytill: no screen: "), std::string::npos) << out;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace bots_test

namespace bots_test {
namespace {

// Set aside and started empty: said in the log only, where someone starting the game by hand
// never looked.
TEST(Startup, ADamagedProgressFileIsSaidOnStandardError) {
    // The folder has to be known before run_game returns, so its path is spelled out here. It must
    // match the run's own folder, because the last check reads the damaged file through the run.
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("tinytill-bots-damaged-" + std::to_string(::getpid())))
                                .string();
    // The third argument goes ahead of the game's command and ends in &&, so the game starts only
    // once the junk is in place.
    const GameRun r =
        run_game("damaged", "--max-seconds 0.5",
                 "mkdir -p '" + dir + "/save' && echo junk > '" + dir + "/save/progress.txt' &&");
    // Damaged progress is a warning, not a refusal: the run still ends with 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning progress store: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("is damaged"), std::string::npos) << r.err;
    // The old bytes are kept under the new name; the newline comes from echo.
    EXPECT_EQ(r.file("save/progress.txt.damaged"), "junk\n");
    clean_up(r);
}

}  // namespace
}  // namespace bots_test

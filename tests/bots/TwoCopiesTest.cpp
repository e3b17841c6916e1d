// Two games on one save folder, as two windows would be: the first keeps the folder, the second
// plays on without saving and says so. The second starts once the first has passed two levels
// and plays more slowly, so any write of its own would put the stars back. Meanwhile the file
// is read over and over, as a tool or the next start would: every read is whole and the stars
// never go down (they did, 1,680 times in 170,000 reads, before one game owned the folder).
// Takes about 12 s.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/FileStore.h"
#include "game/framework/ProgressReport.h"
#include "tests/bots/GameRun.h"

namespace bots_test {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

pid_t start_game(const fs::path& dir, const std::string& name,
                 const std::vector<std::string>& extra) {
    std::vector<std::string> args = {TT_TINYTILL,  "--headless",
                                     "--autoplay", "child",
                                     "--seed",     "11",
                                     "--save-dir", (dir / "save").string(),
                                     "--log",      (dir / (name + "-log.txt")).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const std::string out = (dir / (name + "-out.txt")).string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int stars(const std::map<std::string, int32_t>& values) {
    int n = 0;
    for (auto& [k, v] : values)
        if (k.rfind("Star", 0) == 0) n += v;
    return n;
}

TEST(TwoCopies, TheSecondGameNeverWritesAndNoReadGoesBackwards) {
    const fs::path dir = fs::temp_directory_path() / ("tinytill-two-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "save" / "progress.txt";

    const pid_t first = start_game(
        dir, "first", {"--max-seconds", "600", "--events", (dir / "first-events.txt").string()});
    ASSERT_GT(first, 0);
    int first_status = -1;
    auto stored_stars = [&] {
        const auto values = tt::parse_progress(read_all(file));
        return values ? stars(*values) : 0;
    };
    bool first_done = false;
    while (stored_stars() < 6 && !first_done)
        first_done = ::waitpid(first, &first_status, WNOHANG) == first;
    ASSERT_GE(stored_stars(), 6) << read_all(dir / "first-out.txt");
    const pid_t second = start_game(dir, "second",
                                    {"--max-seconds", "200", "--fixed-step", "0.004", "--dump",
                                     (dir / "second-dump.json").string(), "--at", "1"});
    ASSERT_GT(second, 0);

    int reads = 0, most = 0, second_status = -1;
    std::vector<std::string> report_lines;
    bool second_done = false;
    while (!first_done || !second_done) {
        if (!first_done) first_done = ::waitpid(first, &first_status, WNOHANG) == first;
        if (!second_done) second_done = ::waitpid(second, &second_status, WNOHANG) == second;
        std::string why;
        const auto values = tt::parse_progress(read_all(file), &why);
        ASSERT_TRUE(values) << "read " << reads << " failed: " << why;
        ++reads;
        const int now = stars(*values);
        ASSERT_GE(now, most) << "the stars went down at read " << reads;
        most = now;
        // The parents' report only ever grows by the first game's lines: never rewritten.
        if (const auto r = game::parse_report(read_all(dir / "save" / "report.txt"))) {
            std::vector<std::string> lines;
            for (const game::LevelRecord& l : *r)
                lines.push_back(l.when + " " + l.shop + " " + std::to_string(l.level) + " " +
                                std::to_string(l.seconds));
            ASSERT_GE(lines.size(), report_lines.size()) << "the report shrank at read " << reads;
            ASSERT_TRUE(std::equal(report_lines.begin(), report_lines.end(), lines.begin()))
                << "the report was rewritten at read " << reads;
            report_lines = std::move(lines);
        }
    }
    EXPECT_TRUE(WIFEXITED(first_status) && WEXITSTATUS(first_status) == 0)
        << read_all(dir / "first-out.txt");
    EXPECT_TRUE(WIFEXITED(second_status) && WEXITSTATUS(second_status) == 0)
        << read_all(dir / "second-out.txt");
    EXPECT_GT(most, 0);
    EXPECT_GT(reads, 20);

    // The second said so, in its log, on standard error and on the screen, and wrote nothing.
    const std::string log = read_all(dir / "second-log.txt");
    EXPECT_NE(log.find("warning progress store: another copy of the game is using the save folder"),
              std::string::npos)
        << log;
    EXPECT_NE(read_all(dir / "second-out.txt").find("another copy of the game"), std::string::npos);
    EXPECT_NE(log.find("warning on screen: Tiny Till is open in another window too"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("flush failed"), std::string::npos) << log;
    const std::string dump = read_all(dir / "second-dump.json");
    EXPECT_NE(dump.find("\"SaveNotice\""), std::string::npos);
    EXPECT_EQ(read_all(dir / "first-log.txt").find("another copy"), std::string::npos);
    EXPECT_EQ(stars(*tt::parse_progress(read_all(file))), most);
    // Only the game that owns the folder writes the parents' report: a line per level it played.
    const auto report = game::parse_report(read_all(dir / "save" / "report.txt"));
    ASSERT_TRUE(report);
    std::istringstream events(read_all(dir / "first-events.txt"));
    size_t played = 0;
    for (std::string l; std::getline(events, l);)
        played += l.ends_with("_Completed") || l.ends_with("_Failed");
    EXPECT_GT(played, 0u);
    ASSERT_GE(report->size(), played) << "the first game's lines, then any the second added once "
                                         "it took the folder over";
    if (report->size() > played) {
        EXPECT_NE(log.find("this one saves again"), std::string::npos) << log;
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// The first window closes while the second plays on: the second takes the folder over at its
// next flush, says so on screen, and what it plays from then on is saved, merged with what the
// first saved (before, it played on unsaved for good: 26 levels to 90 stars, 27 on disk).
TEST(TwoCopies, TheSecondGameSavesOnceTheFirstHasClosed) {
    const fs::path dir =
        fs::temp_directory_path() / ("tinytill-takeover-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "save" / "progress.txt";
    auto stored_stars = [&] {
        const auto values = tt::parse_progress(read_all(file));
        return values ? stars(*values) : 0;
    };
    const pid_t first = start_game(dir, "first", {"--max-seconds", "600"});
    ASSERT_GT(first, 0);
    int status = -1;
    while (stored_stars() < 3 && ::waitpid(first, &status, WNOHANG) != first) {
    }
    ASSERT_GE(stored_stars(), 3) << read_all(dir / "first-out.txt");
    const pid_t second = start_game(dir, "second", {"--max-seconds", "900"});
    ASSERT_GT(second, 0);
    // The first closes once the second is well under way, as a parent closing a window would.
    while (read_all(dir / "second-log.txt").find("another copy") == std::string::npos) {
    }
    ::usleep(1500 * 1000);
    ::kill(first, SIGTERM);
    ::waitpid(first, &status, 0);
    const int left_by_first = stored_stars();
    ::waitpid(second, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_all(dir / "second-out.txt");

    const std::string log = read_all(dir / "second-log.txt");
    EXPECT_NE(log.find("progress store: the other copy has closed; this one saves again"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("warning on screen: Progress is saved again"), std::string::npos) << log;
    EXPECT_GT(stored_stars(), left_by_first) << "what the second played after the first closed";
    const auto report = game::parse_report(read_all(dir / "save" / "report.txt"));
    ASSERT_TRUE(report);
    EXPECT_GT(report->size(), 0u);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace bots_test

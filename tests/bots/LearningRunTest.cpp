// The child bot with the hands waiting: the waits grow to their longest in every skill within
// three levels, and the report counts the moves made ahead of the hands; the report exported as
// CSV holds a row for every customer who paid, level by level as report.txt has them.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "game/framework/ProgressReport.h"
#include "tests/bots/GameRun.h"

namespace bots_test {
namespace {

// RFC 4180, as a spreadsheet reads it: quoted fields may hold commas, quotes ("") and breaks.
std::vector<std::vector<std::string>> read_csv(const std::string& text) {
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false, was_quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"' && field.empty() && !was_quoted) {
            quoted = was_quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
            was_quoted = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(field);
            field.clear();
            was_quoted = false;
            rows.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    if (rows.back().empty() && field.empty())
        rows.pop_back();
    else
        rows.back().push_back(field);
    return rows;
}

TEST(Learning, HandsWaitLongestInEverySkillByLevelThreeAndTheReportCountsMovesAheadOfThem) {
    const GameRun r = run_game(
        "hands-fade", "--autoplay child --seed 11 --max-seconds 300 --setting HandsFade=1");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto log = r.lines("log.txt");
    // Scaled time of each level's end and of each skill's wait reaching 6 s.
    std::vector<double> ends;
    std::map<std::string, double> longest;
    const std::regex wait_re("([0-9.]+) info Hands wait: ([A-Za-z]+) 6 s");
    for (const std::string& l : log) {
        if (l.find("info Game End") != std::string::npos) ends.push_back(std::stod(l));
        if (std::smatch m; std::regex_search(l, m, wait_re)) longest.emplace(m[2], std::stod(m[1]));
    }
    ASSERT_GE(ends.size(), 3u);
    for (const char* skill : {"Keys", "Pack", "Notes", "Change"}) {
        ASSERT_TRUE(longest.count(skill)) << skill << " never waited 6 s";
        EXPECT_LT(longest[skill], ends[2]) << skill;
    }
    const auto report = game::parse_report(r.file("save/report.txt"));
    ASSERT_TRUE(report);
    ASSERT_GE(report->size(), 3u);
    for (const game::LevelRecord& l : *report) {
        ASSERT_TRUE(l.beforeHand) << "played with the hands waiting";
        EXPECT_GT(*l.beforeHand, 0);
    }

    // The same report as CSV, written from the command line.
    const std::string csv = (r.dir / "report.csv").string();
    const GameRun x = run_game("hands-fade-export", "--save-dir '" + (r.dir / "save").string() +
                                                        "' --export-report '" + csv + "'");
    ASSERT_EQ(x.status, 0) << x.err;
    const auto rows = read_csv(r.file("report.csv"));
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> header = {"child",    "when",        "shop",     "level",
                                             "result",   "stars",       "customer", "customers",
                                             "mistakes", "before_hand", "seconds"};
    EXPECT_EQ(rows[0], header);
    size_t at = 1;
    for (const game::LevelRecord& l : *report)
        for (int32_t c = 1; c <= l.served; ++c, ++at) {
            ASSERT_LT(at, rows.size());
            const auto& row = rows[at];
            ASSERT_EQ(row.size(), header.size());
            EXPECT_EQ(row[0], "1");
            EXPECT_EQ(row[1], l.when);
            EXPECT_EQ(row[2], l.shop);
            EXPECT_EQ(row[3], std::to_string(l.level));
            EXPECT_EQ(row[4], l.passed ? "passed" : "failed");
            EXPECT_EQ(row[6], std::to_string(c));
            EXPECT_EQ(row[7], std::to_string(l.customers));
            EXPECT_EQ(row[8], std::to_string(l.mistakes()));
            EXPECT_EQ(row[9], std::to_string(*l.beforeHand));
            EXPECT_NEAR(std::stod(row[10]), static_cast<double>(l.seconds) / l.served, 0.051);
        }
    EXPECT_EQ(at, rows.size()) << "a row per customer who paid, no more";
    clean_up(x);
    clean_up(r);
}

}  // namespace
}  // namespace bots_test

/*
 * Checks the report of played levels as a text file: a header line, one tab-separated line per
 * level, and a checksum trailer. Records go through add or serialize_report to disk and come back
 * through parse_report or a newly built report, so both directions are tested against each other
 * and against literal text. The file tests share a fixture that gives each test its own folder and
 * a log kept in memory. Others cover damaged, unreadable and unwritable files, and the order in
 * which the store and the report reach the disk within a frame.
 */
#include "game/framework/ProgressReport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Crc32.h"
#include "engine/Engine.h"
#include "engine/FileStore.h"
#include "engine/Log.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Builds a record whose fields follow from the level, so a mixed-up record shows in a comparison.
// Odd levels are beverage, and multiples of 3 are failed: record(3) is a failed beverage level
// with 0 stars, 1 of 4 served, 3 left unpaid and 103 seconds. Served and unpaid add up to the 4
// customers either way.
LevelRecord record(int level, int mistakes = 0) {
    LevelRecord r;
    r.when = "2026-12-24T10:00:00Z";
    r.shop = level % 2 ? "beverage" : "fastfood";
    r.level = level;
    r.passed = level % 3 != 0;
    r.stars = r.passed ? 3 : 0;
    r.customers = 4;
    r.served = r.passed ? 4 : 1;
    r.wrongKeys = mistakes;
    r.refusedNotes = 1;
    r.refusedCoins = 2;
    r.leftUnpaid = r.passed ? 0 : 3;
    r.seconds = 100 + level;
    return r;
}

// The folder name holds the process id and the test's name, so tests running side by side do not
// share files. The folder is cleared before the test as well as after it, in case an earlier run
// ended without its cleanup.
class ReportFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tinytill-report-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        log.keep_in_memory(true);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string read(const std::string& name) {
        // Binary mode keeps the bytes as they are on disk, which the exact comparisons need. A
        // file that cannot be opened reads as an empty string, not as an error.
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the caller goes on.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    fs::path dir;
    tt::Log log;
};

TEST_F(ReportFile, ALevelAddedIsOnDiskInTheDocumentedShapeAndReadsBack) {
    LevelRecord waited = record(5);
    waited.when = "2026-12-24T10:00:00Z";
    // This alone sets the record apart from a plain record(5), and it must come out as the
    // trailing 7 in the expected text.
    waited.beforeHand = 7;
    {
        ProgressReport r(dir.string(), log);
        // A fixed clock keeps the expected text independent of the machine's time.
        r.clock = [] { return std::time_t{1798106400}; };  // 2026-12-24T10:00:00Z
        EXPECT_TRUE(r.add(record(1, 2)));
        EXPECT_TRUE(r.add(record(3)));
        EXPECT_TRUE(r.add(waited));
    }
    const std::string bytes = read("report.txt");
    // A level played with the hands waiting has a 13th column; the others keep their twelve.
    EXPECT_TRUE(
        bytes.starts_with("# tinytill report v1\n"
                          "2026-12-24T10:00:00Z\tbeverage\t1\tpassed\t3\t4\t4\t2\t1\t2\t0\t101\n"
                          "2026-12-24T10:00:00Z\tbeverage\t3\tfailed\t0\t1\t4\t0\t1\t2\t3\t103\n"
                          "2026-12-24T10:00:00Z\tbeverage\t5\tpassed\t3\t4\t4\t0\t1\t2\t0\t105\t7\n"
                          "# crc32 "))
        << bytes;
    // No half-way file may stay beside the finished report.
    EXPECT_FALSE(fs::exists(dir / "report.txt.tmp"));
    ProgressReport again(dir.string(), log);
    EXPECT_EQ(again.records(), (std::vector<LevelRecord>{record(1, 2), record(3), waited}));
    // Reading a good report must be silent, so a log line here would mean a valid file was
    // complained about.
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(ReportFile, OnlyTheNewestThousandLevelsAreKept) {
    std::vector<LevelRecord> full;
    for (int i = 1; i <= 1000; ++i) full.push_back(record(i));
    // The file is written in one go at exactly the limit, so that each of the three adds below has
    // to push an old level out.
    write("report.txt", serialize_report(full));
    ProgressReport r(dir.string(), log);
    ASSERT_EQ(r.records().size(), max_report_records);
    for (int i = 1001; i <= 1003; ++i) r.add(record(i));
    ASSERT_EQ(r.records().size(), max_report_records);
    // 1003 levels less the 1000 kept leaves 4 as the oldest; 1, 2 and 3 went.
    EXPECT_EQ(r.records().front().level, 4);
    EXPECT_EQ(r.records().back().level, 1003);
    // The file is parsed too, since trimming the list in memory alone would let the file grow past
    // the limit.
    const auto parsed = parse_report(read("report.txt"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, r.records());
}

TEST_F(ReportFile, ADamagedReportIsSetAsideWithAWarningAndTheStoreIsUntouched) {
    std::vector<LevelRecord> two = {record(1), record(2)};
    const std::string good = serialize_report(two);
    std::string flipped = good;
    // The header and its newline take 21 bytes, so index 30 is the last digit of the first
    // record's date: 24 becomes 25. The line still reads as a valid one, so only the checksum can
    // tell.
    flipped[30] ^= 1;
    std::string bad_shop = good;
    // The new name has the same length but the trailer is not recomputed, so the reason expected
    // is the checksum and not the shop. Unknown shops under a matching checksum are tested with
    // the line rules further down.
    bad_shop.replace(bad_shop.find("beverage"), 8, "butchers");
    struct Case {
        const char* what;
        std::string bytes;
        const char* why;
    };
    // Each reason is a piece of the warning's text. A cut inside a line is reported as truncated,
    // while a cut just before the trailer leaves whole lines and is reported as a checksum fault.
    // The binary case passes its length of 10 because it starts with a zero byte, which would
    // otherwise end the string at once.
    const Case cases[] = {
        {"truncated mid-line", good.substr(0, good.size() / 2), "truncated"},
        {"the trailer cut off", good.substr(0, good.find("# crc32")), "checksum"},
        {"a flipped byte", flipped, "checksum mismatch"},
        {"a checksum not in hex", good.substr(0, good.find("# crc32")) + "# crc32 0000000g\n",
         "8 lowercase hex digits"},
        {"empty", "", "line 1"},
        {"another file", "# tinytill progress v1\n# crc32 00000000\n", "line 1"},
        {"a shop it does not know", bad_shop, "checksum"},
        {"binary junk", std::string("\x00\xff\x13garbage", 10), "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the copy from the case before would still hold the name, and this case
        // could not be told from it.
        fs::remove(dir / "report.txt.damaged");
        write("report.txt", c.bytes);
        write("progress.txt",
              tt::serialize_progress({{"StarB1", 3}, {"UNLOCKED_LEVELS_BEVERAGE", 2}}));
        log.clear();
        ProgressReport r(dir.string(), log);
        EXPECT_TRUE(r.records().empty());
        EXPECT_TRUE(fs::exists(dir / "report.txt.damaged"));
        // The copy must hold the same bytes as the damaged file, so nothing a person might still
        // recover is lost.
        EXPECT_EQ(read("report.txt.damaged"), c.bytes) << "set aside as it was";
        EXPECT_FALSE(fs::exists(dir / "report.txt"));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].kind, tt::LogKind::Warning);
        EXPECT_NE(log.lines()[0].text.find(c.why), std::string::npos) << log.lines()[0].text;

        // The game goes on: the next level is written to a fresh report, the store is as it was.
        EXPECT_TRUE(r.add(record(5)));
        EXPECT_EQ(parse_report(read("report.txt"))->size(), 1u);
        // The store is opened anew from the same folder, so these values come from disk and show
        // that setting the report aside did not disturb the progress file.
        tt::FileStore store(dir.string(), log);
        EXPECT_EQ(store.get("StarB1"), 3);
        EXPECT_EQ(store.get("UNLOCKED_LEVELS_BEVERAGE"), 2);
        fs::remove(dir / "report.txt");
    }
}

TEST_F(ReportFile, DamagedCopiesAreNumberedAndAnUnreadableReportIsLeftAlone) {
    // Each round damages the report again and builds a reader, which sets it aside. The newest
    // takes the plain name and the older ones move up a number: after rounds 0 to 4 the plain copy
    // is 4, copy 1 is 3 and copy 3 is 1, while round 0 has been dropped.
    for (int i = 0; i < 5; ++i) {
        write("report.txt", "damaged " + std::to_string(i));
        ProgressReport r(dir.string(), log);
    }
    EXPECT_EQ(read("report.txt.damaged"), "damaged 4");
    EXPECT_EQ(read("report.txt.damaged.1"), "damaged 3");
    EXPECT_EQ(read("report.txt.damaged.3"), "damaged 1");
    EXPECT_FALSE(fs::exists(dir / "report.txt.damaged.4")) << "the few newest are kept";

    // Root can read a file whatever its permissions, so the rest cannot be set up there. The
    // numbering checks above have already run by then.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string good = serialize_report({record(1), record(2)});
    write("report.txt", good);
    fs::permissions(dir / "report.txt", fs::perms::none);
    log.clear();
    {
        ProgressReport r(dir.string(), log);
        // The add is accepted although the old file is kept as it is: the single log line is about
        // reading, and the bytes are compared further down.
        EXPECT_TRUE(r.add(record(3)));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find("cannot read"), std::string::npos)
            << log.lines()[0].text;
    }
    // Read permission has to come back before the test itself can look at the file.
    fs::permissions(dir / "report.txt", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read("report.txt"), good) << "neither moved nor written over";
    EXPECT_FALSE(fs::exists(dir / "report.txt.damaged.4"));
}

TEST_F(ReportFile, AFailingWriteIsLoggedOnceAndSaidByTheReport) {
    ProgressReport r(dir.string(), log);
    // A folder that is not empty stands where the report should go, so a file cannot be renamed
    // onto it. It is made after the report object is built, so the constructor found no report and
    // logged nothing.
    fs::create_directories(dir / "report.txt" / "in the way");  // every rename fails
    EXPECT_FALSE(r.add(record(1)));
    EXPECT_FALSE(r.add(record(2)));
    EXPECT_TRUE(r.failed());
    // Two failed adds give one error line, so a full disk would not fill the log level after
    // level; each caller still learns of its failure from the returned false.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].kind, tt::LogKind::Error);
}

// A kill between the two writes of a level's end must never leave a passed level in the report
// without its stars in the store (it was listed twice after the restart, with no stars).
TEST_F(ReportFile, TheReportIsWrittenAfterTheStoreInTheSameFrame) {
    tt::Engine e;
    auto owned = std::make_unique<tt::FileStore>(dir.string(), e.log());
    // The reference stays valid after the move, because the engine's services take over the
    // pointer while the store object itself stays where it is.
    tt::FileStore& store = *owned;
    e.services().store = std::move(owned);
    std::vector<size_t> lines_when_stored;
    // Notes, each time the store has been written, how many levels the report on disk holds. A
    // missing report reads as empty text, does not parse and counts as 0.
    store.after_write = [&] {
        const auto parsed = parse_report(read("report.txt"));
        lines_when_stored.push_back(parsed ? parsed->size() : 0);
    };
    e.step(0.01f);
    store.hold_flushes();  // as inside a frame: the level's end stores its stars, then reports
    store.set("StarB1", 3);
    // While flushes are held this must not write at once; otherwise the list below would gain an
    // entry before its time.
    store.flush();
    EXPECT_TRUE(report_of(e).add(record(1)));
    EXPECT_FALSE(fs::exists(dir / "report.txt")) << "not before the store";
    e.step(0.01f);
    // One entry means the store was written once, and its value 0 means the report was not yet on
    // disk at that moment.
    EXPECT_EQ(lines_when_stored, (std::vector<size_t>{0})) << "the store went first";
    EXPECT_EQ(parse_report(read("report.txt"))->size(), 1u) << "and the report in that frame";
}

// Three counts of 999999999 make 2999999997, which is past the 2147483647 a signed 32-bit sum can
// hold.
TEST(ReportCounts, NineDigitMistakesAddUpIn64Bits) {
    LevelRecord r;
    r.wrongKeys = r.refusedNotes = r.refusedCoins = 999999999;
    EXPECT_EQ(r.mistakes(), 2999999997);
}

TEST(ReportFormat, EveryRuleOfALineIsChecked) {
    const std::string head = "# tinytill report v1\n";
    struct Case {
        const char* line;
        const char* why;
    };
    // Most lines break one rule and are otherwise valid, so the reason names that rule. With 13
    // columns the last may be a count or the money: 02 is refused as a number with a leading zero,
    // yen as an unknown money. The word play is refused too, since play money is written as no
    // column at all.
    const Case cases[] = {
        {"2026-12-24T10:00:00Z\tbeverage\t1\tpassed\t3\t4\t4\t0\t0\t0\t0",
         "12 to 14 columns, found 11"},
        {"2026-12-24T10:00:00Z\tbeverage\t1\tpassed\t3\t4\t4\t0\t0\t0\t0\t9\t2\t2", "the money"},
        {"2026-12-24T10:00:00Z\tbeverage\t1\tpassed\t3\t4\t4\t0\t0\t0\t0\t9\t02", "column 13"},
        {"2026-12-24T10:00:00Z\tbeverage\t1\tpassed\t3\t4\t4\t0\t0\t0\t0\t9\tyen", "the money"},
        {"2026-12-24T10:00:00Z\tbeverage\t1\tpassed\t3\t4\t4\t0\t0\t0\t0\t9\tplay", "the money"},
        {"2026-12-24T10:00:00Z\tbeverage\t1\tpassed\t3\t4\t4\t0\t0\t0\t0\t9\teur+", "the money"},
        {"2026-12-24 10:00:00\tbeverage\t1\tpassed\t3\t4\t4\t0\t0\t0\t0\t9", "the time"},
        {"2026-12-24T10:00:00Z\tbutcher\t1\tpassed\t3\t4\t4\t0\t0\t0\t0\t9", "the shop"},
        {"2026-12-24T10:00:00Z\tbakery\t1\twon\t3\t4\t4\t0\t0\t0\t0\t9", "the result"},
        {"2026-12-24T10:00:00Z\tbakery\t01\tpassed\t3\t4\t4\t0\t0\t0\t0\t9", "column 3"},
        {"2026-12-24T10:00:00Z\tbakery\t1\tpassed\t3\t4\t4\t-1\t0\t0\t0\t9", "column 8"},
        {"2026-12-24T10:00:00Z\tbakery\t1\tpassed\t4\t4\t4\t0\t0\t0\t0\t9", "more than 3 stars"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A checksum that matches, so the line itself is what is judged.
        std::string body = head + c.line + "\n";
        // Eight hex digits and the closing zero. The format pads with zeros on the left, because
        // the trailer must have all eight digits even when the checksum is small.
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08x", tt::crc32(body));
        std::string why;
        EXPECT_FALSE(parse_report(body + "# crc32 " + crc + "\n", &why));
        EXPECT_NE(why.find("line 2: "), std::string::npos) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// A level's money is a column of its own, written only for a real currency: a line of play money
// reads as every line did before it, and both kinds read back.
TEST(ReportFormat, TheMoneyColumnIsThereForARealCurrencyOnly) {
    std::vector<LevelRecord> records{record(1), record(2), record(3)};
    records[1].money = "eur";
    records[2].money = "usd+cents";
    const std::string text = serialize_report(records);
    std::vector<std::string> lines;
    // Splits at each newline and would drop text after the last one; the trailer ends in a
    // newline, so it is counted as well.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    // The header, three records and the trailer.
    ASSERT_EQ(lines.size(), 5u);
    // Eleven tabs are twelve columns: play money adds none, not even an empty one.
    EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), '\t'), 11);
    EXPECT_TRUE(lines[2].ends_with("\teur"));
    EXPECT_TRUE(lines[3].ends_with("\tusd+cents"));
    EXPECT_EQ(parse_report(text), records);
}

}  // namespace
}  // namespace game

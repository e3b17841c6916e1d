/*
 * Tests saved progress from its bytes up to several stores sharing one folder. serialize_progress
 * and parse_progress define the text: a header, sorted lines of key, tab and value, then a
 * checksum line. FileStore keeps the values in memory, and flush writes them to a tmp file that is
 * renamed over progress.txt, while progress.lock decides which store may write. Most tests plant
 * files in a fresh folder, open a store on it, and then compare the bytes on disk and the lines in
 * an in-memory log. A store holds its lock while it lives, so the inner scopes matter. Some tests
 * change the file size limit of the whole process and must put it back.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "engine/Crc32.h"
#include "engine/Engine.h"
#include "engine/FileStore.h"
#include "tests/fuzz/StoreCheck.h"

namespace fs = std::filesystem;
using Values = std::map<std::string, int32_t>;

namespace {

const std::string header = "# tinytill progress v1\n";

// Adds a correct checksum to any body, even one that breaks other rules, so a test reaches the
// rule it is after instead of failing on the checksum. The sum covers all bytes before the
// checksum line, header and last line end included; for the header alone it is 0421af50.
std::string seal(const std::string& body) {
    // Eight hex digits and the closing zero.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", tt::crc32(body));
    return body + "# crc32 " + crc + "\n";
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // ASSERT needs a function returning void, and on failure it leaves just this helper: the
    // calling test goes on.
    ASSERT_TRUE(out.good()) << path;
}

// Nothing for a file that cannot be opened, an empty string for an empty one. Tests rely on the
// difference when they compare with what should be on disk.
std::optional<std::string> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t count_kind(const tt::Log& log, tt::LogKind kind) {
    size_t n = 0;
    for (auto& l : log.lines()) n += l.kind == kind;
    return n;
}

// The whole log as text: the message of a failed check, and the way a child process hands its log
// back.
std::string all_lines(const tt::Log& log) {
    std::string s;
    for (auto& l : log.lines()) s += std::string(tt::to_string(l.kind)) + " " + l.text + "\n";
    return s;
}

// A set of keys and values that touches every edge the file format has.
const Values edge_values = {
    {"a", 0},
    {"bakery.level", 12},
    {"max", INT32_MAX},
    {"min", INT32_MIN},
    {"minus one", -1},
    {"#not a comment", 5},
    {"# crc32 00000000", 6},
    {"brötchen", 4},
    {"ключ", -7},
    {"🍞🥤", 1000000},
    {"ctl\x01\x7f", 2},
    {"\xff\xfe not utf-8", 3},
    {std::string("nul\0inside", 10), 9},
    {std::string(300, 'k'), -123456789},
};

// Gives each test its own folder and a log that starts empty. The file names below are the ones
// the store itself uses inside its folder.
class FileStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char tmpl[] = "/tmp/tt-filestore-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The tests count and search lines, so the log has to keep them.
        log_.keep_in_memory(true);
    }
    void TearDown() override {
        // With an error code a failed cleanup is ignored instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string at(const std::string& name) const { return dir_ + "/" + name; }
    std::string main_file() const { return at("progress.txt"); }
    std::string tmp_file() const { return at("progress.txt.tmp"); }
    std::string damaged_file() const { return at("progress.txt.damaged"); }

    std::string dir_;
    tt::Log log_;
};

}  // namespace

TEST(Crc32, MatchesZlib) {
    EXPECT_EQ(tt::crc32(""), 0u);
    EXPECT_EQ(tt::crc32("123456789"), 0xcbf43926u);
    EXPECT_EQ(tt::crc32("The quick brown fox jumps over the lazy dog"), 0x414fa339u);
    // The second argument carries on from an earlier sum: "1234" and then "56789" must give the
    // same as "123456789" in one go.
    EXPECT_EQ(tt::crc32("56789", tt::crc32("1234")), 0xcbf43926u);
}

TEST(FileStoreFormat, WritesTheExactBytesToolsRead) {
    // Fixes the bytes themselves, so that a change made to writer and reader together, which a
    // round trip would not notice, still fails here. bakery.level comes out before coins although
    // it was given second.
    EXPECT_EQ(tt::serialize_progress({{"coins", INT32_MIN}, {"bakery.level", 12}}),
              "# tinytill progress v1\nbakery.level\t12\ncoins\t-2147483648\n# crc32 3152da6a\n");
    // No progress is still a whole file, with header and checksum, and so differs from an empty,
    // damaged one.
    EXPECT_EQ(tt::serialize_progress({}), "# tinytill progress v1\n# crc32 0421af50\n");
}

TEST(FileStoreFormat, AcceptsOnlyWhatItWrites) {
    const std::string good = tt::serialize_progress(edge_values);
    // Comes first because refusing the altered copies below proves nothing unless the unaltered
    // text is accepted. One key even reads "# crc32 00000000", so a line that starts like the
    // checksum must still be taken as a key when it stands earlier.
    ASSERT_EQ(tt::parse_progress(good), edge_values);

    // Any cut of a good file is a damaged one.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(tt::parse_progress(good.substr(0, n))) << "prefix of " << n << " bytes";
    // CRC-32 catches every single-bit error; the header and checksum line rules catch the rest.
    for (size_t i = 0; i < good.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = good;
            flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
            EXPECT_FALSE(tt::parse_progress(flipped)) << "byte " << i << " bit " << bit;
        }
}

// Where the test above asks whether a file is refused, this one asks why, so each message must
// come from the intended rule.
TEST(FileStoreFormat, RejectsEachBrokenRuleWithAReason) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;  // a piece of the reason
    };
    const Case cases[] = {
        {"empty file", "", "empty"},
        {"other version", seal("# tinytill progress v2\n"), "line 1"},
        {"no header", seal("a\t1\n"), "line 1"},
        {"CRLF line ends", "# tinytill progress v1\r\n# crc32 00000000\r\n", "line 1"},
        {"no checksum line", header + "a\t1\n", "checksum line"},
        {"wrong checksum", header + "a\t1\n# crc32 00000000\n", "checksum mismatch"},
        {"upper-case checksum", header + "# crc32 0421AF50\n", "lowercase hex"},
        {"checksum line too long", header + "# crc32 0421af500\n", "checksum line"},
        {"no final line end", seal(header).substr(0, seal(header).size() - 1), "truncated"},
        {"bytes after the checksum", seal(header) + "x\n", "checksum line"},
        {"no tab", seal(header + "a 1\n"), "line 2: no tab"},
        {"empty line", seal(header + "\n"), "line 2: no tab"},
        {"empty key", seal(header + "\t1\n"), "line 2: the key"},
        {"CR in key", seal(header + "a\rb\t1\n"), "line 2: the key"},
        {"no value", seal(header + "a\t\n"), "line 2: no value"},
        {"second tab", seal(header + "a\t1\t2\n"), "line 2: the value is not"},
        {"plus sign", seal(header + "a\t+1\n"), "line 2: the value is not"},
        {"space after value", seal(header + "a\t1 \n"), "line 2: the value is not"},
        {"hex value", seal(header + "a\t0x10\n"), "line 2: the value is not"},
        {"lone minus", seal(header + "a\t-\n"), "line 2: no value"},
        {"leading zero", seal(header + "a\t007\n"), "line 2: the value has a leading zero"},
        {"minus zero", seal(header + "a\t-0\n"), "line 2: the value has a leading zero"},
        {"above INT32_MAX", seal(header + "a\t2147483648\n"), "line 2: the value is out"},
        {"below INT32_MIN", seal(header + "a\t-2147483649\n"), "line 2: the value is out"},
        {"far too many digits", seal(header + "a\t99999999999999999999\n"), "out of the 32-bit"},
        {"duplicate key", seal(header + "a\t1\nb\t2\nb\t3\n"), "line 4: duplicate key"},
        {"unsorted", seal(header + "b\t1\na\t2\n"), "line 3: keys are not sorted"},
        // Byte order, not signed-char order: 0xC3 sorts after 'z'.
        {"unsorted bytes", seal(header + "\xc3\xa9\t1\nz\t2\n"), "line 3: keys are not sorted"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(tt::parse_progress(c.bytes, &why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
    // The same two keys as in the last case, now in byte order, are accepted, so it was their
    // order that was refused and not the bytes above 0x7f.
    EXPECT_TRUE(tt::parse_progress(seal(header + "z\t2\n\xc3\xa9\t1\n")));
}

// Replays the fuzzer's seed inputs and every crash it ever found through the same checks.
TEST(FileStoreFormat, FuzzCorpusKeepsItsProperties) {
    size_t files = 0;
    for (const char* folder : {"store_corpus", "store_regressions"}) {
        const fs::path dir = fs::path(TT_SOURCE_DIR) / "tests/fuzz" / folder;
        // Either folder may be absent; the count below fails the test if no input was found at
        // all.
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            auto bytes = read_bytes(entry.path().string());
            ASSERT_TRUE(bytes);
            // An empty answer means that every property held; otherwise the text says which one
            // broke.
            EXPECT_EQ(tt::fuzz::check_store_input(*bytes), "") << entry.path();
            ++files;
        }
    }
    EXPECT_GT(files, 0u);
}

TEST_F(FileStoreTest, RoundTripsEveryKeyAndValue) {
    {
        // The store has to go out of scope before the folder is opened again, since it holds the
        // lock for as long as it lives.
        tt::FileStore store(dir_, log_);
        for (const auto& [k, v] : edge_values) store.set(k, v);
        ASSERT_TRUE(store.flush());
    }
    EXPECT_EQ(read_bytes(main_file()), tt::serialize_progress(edge_values));
    {
        tt::FileStore store(dir_, log_);
        EXPECT_EQ(store.snapshot(), edge_values);
        EXPECT_EQ(store.get("min"), INT32_MIN);
        // The length 10 takes in the zero byte and what follows it. Keys are compared whole, so
        // "nul" alone must not be found.
        EXPECT_TRUE(store.has(std::string("nul\0inside", 10)));
        EXPECT_FALSE(store.has("nul"));
        // A key that was not set gives the caller's fallback and is no error.
        EXPECT_EQ(store.get("missing", -5), -5);
        // A second flush of changes replaces the first.
        store.set("max", 1);
        store.set("new", 2);
        ASSERT_TRUE(store.flush());
    }
    Values expected = edge_values;
    expected["max"] = 1;
    expected["new"] = 2;
    // This store ends with the statement, and its lock with it.
    EXPECT_EQ(tt::FileStore(dir_, log_).snapshot(), expected);
    // The ordinary path has to be silent, or real warnings would be lost among others.
    EXPECT_EQ(count_kind(log_, tt::LogKind::Warning) + count_kind(log_, tt::LogKind::Error), 0u)
        << all_lines(log_);
    EXPECT_FALSE(fs::exists(tmp_file()));
}

TEST_F(FileStoreTest, MissingFileAndFolderStartEmptyAndAreMadeOnFlush) {
    // Three levels that do not exist, so making the last one alone would not be enough.
    const std::string folder = dir_ + "/not/yet/made";
    tt::FileStore store(folder, log_);
    EXPECT_TRUE(store.snapshot().empty());
    // A first start is normal and gets no warning.
    EXPECT_TRUE(log_.lines().empty()) << all_lines(log_);
    // Opening makes the folder for its lock, and writes no progress.
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"progress.lock"});

    // Nothing was set, yet this flush has to write because there is no file so far. With a loaded
    // file and no change, flush leaves the disk alone, as a later test shows.
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(read_bytes(folder + "/progress.txt"), tt::serialize_progress({}));
}

TEST_F(FileStoreTest, DamagedFileIsSetAsideWithAWarning) {
    // Used just for the truncated case, which cuts it in half.
    const std::string good = seal(header + "a\t1\nb\t2\n");
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"bad header", seal("# tinytill progress v0\na\t1\n")},
        {"bad line", seal(header + "a=1\n")},
        {"duplicate key", seal(header + "a\t1\na\t1\n")},
        {"unsorted", seal(header + "b\t1\na\t1\n")},
        {"wrong checksum", header + "a\t1\n# crc32 deadbeef\n"},
        {"missing checksum", header + "a\t1\n"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not text", std::string("\0\xff\x80\n", 4)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        log_.clear();
        write_bytes(main_file(), bytes);
        // An older damaged copy already has the name, and the new one must still end up there.
        write_bytes(damaged_file(), "an older damaged file");

        tt::FileStore store(dir_, log_);
        EXPECT_TRUE(store.snapshot().empty());
        // Moved, not copied: the damaged bytes are found under the other name and progress.txt is
        // gone.
        EXPECT_FALSE(fs::exists(main_file()));
        EXPECT_EQ(read_bytes(damaged_file()), bytes);
        ASSERT_EQ(count_kind(log_, tt::LogKind::Warning), 1u) << all_lines(log_);
        EXPECT_TRUE(log_.contains("damaged", tt::LogKind::Warning));
        EXPECT_TRUE(log_.contains("progress.txt.damaged", tt::LogKind::Warning));

        // Starting over works and leaves the set-aside file alone.
        store.set("fresh", 1);
        ASSERT_TRUE(store.flush());
        // store still owns the folder here, so this second one opens as a reader and warns about
        // it. That does not upset the count above, which is already taken, and the log is cleared
        // at the start of the next case.
        EXPECT_EQ(tt::FileStore(dir_, log_).snapshot(), (Values{{"fresh", 1}}));
        EXPECT_EQ(read_bytes(damaged_file()), bytes);
        fs::remove(main_file());
    }
}

// A whole file (its checksum right) with a value this version cannot hold, as a later version
// might write, costs that key and no other: the child keeps every star.
TEST_F(FileStoreTest, AValueThatCannotBeHeldCostsItsKeyAloneWithAWarning) {
    const std::pair<const char*, const char*> cases[] = {
        {"past 32 bits", "99999999999"},
        {"not a number", "de"},
        {"a leading zero", "01"},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        log_.clear();
        // Sealed, so the checksum vouches for the bytes and the fault lies in the one value. With
        // a wrong checksum the whole file would be set aside instead.
        write_bytes(main_file(), seal(header + "GentleMode\t" + value +
                                      "\nUNLOCKED_LEVELS_BEVERAGE\t5\nstars\t14\n"));
        tt::FileStore store(dir_, log_);
        EXPECT_EQ(store.snapshot(), (Values{{"UNLOCKED_LEVELS_BEVERAGE", 5}, {"stars", 14}}));
        EXPECT_FALSE(fs::exists(damaged_file()));
        ASSERT_EQ(count_kind(log_, tt::LogKind::Warning), 1u) << all_lines(log_);
        // The player's value is given up, so the log has to name the key and its line.
        EXPECT_TRUE(log_.contains("the value of GentleMode (line 2:", tt::LogKind::Warning))
            << all_lines(log_);
        // No set came before this flush, but it still rewrites the file without the dropped key.
        // Its checksum line is then one that plain parse_progress accepts.
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(read_bytes(main_file()),
                  seal(header + "UNLOCKED_LEVELS_BEVERAGE\t5\nstars\t14\n"));
    }
    // The format's other rules still refuse the file whole.
    EXPECT_FALSE(tt::parse_progress(seal(header + "a\t1\na\t2\n"), nullptr, nullptr));
    // With a list for dropped keys a bad value is forgiven, but b before a still breaks the order,
    // and that refuses the file.
    std::vector<std::string> dropped;
    EXPECT_FALSE(tt::parse_progress(seal(header + "b\tx\na\t1\n"), nullptr, &dropped));
}

TEST_F(FileStoreTest, AFolderInTheTmpFilesPlaceIsMovedAsideAndSavingGoesOn) {
    // The folder is not empty, so plain removal would fail, and its contents belong to somebody:
    // they must survive the move.
    fs::create_directories(tmp_file() + "/inside");
    write_bytes(tmp_file() + "/inside/kept", "whatever was here");
    tt::FileStore store(dir_, log_);
    EXPECT_EQ(store.saving(), tt::FileStore::Saving::Yes) << all_lines(log_);
    EXPECT_TRUE(log_.contains("moved it to " + tmp_file() + ".damaged", tt::LogKind::Warning))
        << all_lines(log_);
    EXPECT_EQ(read_bytes(tmp_file() + ".damaged/inside/kept"), "whatever was here");
    store.set("a", 1);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(tt::FileStore(dir_, log_).snapshot(), (Values{{"a", 1}}));
    // The report's durable write finds its way the same way.
    fs::create_directories(at("report.txt.tmp"));
    EXPECT_TRUE(tt::write_file_durably(dir_, at("report.txt"), "x\n"));
    EXPECT_EQ(read_bytes(at("report.txt")), "x\n");
}

// A crash can stop a flush after any step, and the disk may have kept any part of the last
// step's writes. Each row is what the folder holds on the next start.
TEST_F(FileStoreTest, CrashDuringFlushLeavesOldOrNewValues) {
    // From before to after one key changes, one goes and one comes, so a mix of old and new would
    // match neither.
    const Values before = {{"a", 1}, {"b", 2}};
    const Values after = {{"a", 5}, {"c", -3}};
    const std::string old_file = tt::serialize_progress(before);
    const std::string new_file = tt::serialize_progress(after);
    // Stands for "no such file", in contrast to the empty string of the first case, which is a
    // file of no bytes.
    const std::optional<std::string> none;
    struct Case {
        const char* moment;
        std::optional<std::string> main, tmp;
        Values expected;
    };
    // The rename is the moment the new values count. Until then the old file is the truth, even
    // where the tmp file is complete and its checksum right; it is thrown away and not read back.
    // With no old file that means starting empty.
    const Case cases[] = {
        {"tmp created, nothing written", old_file, "", before},
        {"tmp half written", old_file, new_file.substr(0, new_file.size() / 2), before},
        {"tmp written, all but the last byte kept", old_file,
         new_file.substr(0, new_file.size() - 1), before},
        {"tmp written, not synced: size kept, data lost", old_file,
         std::string(new_file.size(), '\0'), before},
        {"tmp synced, not renamed", old_file, new_file, before},
        {"renamed, folder not synced: old name kept", old_file, new_file, before},
        {"renamed", new_file, none, after},
        {"first flush: tmp half written", none, new_file.substr(0, 10), {}},
        {"first flush: tmp synced, not renamed", none, new_file, {}},
        {"first flush: renamed", new_file, none, after},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        log_.clear();
        // Some cases have no main file, so the one from the case before must go. The tmp file
        // needs no such step, since opening the store has removed it.
        fs::remove(main_file());
        if (c.main) write_bytes(main_file(), *c.main);
        if (c.tmp) write_bytes(tmp_file(), *c.tmp);

        tt::FileStore store(dir_, log_);
        EXPECT_EQ(store.snapshot(), c.expected);
        EXPECT_FALSE(fs::exists(tmp_file()));
        EXPECT_FALSE(fs::exists(damaged_file()));
        // Opening may clear the leftover but must not touch progress.txt.
        EXPECT_EQ(read_bytes(main_file()), c.main);
        // A leftover tmp file is what an interrupted flush leaves behind, not damage, so the
        // player is not warned.
        EXPECT_EQ(count_kind(log_, tt::LogKind::Warning) + count_kind(log_, tt::LogKind::Error), 0u)
            << all_lines(log_);
    }
}

TEST_F(FileStoreTest, FailedFlushKeepsTheOldFileAndTriesAgain) {
    const std::string old_file = tt::serialize_progress({{"a", 1}});
    struct Case {
        const char* step;
        std::function<void()> break_it, mend_it;
        const char* error;  // errno text
    };
    // Kept so that the limit can be put back; it holds for the whole process and would break later
    // tests.
    rlimit saved_limit{};
    getrlimit(RLIMIT_FSIZE, &saved_limit);
    const Case cases[] = {
        // A folder in the tmp file's place is moved aside, unless every place aside is taken.
        {"removing the leftover",
         [&] {
             fs::create_directory(tmp_file());
             // The bare name and .1 to .3 are the places a folder can be moved to. With all four
             // taken the tmp file's place cannot be freed, and the flush has to fail at its first
             // step.
             for (const char* n : {"", ".1", ".2", ".3"})
                 fs::create_directory(tmp_file() + ".damaged" + n);
         },
         [&] {
             fs::remove(tmp_file());
             for (const char* n : {"", ".1", ".2", ".3"}) fs::remove(tmp_file() + ".damaged" + n);
         },
         "File exists"},
        // A file size limit stops the write halfway, as a full disk would.
        {"writing",
         [&] {
             // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it
             // lets write fail with an error, as it does on a full disk.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = saved_limit;
             // The file needs 44 bytes: 23 for the header, 4 for the line of a, 17 for the
             // checksum. With 30 allowed the write starts and cannot finish.
             small.rlim_cur = 30;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] { setrlimit(RLIMIT_FSIZE, &saved_limit); }, "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        write_bytes(main_file(), old_file);
        log_.clear();
        // Opened before anything is broken, so that the failure belongs to the flush and not to
        // the opening.
        tt::FileStore store(dir_, log_);
        store.set("a", 2);
        c.break_it();
        // The result is kept and the damage mended before any check, because the size limit would
        // also hit files that the test program itself writes.
        const bool ok = store.flush();
        c.mend_it();

        EXPECT_FALSE(ok);
        ASSERT_EQ(count_kind(log_, tt::LogKind::Error), 1u) << all_lines(log_);
        EXPECT_TRUE(log_.contains(std::string("flush failed ") + c.step, tt::LogKind::Error));
        EXPECT_TRUE(log_.contains(c.error, tt::LogKind::Error)) << all_lines(log_);
        // The failed attempt worked on the tmp file alone, so the last good progress is still
        // there byte for byte.
        EXPECT_EQ(read_bytes(main_file()), old_file);
        EXPECT_FALSE(fs::exists(tmp_file()));

        // The change is still pending, so the next flush writes it.
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(tt::FileStore(dir_, log_).get("a"), 2);
    }
}

TEST_F(FileStoreTest, FailedRenameRemovesTheTmpFile) {
    tt::FileStore store(dir_, log_);
    store.set("a", 1);
    // A folder with something in it cannot be replaced by a rename. Writing the tmp file still
    // works, so the flush gets as far as its last step and has to clean up after itself.
    fs::create_directories(main_file() + "/in the way");
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(log_.contains("flush failed renaming", tt::LogKind::Error)) << all_lines(log_);
    EXPECT_FALSE(fs::exists(tmp_file()));
}

TEST_F(FileStoreTest, FolderThatCannotBeMadeIsSaidOnceAtOpen) {
    // A plain file where a parent folder is needed: no folder can be made below it, whoever runs
    // the test, root included.
    write_bytes(at("a file"), "x");
    tt::FileStore store(at("a file") + "/save", log_);
    EXPECT_EQ(store.saving(), tt::FileStore::Saving::Unwritable);
    ASSERT_EQ(log_.lines().size(), 1u) << all_lines(log_);
    EXPECT_TRUE(log_.contains("cannot make the folder", tt::LogKind::Error)) << all_lines(log_);
    EXPECT_TRUE(log_.contains("Not a directory", tt::LogKind::Error)) << all_lines(log_);
    EXPECT_NE(store.not_saving(), "");
    store.set("a", 1);
    // Each flush still returns false, so the caller knows, but the reason was logged at opening
    // and is not repeated.
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(log_.lines().size(), 1u) << all_lines(log_);
}

TEST_F(FileStoreTest, FlushWithoutChangesLeavesTheDiskAlone) {
    write_bytes(main_file(), tt::serialize_progress({{"a", 1}}));
    tt::FileStore store(dir_, log_);
    // Any write would now fail, so a true result proves nothing was written.
    fs::remove(main_file());
    fs::create_directories(main_file() + "/in the way");
    EXPECT_TRUE(store.flush());
    // Setting the value a key already has is no change, so the flush still has nothing to write.
    store.set("a", 1);
    EXPECT_TRUE(store.flush());
    // A real change makes the same flush fail, which proves that the obstacle works and that the
    // two results above were not luck.
    store.set("a", 3);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(log_.lines().size(), 1u) << all_lines(log_);
}

TEST_F(FileStoreTest, RefusesKeysTheFileCannotHold) {
    tt::FileStore store(dir_, log_);
    store.set("kept", 1);
    // Tab ends a key and a line feed ends its line, while a carriage return and an empty key are
    // refused by the parser. Written out, any of them would make the whole file unreadable at the
    // next start.
    for (const std::string key : {"tab\there", "cr\rhere", "lf\nhere", ""}) {
        SCOPED_TRACE(key);
        log_.clear();
        // set reports nothing to its caller; that the key was refused shows in the log and in has.
        store.set(key, 7);
        EXPECT_FALSE(store.has(key));
        ASSERT_EQ(count_kind(log_, tt::LogKind::Error), 1u);
        EXPECT_TRUE(log_.contains("refused the key", tt::LogKind::Error));
        // The log line shows the key but stays one line.
        EXPECT_EQ(log_.lines()[0].text.find_first_of("\t\r\n"), std::string::npos);
    }
    // A refused key must not stop the good ones from being saved.
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(tt::FileStore(dir_, log_).snapshot(), (Values{{"kept", 1}}));
}

namespace {

using Saving = tt::FileStore::Saving;

// Puts one key in the store at its start and asks for a flush, as a level button does.
class FlushOnStart : public tt::Component {
    TT_COMPONENT(FlushOnStart)
  public:
    // Assigned after add_component returns, so it is in place only because start runs later, in
    // the engine's step.
    int n = 0;
    // Runs inside a frame, where flush does not write at once; the write comes at the end of the
    // frame.
    void start() override {
        engine().store().set("Key" + std::to_string(n), n);
        engine().store().flush();
    }
};

// Runs `fn` in a child process that cannot read or write other users' files (root drops to
// nobody), and gives back what it returned, or "skipped" where the drop is impossible.
std::string unprivileged(const std::function<std::string()>& fn) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    // The child must leave by _exit at the end of this block. Returning would send a second copy
    // of the test program through the remaining tests.
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        // The group goes first: once the user id has been dropped, the process may no longer
        // change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            out = "skipped";
        else
            out = fn();
        (void)!::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    // Ends when the last writing end is closed, so the parent had to close its own copy before
    // this. It reads before waiting for the child, since a child with more text than the pipe
    // holds would block on its write while the parent waited.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

}  // namespace

TEST_F(FileStoreTest, ASecondStoreOnTheFolderReadsButNeverWritesIt) {
    const std::string saved = tt::serialize_progress({{"a", 1}});
    write_bytes(main_file(), saved);
    {
        // The scope decides when the owner lets go of the folder; the store opened after it must
        // get the lock.
        tt::FileStore owner(dir_, log_);
        ASSERT_EQ(owner.saving(), Saving::Yes) << all_lines(log_);
        EXPECT_EQ(owner.not_saving(), "");
        // The owner is in the middle of a flush: the second must not take its tmp file away.
        write_bytes(tmp_file(), "half a flush");

        // A separate log, so that the second copy's warning is not mixed with the owner's lines.
        tt::Log second_log;
        second_log.keep_in_memory(true);
        tt::FileStore second(dir_, second_log);
        EXPECT_EQ(second.saving(), Saving::OtherCopy);
        // Being refused the lock costs the right to save, not the right to read: the player still
        // sees the saved progress.
        EXPECT_EQ(second.snapshot(), (Values{{"a", 1}}));
        EXPECT_TRUE(second_log.contains("another copy of the game", tt::LogKind::Warning))
            << all_lines(second_log);
        EXPECT_NE(second.not_saving(), "");
        // These change the second store's memory alone. Were they written, a would fall from 1 to
        // 0 on disk.
        second.set("a", 0);
        second.set("b", 2);
        EXPECT_FALSE(second.flush());
        EXPECT_EQ(read_bytes(tmp_file()), "half a flush");
        EXPECT_EQ(read_bytes(main_file()), saved);

        // A damaged file seen by a copy that does not own the folder stays where it is.
        fs::remove(tmp_file());
        // An owner that opened this file would move it aside; without the lock, moving it could
        // take the file from under the store that is still writing.
        write_bytes(main_file(), "garbage");
        tt::FileStore third(dir_, second_log);
        EXPECT_TRUE(third.snapshot().empty());
        EXPECT_EQ(read_bytes(main_file()), "garbage");
        EXPECT_FALSE(fs::exists(damaged_file()));

        // The owner goes by its memory and does not read the file again, so its flush replaces the
        // garbage with good progress.
        owner.set("a", 5);
        ASSERT_TRUE(owner.flush());
    }
    // Once the owner has gone the folder is free for the next game.
    tt::FileStore next(dir_, log_);
    EXPECT_EQ(next.saving(), Saving::Yes);
    EXPECT_EQ(next.snapshot(), (Values{{"a", 5}}));
}

// A level list of thousands of buttons once synced the disk twice per button in one frame.
// The second window played on unsaved for good once the first closed (26 levels to 90 stars, 27
// on disk). Now it takes the folder over at its next flush, merging, so no star is lost.
TEST_F(FileStoreTest, TheSecondStoreTakesOverOnceTheOwnerHasGoneAndLosesNoStar) {
    write_bytes(main_file(),
                tt::serialize_progress({{"MusicOn", 1}, {"StarB1", 1}, {"StarB2", 1}}));
    tt::Log second_log;
    second_log.keep_in_memory(true);
    // Lives outside the owner's scope but is opened inside it, so it starts as the waiting copy
    // and is still there after the owner has closed.
    std::optional<tt::FileStore> second;
    int took_over = 0;
    {
        tt::FileStore owner(dir_, log_);
        second.emplace(dir_, second_log);
        // Called when the store gains the folder, for whoever shows values that the merge may have
        // changed.
        second->on_take_over = [&] { ++took_over; };
        ASSERT_EQ(second->saving(), Saving::OtherCopy);
        owner.set("StarB2", 3);  // the owner improves a level
        owner.set("StarB3", 2);  // and plays a new one
        ASSERT_TRUE(owner.flush());
        second->set("StarB1", 3);  // meanwhile the second improves another
        second->set("StarB2", 2);  // and one the owner has played better
        second->set("MusicOn", 0);
        // Flush is also where the store tries for the lock again; it fails here and will succeed
        // once the owner is gone.
        EXPECT_FALSE(second->flush()) << "not while the owner holds the folder";
        EXPECT_EQ(took_over, 0);
    }
    EXPECT_TRUE(second->flush());
    EXPECT_EQ(took_over, 1);
    EXPECT_EQ(second->saving(), Saving::Yes);
    EXPECT_EQ(second->not_saving(), "");
    EXPECT_TRUE(second_log.contains("this one saves again", tt::LogKind::Warning));
    // Traced by key: StarB1 is 1 on disk and 3 in memory and keeps 3; StarB2 is 3 and 2 and also
    // keeps 3; StarB3 is known to the disk alone and stays 2. For the stars the higher number
    // wins, but MusicOn becomes 0 although the disk has 1: a setting follows the copy that was
    // changed last, not the larger value.
    const Values merged = {{"MusicOn", 0}, {"StarB1", 3}, {"StarB2", 3}, {"StarB3", 2}};
    EXPECT_EQ(second->snapshot(), merged);
    // Memory and disk have to agree after the merge, otherwise the next flush could take something
    // back.
    EXPECT_EQ(tt::parse_progress(*read_bytes(main_file())), merged);
    // It owns the folder now: a third copy is the one that waits.
    tt::FileStore third(dir_, log_);
    EXPECT_EQ(third.saving(), Saving::OtherCopy);
}

// Removing progress.lock while a game ran let a second copy lock a new one: both saved, and the
// stars on disk went backwards.
TEST_F(FileStoreTest, ALockFileRemovedWhileOwnedIsTakenAgainAtTheNextFlush) {
    tt::FileStore owner(dir_, log_);
    ASSERT_EQ(owner.saving(), Saving::Yes);
    // Removing the file does not end the owner's lock, but that lock now hangs on a file without a
    // name. Another copy would make a new progress.lock and lock that, unaware of the owner.
    fs::remove(at("progress.lock"));
    owner.set("StarB1", 3);
    // flush notices that the file is gone and locks a new one before it writes.
    ASSERT_TRUE(owner.flush());
    EXPECT_TRUE(log_.contains("was removed; took it again", tt::LogKind::Warning))
        << all_lines(log_);
    tt::Log second_log;
    tt::FileStore second(dir_, second_log);
    EXPECT_EQ(second.saving(), Saving::OtherCopy) << "the new lock file is held";

    // Removed again, and this time the other copy is first to lock the new file.
    fs::remove(at("progress.lock"));
    tt::FileStore third(dir_, second_log);
    // This copy came after the removal and before the owner's next flush, so it holds the only
    // lock file that has a name.
    ASSERT_EQ(third.saving(), Saving::Yes);
    owner.set("StarB2", 1);
    EXPECT_FALSE(owner.flush()) << "the owner gives way rather than save beside it";
    EXPECT_EQ(owner.saving(), Saving::OtherCopy);
    // StarB2 is missing: the refused flush left the file as the earlier one wrote it.
    EXPECT_EQ(tt::parse_progress(*read_bytes(main_file())), (Values{{"StarB1", 3}}));
}

// The other copy meets the removed lock file first, while the owner still runs on the old one:
// it waits for the owner instead of locking the new file, so the two never both save.
TEST_F(FileStoreTest, AWaitingCopyLeavesARemovedLockFileToItsOwnerWhileThatRuns) {
    // Held by pointer so that the test can close the owner halfway through.
    auto owner = std::make_unique<tt::FileStore>(dir_, log_);
    tt::Log second_log;
    tt::FileStore second(dir_, second_log);
    ASSERT_EQ(second.saving(), Saving::OtherCopy);
    fs::remove(at("progress.lock"));
    second.set("StarB2", 2);
    // The missing lock file alone is no sign that the folder is free.
    EXPECT_FALSE(second.flush()) << "the owner still runs";
    EXPECT_EQ(second.saving(), Saving::OtherCopy);
    owner->set("StarB1", 3);
    ASSERT_TRUE(owner->flush());
    EXPECT_TRUE(log_.contains("was removed; took it again", tt::LogKind::Warning));
    EXPECT_FALSE(second.flush());
    // Still 0 after two tries: neither of them got the folder, not even for a moment.
    EXPECT_EQ(second.take_overs(), 0);
    owner.reset();
    EXPECT_TRUE(second.flush()) << "once the owner has gone the second saves";
    EXPECT_EQ(second.take_overs(), 1);
    // Taking over merges what the owner saved last with what the second copy had kept in memory
    // all along, through its refused flushes.
    EXPECT_EQ(tt::parse_progress(*read_bytes(main_file())), (Values{{"StarB1", 3}, {"StarB2", 2}}));
}

TEST_F(FileStoreTest, FlushesAskedForInOneFrameMakeOneWriteAtItsEnd) {
    tt::Engine e;
    auto owned = std::make_unique<tt::FileStore>(dir_, log_);
    // The engine owns the store from the next line on; the reference stays good for as long as the
    // engine keeps it.
    tt::FileStore& store = *owned;
    e.services().store = std::move(owned);
    for (int n = 1; n <= 2000; ++n)
        e.create_object("Level " + std::to_string(n))->add_component<FlushOnStart>()->n = n;
    // One step runs start on all 2000 components, and each of them sets its key and asks for a
    // flush.
    e.step(1.f / 60);
    EXPECT_EQ(store.disk_writes(), 1);
    // Durable by the end of the frame that asked.
    auto parsed = tt::parse_progress(*read_bytes(main_file()));
    ASSERT_TRUE(parsed);
    // The single write comes after the last request, so it carries all 2000 keys and not just
    // those set before the first one.
    EXPECT_EQ(parsed->size(), 2000u);
    EXPECT_EQ(parsed->at("Key2000"), 2000);
    e.step(1.f / 60);
    EXPECT_EQ(store.disk_writes(), 1) << "a frame without a flush writes nothing";
    // Outside a frame a flush writes at once.
    store.set("Key1", -1);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(store.disk_writes(), 2);
    EXPECT_EQ(tt::parse_progress(*read_bytes(main_file()))->at("Key1"), -1);
}

TEST_F(FileStoreTest, WhatStandsInTheFilesPlaceIsNeitherWaitedOnNorFollowed) {
    // A file of somebody else's that the link will point to; its contents show whether a write
    // went through the link.
    const std::string target = at("precious");
    struct Case {
        const char* what;
        std::function<void()> before_open, before_flush;
    };
    // The first two stand in the way when the store opens. The links are put there afterwards,
    // because opening clears a leftover tmp file and would take them away before the flush could
    // meet them.
    const Case cases[] = {
        // A blocking open of a FIFO waited for a writer for ever.
        {"progress.txt is a FIFO", [&] { ASSERT_EQ(::mkfifo(main_file().c_str(), 0644), 0); },
         [] {}},
        {"progress.txt is a folder", [&] { fs::create_directory(main_file()); }, [] {}},
        // Planted while the game runs: the flush wrote through it into the target.
        {"progress.txt.tmp is a link to a file", [] {},
         [&] { fs::create_symlink(target, tmp_file()); }},
        {"progress.txt.tmp is a link to nowhere", [] {},
         [&] { fs::create_symlink(at("nowhere"), tmp_file()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the folder, as an earlier case may have left a FIFO, a folder or a link behind.
        for (auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        write_bytes(target, "not the game's");
        c.before_open();
        tt::FileStore store(dir_, log_);
        EXPECT_TRUE(store.snapshot().empty());
        c.before_flush();
        store.set("a", 1);
        ASSERT_TRUE(store.flush()) << all_lines(log_);
        // symlink_status looks at the entry itself. A plain status would follow a link and could
        // report the target's type.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(main_file())));
        EXPECT_EQ(tt::parse_progress(*read_bytes(main_file()))->at("a"), 1);
        EXPECT_EQ(read_bytes(target), "not the game's");
        // A write through the dangling link would have created this file.
        EXPECT_FALSE(fs::exists(at("nowhere")));
        // Asked through symlink_status, since a link to nowhere counts as missing when it is
        // followed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(tmp_file())));
    }
}

TEST_F(FileStoreTest, DamagedCopiesAreNumberedAndTheNewestFewKept) {
    // Six damaged files for four places. The newest takes the plain name and the older ones move
    // up by one, so after round 6 copies 5, 4 and 3 are .1, .2 and .3, and 1 and 2 are gone.
    for (int round = 1; round <= 6; ++round) {
        write_bytes(main_file(), "damaged " + std::to_string(round));
        // Ends with the round, so the next one gets the lock and with it the right to move the
        // file aside.
        tt::FileStore store(dir_, log_);
        EXPECT_TRUE(store.snapshot().empty());
    }
    EXPECT_EQ(read_bytes(damaged_file()), "damaged 6");
    EXPECT_EQ(read_bytes(damaged_file() + ".1"), "damaged 5");
    EXPECT_EQ(read_bytes(damaged_file() + ".2"), "damaged 4");
    EXPECT_EQ(read_bytes(damaged_file() + ".3"), "damaged 3");
    EXPECT_FALSE(fs::exists(damaged_file() + ".4"));
}

TEST_F(FileStoreTest, AFullDiskIsSaidOnceThenCounted) {
    tt::FileStore store(dir_, log_);
    rlimit saved_limit{};
    getrlimit(RLIMIT_FSIZE, &saved_limit);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_limit;
    // Below the 44 bytes or more that a file with one key takes, so each of the flushes fails in
    // the same way.
    small.rlim_cur = 30;
    setrlimit(RLIMIT_FSIZE, &small);
    for (int n = 0; n < 50; ++n) {
        store.set("a", n);
        EXPECT_FALSE(store.flush());
    }
    // Lifted before the checks, which might have to print.
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    EXPECT_EQ(count_kind(log_, tt::LogKind::Error), 1u) << all_lines(log_);
    // The log stays short, but the count goes on, so nothing about the failures is lost.
    EXPECT_EQ(store.failed_flushes(), 50);
    EXPECT_NE(store.not_saving(), "");

    // The first flush that works closes the run of failures with one line: 50 in all, less the one
    // already logged, makes "49 more times".
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(count_kind(log_, tt::LogKind::Error), 2u) << all_lines(log_);
    EXPECT_TRUE(log_.contains("the same flush failure happened 49 more times")) << all_lines(log_);
    // The notice that progress is not being saved has to vanish by itself once saving works.
    EXPECT_EQ(store.not_saving(), "");
}

// Root reads and writes anything, so these run as nobody.
TEST_F(FileStoreTest, AFileThatCannotBeReadIsKeptAndAReadOnlyFolderSaysWhatItIs) {
    const std::string saved = tt::serialize_progress({{"StarB1", 3}});
    struct Case {
        const char* what;
        fs::perms folder, file;
        const char* saving;  // what the store says, as a number
        const char* line;    // in the log
    };
    const Case cases[] = {
        {"file without read permission", fs::perms::all, fs::perms::none, "2", "cannot read "},
        {"read-only folder",
         fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
             fs::perms::others_read | fs::perms::others_exec,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read, "3",
         "cannot write in the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
        write_bytes(main_file(), saved);
        fs::permissions(main_file(), c.file);
        fs::permissions(dir_, c.folder);
        // The child has its own copy of memory, so a log filled there would not be seen here. It
        // therefore uses a local log and sends the state, the result and the lines back as one
        // string.
        const std::string out = unprivileged([&] {
            tt::Log log;
            log.keep_in_memory(true);
            tt::FileStore store(dir_, log);
            // The change that would do harm: if the store took the unreadable file for a missing
            // one, the flush would put 0 over three saved stars.
            store.set("StarB1", 0);
            const bool flushed = store.flush();
            return std::to_string(static_cast<int>(store.saving())) +
                   (flushed ? " flushed\n" : " kept\n") + all_lines(log);
        });
        // Opened up again before the skip and the checks, so that the file can be read below and
        // TearDown can delete the folder however the test ends.
        fs::permissions(dir_, fs::perms::owner_all);
        fs::permissions(main_file(), fs::perms::owner_read | fs::perms::owner_write);
        if (out == "skipped") GTEST_SKIP() << "cannot run as another user here";
        // The first line is seven characters long with its line end, as in "2 kept\n".
        EXPECT_EQ(out.substr(0, 7), std::string(c.saving) + " kept\n") << out;
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        // Not damaged: nothing was set aside or written over, and nothing warned of a leftover.
        EXPECT_EQ(out.find("damaged"), std::string::npos) << out;
        EXPECT_EQ(out.find("leftover"), std::string::npos) << out;
        EXPECT_EQ(read_bytes(main_file()), saved);
        EXPECT_FALSE(fs::exists(damaged_file()));
    }
}

TEST(ProgressStoreAdd, CountersSaturateInsteadOfWrapping) {
    // An empty stored value leaves the key unset, and add then counts from 0. INT32_MAX - 1 plus 5
    // would pass the limit by 4 and has to stop at INT32_MAX, since a wrapped counter would turn
    // negative.
    const struct {
        std::optional<int32_t> stored;
        int32_t delta, expected;
    } cases[] = {
        {std::nullopt, 1, 1},       {5, 1, 6},
        {INT32_MAX, 1, INT32_MAX},  {INT32_MAX - 1, 5, INT32_MAX},
        {INT32_MIN, -1, INT32_MIN}, {-3, -2, -5},
    };
    for (const auto& c : cases) {
        tt::MemoryStore store;
        if (c.stored) store.set("k", *c.stored);
        // add returns the value after the limit was applied, and the next line checks that the
        // same value was stored.
        EXPECT_EQ(store.add("k", c.delta), c.expected);
        EXPECT_EQ(store.get("k", 0), c.expected);
    }
}

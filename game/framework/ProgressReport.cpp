/*
 * Turns played levels into checksummed lines of text and back, and keeps the newest of them in
 * memory and, where allowed, in a file. Loading runs through parse_report, which refuses the whole
 * file at the first broken rule; saving runs through serialize_report, and the two must agree on
 * column order and optional columns. ProgressReport tracks how many of its records came from the
 * file, so that take_over() can reread it and append what was played here. report_of() ties one
 * report to the engine and remakes it when the folder or profile changes.
 */
#include "game/framework/ProgressReport.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "engine/CheckedText.h"
#include "engine/Engine.h"
#include "engine/FileStore.h"
#include "engine/Files.h"
#include "game/framework/Money.h"
#include "game/framework/Profiles.h"
#include "game/framework/ShopTable.h"

namespace game {

namespace {

// Used for both writing and checking, so changing it makes existing files fail to parse.
constexpr std::string_view kHeader = "# tinytill report v1\n";
// The columns every line has. Two optional ones may follow, so a line holds 12 to 14.
constexpr size_t kColumns = 12;

// Canonical decimal of zero or more, so that a file that parses is what we would write.
bool parse_count(std::string_view s, int32_t& out) {
    // Nine digits reach 999,999,999 at most, which fits 32 bits, so the sum below needs no
    // overflow test. "0" passes, while "007", "-1" and an empty column fail and leave `out`
    // untouched.
    if (s.empty() || s.size() > 9 || (s[0] == '0' && s.size() > 1)) return false;
    int32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

bool valid_when(std::string_view s) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (s.size() != 20) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // A '0' in the pattern stands for any digit, and the other characters must match exactly.
        // The length test above keeps the index inside it.
        const char want = "0000-00-00T00:00:00Z"[i];
        if (want == '0' ? (c < '0' || c > '9') : c != want) return false;
    }
    return true;
}

bool valid_shop(std::string_view s) {
    return shop_row(s) != nullptr;
}

// Empty columns are kept, so "a\t\tb" gives three and an empty line gives one. The views point
// into the caller's bytes, which must outlive them.
std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> out;
    for (;;) {
        const size_t tab = line.find('\t');
        out.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return out;
        line.remove_prefix(tab + 1);
    }
}

}  // namespace

std::string utc_time_text(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    // A four-digit year gives 20 characters, the length valid_when() asks for.
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::optional<std::vector<LevelRecord>> parse_report(std::string_view bytes, std::string* why) {
    // `why` may be null, so the reason is stored only when somebody wants it.
    auto fail = [why](std::string reason) -> std::optional<std::vector<LevelRecord>> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // Checked before the checksum and the lines are worked through, so an oversized file costs
    // little.
    if (bytes.size() > max_report_file_bytes) return fail("the file is too large");
    const auto lines = tt::checked_lines(bytes, kHeader, why);
    if (!lines) return std::nullopt;

    std::vector<LevelRecord> out;
    std::string_view rest = *lines;
    int line_no = 1;
    while (!rest.empty()) {
        ++line_no;
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        const std::string at = "line " + std::to_string(line_no) + ": ";
        const auto cols = split_tabs(line);
        if (cols.size() < kColumns || cols.size() > kColumns + 2)
            return fail(at + "expected " + std::to_string(kColumns) + " to " +
                        std::to_string(kColumns + 2) + " columns, found " +
                        std::to_string(cols.size()));
        LevelRecord r;
        if (!valid_when(cols[0])) return fail(at + "the time is not YYYY-MM-DDTHH:MM:SSZ");
        // Copied into a string, so the record does not depend on the file's bytes.
        r.when = cols[0];
        if (!valid_shop(cols[1])) return fail(at + "the shop is not " + shop_names());
        r.shop = cols[1];
        if (cols[3] != "passed" && cols[3] != "failed")
            return fail(at + "the result is not passed or failed");
        r.passed = cols[3] == "passed";
        // The two arrays run in step: counts[i] is read from column where[i]. The gaps, 0, 1 and
        // 3, are the text columns handled above. Messages count from 1, so a bad `served`, at
        // index 5, is reported as column 6.
        int32_t* counts[] = {&r.level,        &r.stars,      &r.served,
                             &r.customers,    &r.wrongKeys,  &r.refusedNotes,
                             &r.refusedCoins, &r.leftUnpaid, &r.seconds};
        const size_t where[] = {2, 4, 5, 6, 7, 8, 9, 10, 11};
        for (size_t i = 0; i < std::size(where); ++i)
            if (!parse_count(cols[where[i]], *counts[i]))
                return fail(at + "column " + std::to_string(where[i] + 1) +
                            " is not a count in canonical decimal");
        // After the twelve: the moves made before their hand showed (a count), then the money
        // (a word), each only when the level had it.
        size_t extra = kColumns;
        // The first character tells the optional columns apart: a digit means the count, anything
        // else is tried as money. A 13th column of "7" is therefore moves and "eur" is money, and
        // with both the count must come first.
        if (extra < cols.size() && !cols[extra].empty() && cols[extra][0] >= '0' &&
            cols[extra][0] <= '9') {
            int32_t before = 0;
            if (!parse_count(cols[extra], before))
                return fail(at + "column 13 is not a count in canonical decimal");
            r.beforeHand = before;
            ++extra;
        }
        // parse_count() allows far larger numbers, so the limit on stars is kept here.
        if (r.stars > 3) return fail(at + "more than 3 stars");
        if (extra < cols.size()) {
            // Only a real currency is written, so that a line means one thing.
            std::string_view money = cols[extra];
            const bool cents = money.ends_with("+cents");
            // Six is the length of "+cents", so "eur+cents" is looked up as "eur". The record
            // below still takes the whole column.
            if (cents) money.remove_suffix(6);
            const auto kind = CurrencyByCode(money);
            // Play money is written by leaving the column out, so spelling it out is refused.
            if (!kind || *kind == CurrencyKind::Play)
                return fail(at + "the money is not eur, gbp or usd (with +cents or not)");
            r.money = cols[extra];
            ++extra;
        }
        // Catches a column nobody claimed. With 14 columns and "eur" in the 13th, `extra` stops at
        // 13 and the line fails.
        if (extra != cols.size())
            return fail(at + "expected " + std::to_string(extra) + " columns, found " +
                        std::to_string(cols.size()));
        out.push_back(std::move(r));
        // Tested after adding, so exactly max_report_records lines are accepted and one more fails
        // the file.
        if (out.size() > max_report_records) return fail(at + "more lines than the report keeps");
    }
    return out;
}

std::string serialize_report(const std::vector<LevelRecord>& records) {
    std::string out(kHeader);
    for (const LevelRecord& r : records) {
        // Follows the file's column order from the fifth on. A change here needs the same change
        // in the index table of parse_report().
        const int32_t counts[] = {r.stars,        r.served,       r.customers,  r.wrongKeys,
                                  r.refusedNotes, r.refusedCoins, r.leftUnpaid, r.seconds};
        out += r.when + "\t" + r.shop + "\t" + std::to_string(r.level) + "\t" +
               (r.passed ? "passed" : "failed");
        for (int32_t c : counts) out += "\t" + std::to_string(c);
        // Tests whether a value is present, not its size, so a count of 0 is still written and
        // read back as 0.
        if (r.beforeHand) out += "\t" + std::to_string(*r.beforeHand);
        if (r.money != "play") out += "\t" + r.money;
        out += "\n";
    }
    return tt::seal_with_checksum(std::move(out));
}

ProgressReport::ProgressReport(std::string folder, tt::Log& log, bool writable)
    : folder_(std::move(folder)), log_(log), writable_(writable) {
    // Without a folder the path stays empty and nothing is read, and add() works in memory.
    if (folder_.empty()) return;
    path_ = (std::filesystem::path(folder_) / "report.txt").string();
    load();
}

void ProgressReport::load() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(path_, ec);
    // A missing file is the normal first start, so it passes without a warning.
    if (!fs::exists(st)) return;
    std::string why;
    std::optional<std::vector<LevelRecord>> parsed;
    // Something else under that name, such as a folder, counts as damaged. In the size test that
    // follows, file_size gives a huge number on error, so the error code is checked after it and
    // the read is left to report the trouble.
    if (!fs::is_regular_file(st)) {
        why = "it is not a regular file";
    } else if (fs::file_size(path_, ec) > max_report_file_bytes && !ec) {
        why = "the file is too large";
    } else if (auto bytes = tt::read_regular(path_, &why)) {
        parsed = parse_report(*bytes, &why);
    } else {
        // Not damaged: the lines may be whole, so they are neither moved nor written over.
        log_.warning("progress report: cannot read " + path_ + ": " + why +
                     "; it is left as it is, and the levels played now are not added to it");
        // Turning writing off keeps add() from replacing the file, and the second flag makes a
        // later take_over() return at once.
        writable_ = false;
        unreadable_ = true;
        return;
    }
    if (parsed) {
        records_ = std::move(*parsed);
        // Marks where the file's lines end and the levels played here begin.
        loaded_ = records_.size();
        return;
    }
    if (!writable_) {
        log_.warning("progress report: " + path_ + " is damaged (" + why +
                     "); another game owns the folder, so it is left as it is");
        return;
    }
    // Set aside, never in the way: the game goes on with an empty report.
    const std::string damaged = path_ + ".damaged";
    // Moved before any new write, which would otherwise go to the same path and replace the
    // damaged bytes.
    if (tt::set_aside(path_) != 0) {
        log_.warning("progress report: " + path_ + " is damaged (" + why +
                     ") and cannot be moved to " + damaged + "; starting an empty report");
        return;
    }
    log_.warning("progress report: " + path_ + " is damaged (" + why + "); moved it to " + damaged +
                 " and started an empty report");
}

bool ProgressReport::add(LevelRecord r) {
    // Replaces whatever time the caller put in the record.
    r.when = utc_time_text(clock());
    records_.push_back(std::move(r));
    if (records_.size() > max_report_records) {
        const size_t gone = records_.size() - max_report_records;
        records_.erase(records_.begin(), records_.begin() + static_cast<long>(gone));
        // The oldest lines go from the front, so the mark moves back with them. With 1000 loaded
        // and one added, one goes and loaded_ becomes 999, which still points at the new record.
        // The min keeps it from passing below zero.
        loaded_ -= std::min(loaded_, gone);
    }
    if (folder_.empty() || !writable_) return true;
    if (defer) {
        // After the store's write of the same frame: a kill between the two can leave a level's
        // stars without its report line, never a line for stars that were not kept.
        if (!due_) defer([this] { write(); });
        // Further records before the write runs share it, since write() takes records_ as they are
        // then. True here means queued, and a later failure shows through failed().
        due_ = true;
        return true;
    }
    return write();
}

void ProgressReport::take_over() {
    // Nothing to do in memory, when this copy already writes, or when the file could not be read.
    if (folder_.empty() || writable_ || unreadable_) return;
    // The lines the other copy wrote meanwhile, then the ones played here, oldest first.
    std::vector<LevelRecord> mine(
        records_.begin() + static_cast<long>(std::min(loaded_, records_.size())), records_.end());
    // Cleared first because load() leaves records_ alone when the file is missing or damaged, and
    // the lines played here would then appear twice.
    records_.clear();
    // Set before load(), which moves a damaged file aside only for a report that may write.
    writable_ = true;
    load();
    for (LevelRecord& r : mine) records_.push_back(std::move(r));
    // The merge can pass the limit: 998 lines from the file and 5 from here drop the 3 oldest.
    if (records_.size() > max_report_records)
        records_.erase(records_.begin(),
                       records_.begin() + static_cast<long>(records_.size() - max_report_records));
    // The records were moved out, but the vector keeps its size, so this still tells whether
    // anything was played here. If not, there is nothing to add to the file.
    if (mine.empty()) return;
    if (defer) {
        if (!due_) defer([this] { write(); });
        due_ = true;
    } else {
        write();
    }
}

bool ProgressReport::write() {
    // Cleared before trying, so that the next record queues a write again even when this one
    // fails.
    due_ = false;
    std::error_code ec;
    // A folder that already exists is not an error, so this can run before each write.
    std::filesystem::create_directories(folder_, ec);
    std::string why;
    if (ec)
        why = "making the folder " + folder_ + ": " + ec.message();
    else if (tt::write_file_durably(folder_, path_, serialize_report(records_), &why))
        return true;
    // A disk that stays full fails every level the same way: said once, then counted.
    if (why != last_failure_) {
        log_.error("progress report: writing " + path_ + " failed " + why);
        last_failure_ = why;
    }
    // Nothing clears this flag, so failed() stays true for the life of this report object.
    failed_ = true;
    return false;
}

namespace {
// Held in the engine's statics, so each engine has its own report and no global is needed.
struct ReportSlot {
    std::unique_ptr<ProgressReport> report;
    std::string whose;  // the folder and profile it was made for
};
}  // namespace

std::string report_not_saving(tt::Engine& e) {
    // Looks at the slot directly and not through report_of(), so asking for the note does not
    // create a report.
    const ReportSlot& slot = e.statics<ReportSlot>();
    return slot.report && slot.report->failed() ? "save.failed" : "";
}

// The returned reference lasts until a call finds another folder or profile and replaces the
// report, so fetch it afresh and do not store it.
ProgressReport& report_of(tt::Engine& e) {
    ReportSlot& slot = e.statics<ReportSlot>();
    // Each child's report lies beside their own store, so it is made again when another plays.
    const Profiles* profiles = profiles_of(e);
    const auto* file = profiles ? profiles->file() : dynamic_cast<const tt::FileStore*>(&e.store());
    const std::string folder = file ? file->folder() : "";
    // The number is needed because profiles in memory share an empty folder: the second one gives
    // "\n2", distinct from the first one's "\n1".
    const std::string whose = folder + "\n" + std::to_string(profiles ? profiles->current() : 1);
    if (!slot.report || slot.whose != whose) {
        // Only the game that saves progress writes the report beside it.
        const bool saving = file && file->saving() == tt::FileStore::Saving::Yes;
        slot.report = std::make_unique<ProgressReport>(folder, e.log(), saving);
        slot.whose = whose;
        // Can be set after construction because the constructor reads and does not write.
        slot.report->defer = [&e](std::function<void()> f) { e.after_store_write(std::move(f)); };
        if (file && !saving)
            // Found through the engine when it happens: by then another child's report may
            // stand in the slot.
            const_cast<tt::FileStore*>(file)->on_take_over = [&e, whose] {
                ReportSlot& now = e.statics<ReportSlot>();
                // Compares the owner again, so a takeover of one child's folder does not reach the
                // report of another. `whose` is captured by value because the local is gone by
                // then.
                if (now.report && now.whose == whose) now.report->take_over();
            };
    }
    return *slot.report;
}

}  // namespace game

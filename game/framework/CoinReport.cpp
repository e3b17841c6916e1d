/*
 * Keeps a child's coin game rounds in memory and mirrors them to a tab-separated text file that
 * ends in a checksum. One slot per engine holds the current list. Both the reader and the adder go
 * through slot_of, which loads the file on first use, reloads when the file or child changes, and
 * merges when this process gains the right to write. Adding a round changes the list at once and
 * queues a rewrite of the whole file. Parsing is all or nothing, so one bad line rejects the file.
 */
#include "game/framework/CoinReport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/Crc32.h"
#include "engine/Engine.h"
#include "engine/FileStore.h"
#include "engine/Files.h"
#include "game/framework/Money.h"
#include "game/framework/Profiles.h"
#include "game/framework/ProgressReport.h"

namespace game {

namespace {

// Matched byte for byte when reading: after a change here, existing files count as damaged and are
// set aside.
constexpr std::string_view kHeader = "# tinytill coins v1\n";
constexpr std::string_view kCrcPrefix = "# crc32 ";
// Prefix 8, hex digits 8, newline 1: the last 17 bytes of a file.
constexpr size_t kCrcLine = kCrcPrefix.size() + 8 + 1;
constexpr std::string_view kSkills[] = {"find", "more", "make", "fewest"};

std::string crc_text(std::string_view bytes) {
    // Eight hex digits and the terminating zero.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", tt::crc32(bytes));
    return buf;
}

}  // namespace

std::optional<std::vector<CoinRecord>> parse_coin_report(std::string_view bytes, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<std::vector<CoinRecord>> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (bytes.size() > max_report_file_bytes) return fail("the file is too large");
    if (!bytes.starts_with(kHeader)) return fail("line 1 is not \"# tinytill coins v1\"");
    // Checked before the cut below, so the body holds at least the header and body.back() has a
    // character to read. A report without records passes.
    if (bytes.size() < kHeader.size() + kCrcLine || bytes.back() != '\n')
        return fail("there is no whole checksum line (truncated)");
    const std::string_view body = bytes.substr(0, bytes.size() - kCrcLine);
    const std::string_view crc_line = bytes.substr(body.size());
    if (body.back() != '\n' || !crc_line.starts_with(kCrcPrefix))
        return fail("the last line is not a checksum line");
    // Compared as text, so the digits must be lowercase. The sum covers the header and the
    // records, not its own line.
    if (crc_line.substr(kCrcPrefix.size(), 8) != crc_text(body)) return fail("checksum mismatch");
    std::vector<CoinRecord> out;
    std::string_view rest = body.substr(kHeader.size());
    for (int line_no = 2; !rest.empty(); ++line_no) {
        const std::string_view line = rest.substr(0, rest.find('\n'));
        // The body is known to end in a newline, so find always succeeds and the extra 1 never
        // runs past the end.
        rest.remove_prefix(line.size() + 1);
        std::vector<std::string_view> cols;
        for (size_t from = 0;;) {
            const size_t tab = line.find('\t', from);
            // On the last column tab is npos; the count is then huge and substr stops at the
            // line's end. An empty line gives one empty column and fails the count of 7.
            cols.push_back(line.substr(from, tab - from));
            if (tab == std::string_view::npos) break;
            from = tab + 1;
        }
        // The time, the money and the skill as ProgressReport.h's words; the counts canonical.
        const std::string at = "line " + std::to_string(line_no) + ": ";
        if (cols.size() != 7) return fail(at + "expected 7 columns");
        CoinRecord r;
        r.when = cols[0];
        bool when_ok = r.when.size() == 20;
        for (size_t i = 0; when_ok && i < 20; ++i) {
            // A 0 in the pattern stands for any digit; other characters must match exactly. Only
            // the shape is tested, not the calendar.
            const char want = "0000-00-00T00:00:00Z"[i];
            when_ok = want == '0' ? r.when[i] >= '0' && r.when[i] <= '9' : r.when[i] == want;
        }
        if (!when_ok) return fail(at + "the time is not YYYY-MM-DDTHH:MM:SSZ");
        if (!CurrencyByCode(cols[1])) return fail(at + "the money is not play, eur, gbp or usd");
        r.money = cols[1];
        if (std::find(std::begin(kSkills), std::end(kSkills), cols[2]) == std::end(kSkills))
            return fail(at + "the skill is not find, more, make or fewest");
        r.skill = cols[2];
        int32_t* counts[] = {&r.tasks, &r.firstTry, &r.mistakes, &r.seconds};
        for (size_t i = 0; i < 4; ++i) {
            const std::string_view s = cols[3 + i];
            // Nine digits at most, so 999999999 still fits int32_t and stoi cannot throw. "0" is
            // accepted, "07" is not.
            if (s.empty() || s.size() > 9 || (s[0] == '0' && s.size() > 1) ||
                s.find_first_not_of("0123456789") != std::string_view::npos)
                return fail(at + "column " + std::to_string(4 + i) + " is not a count");
            *counts[i] = std::stoi(std::string(s));
        }
        out.push_back(std::move(r));
        if (out.size() > max_report_records) return fail(at + "more lines than the report keeps");
    }
    return out;
}

std::string serialize_coin_report(const std::vector<CoinRecord>& records) {
    std::string out(kHeader);
    for (const CoinRecord& r : records)
        out += r.when + "\t" + r.money + "\t" + r.skill + "\t" + std::to_string(r.tasks) + "\t" +
               std::to_string(r.firstTry) + "\t" + std::to_string(r.mistakes) + "\t" +
               std::to_string(r.seconds) + "\n";
    return out + std::string(kCrcPrefix) + crc_text(out) + "\n";
}

namespace {

// writable is false both when another process owns the folder and when the file could not be read;
// unreadable tells the two apart, as only the first may later turn writable.
struct CoinSlot {
    bool loaded = false;
    std::string whose;  // the file and the child the records are for
    std::string path;
    bool writable = false;
    bool unreadable = false;  // there, but not read: never written over
    size_t from_file = 0;     // the records read from the file
    std::vector<CoinRecord> records;
};

// Reads the slot's file into its records; a damaged one is set aside when the folder is ours.
void read_file(tt::Engine& e, CoinSlot& slot) {
    slot.records.clear();
    slot.from_file = 0;
    std::error_code ec;
    if (slot.path.empty() || !std::filesystem::exists(slot.path, ec)) return;
    std::string why;
    if (auto bytes = tt::read_regular(slot.path, &why)) {
        if (auto parsed = parse_coin_report(*bytes, &why)) {
            slot.records = std::move(*parsed);
            slot.from_file = slot.records.size();
            return;
        }
        // unreadable stays false here, so slot_of can try the file again after a takeover.
        if (!slot.writable) return;  // another game owns the folder: left as it is
        // Once moved, the slot stays writable with no records, and the next round creates a new
        // file. If the move fails, the code falls through and blocks writing.
        if (tt::set_aside(slot.path) == 0) {
            e.log().warning("coin games: " + slot.path + " is damaged (" + why + "); moved it to " +
                            slot.path + ".damaged and started anew");
            return;
        }
    }
    e.log().warning("coin games: cannot read " + slot.path + " (" + why +
                    "); it is left as it is and not written over");
    slot.writable = false;
    slot.unreadable = true;
}

// The slot for the child playing now: their folder is the one their report.txt is in.
CoinSlot& slot_of(tt::Engine& e) {
    CoinSlot& slot = e.statics<CoinSlot>();
    const ProgressReport& report = report_of(e);
    const std::string path =
        report.path().empty()
            ? ""
            : (std::filesystem::path(report.path()).parent_path() / "coins.txt").string();
    // A child removed and another made in their place has the same file, and none of the rounds.
    const Profiles* profiles = profiles_of(e);
    const std::string whose = path + "\n" + std::to_string(profiles ? profiles->current() : 1);
    if (slot.loaded && whose == slot.whose) {
        // With 3 records read and 2 played since, the last 2 are saved; if the file now holds 4,
        // the list ends with 6.
        if (!slot.writable && !slot.unreadable && report.writes()) {
            // The other window has closed and this one took the folder over: the rounds it
            // wrote meanwhile, then the ones played here.
            std::vector<CoinRecord> mine(
                slot.records.begin() +
                    static_cast<std::ptrdiff_t>(std::min(slot.from_file, slot.records.size())),
                slot.records.end());
            // Set before reading, because read_file consults it for a damaged file and may clear
            // it again.
            slot.writable = true;
            read_file(e, slot);
            for (CoinRecord& r : mine) slot.records.push_back(std::move(r));
        }
        return slot;
    }
    slot = {true, whose, path, report.writes(), false, 0, {}};
    read_file(e, slot);
    return slot;
}

}  // namespace

const std::vector<CoinRecord>& coin_records(tt::Engine& e) {
    return slot_of(e).records;
}

bool add_coin_record(tt::Engine& e, CoinRecord r) {
    CoinSlot& slot = slot_of(e);
    // Replaces whatever time the caller put in.
    r.when = utc_time_text(report_of(e).clock());
    slot.records.push_back(std::move(r));
    if (slot.records.size() > max_report_records) {
        slot.records.erase(slot.records.begin());
        // The oldest record leaves from the front, where those read from the file stand, so their
        // count shrinks too, stopping at 0.
        slot.from_file -= std::min<size_t>(slot.from_file, 1);
    }
    // The round stays in memory either way. Having no path counts as success; a path that may not
    // be written does not.
    if (!slot.writable) return slot.path.empty();
    // After the store's write of the frame, as report.txt is.
    e.after_store_write([&e, path = slot.path] {
        // Looked up when the write runs: it saves the list as it is then, and skips if the slot
        // has moved to another file. A failed write is only logged, since true was already
        // returned.
        CoinSlot& now = e.statics<CoinSlot>();
        if (now.path != path) return;
        std::string why;
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (!tt::write_file_durably(folder, path, serialize_coin_report(now.records), &why))
            e.log().error("coin games: writing " + path + " failed " + why);
    });
    return true;
}

}  // namespace game

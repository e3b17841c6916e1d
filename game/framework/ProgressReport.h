#pragma once
// The progress report for parents: `report.txt` in the save folder, beside the progress store,
// in the store's shape:
//
//   # tinytill report v1\n
//   when<TAB>shop<TAB>level<TAB>result<TAB>stars<TAB>served<TAB>customers<TAB>wrongKeys<TAB>
//       refusedNotes<TAB>refusedCoins<TAB>leftUnpaid<TAB>seconds[<TAB>beforeHand][<TAB>money]\n
//                                                                     one per level played
//   # crc32 xxxxxxxx\n         CRC-32 (zlib) of every byte before this line, lowercase hex
//
// Lines run oldest first. `when` is the UTC time the level ended, "YYYY-MM-DDTHH:MM:SSZ"; `shop`
// is a shop's name in the shop table (ShopTable.h); `result` passed or failed; the rest are decimal
// integers of zero or more in canonical form: stars earned, customers who paid, customers of the
// level, calculator keys pressed that were not taken, notes and coins dropped that were not taken,
// customers who left unpaid, and the seconds the level was played (the pause does not count).
// A level played with the hands waiting (the corner's "HandsFade") has a 13th column: the right
// moves made before their hand showed; other lines keep their twelve, as they always had.
// After it, `money`: the money the level was played in, "eur", "gbp" or "usd", with "+cents" when
// its prices had cents; a level played in play money has no such column, as every line did before.
// At most `max_records` lines: the oldest go first.
//
// Durability is the store's: the whole file is written through write_file_durably at every
// level end, after the store's write of that frame. A damaged file is set aside as the store's
// are (`report.txt.damaged`, older ones `.damaged.1` to `.3`) with a warning and the report
// starts empty; one that cannot be read is left as it is and not written over. The game goes
// on, and the progress store is not touched. Nothing in it leaves the device.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tt {
class Engine;
class Log;
}  // namespace tt

namespace game {

struct LevelRecord {
    std::string when;  // "YYYY-MM-DDTHH:MM:SSZ"
    std::string shop;  // a shop table row's name
    int32_t level = 0;
    bool passed = false;
    int32_t stars = 0;
    int32_t served = 0;
    int32_t customers = 0;
    int32_t wrongKeys = 0;
    int32_t refusedNotes = 0;
    int32_t refusedCoins = 0;
    int32_t leftUnpaid = 0;
    int32_t seconds = 0;
    std::optional<int32_t> beforeHand;  // only when the hands waited
    std::string money = "play";         // "play", "eur", "eur+cents", "gbp", ... (Money.h's codes)

    // In 64 bits: three counts of up to 999,999,999 each.
    int64_t mistakes() const {
        return int64_t{wrongKeys} + int64_t{refusedNotes} + int64_t{refusedCoins};
    }
    friend bool operator==(const LevelRecord&, const LevelRecord&) = default;
};

inline constexpr size_t max_report_records = 1000;
inline constexpr size_t max_report_file_bytes = 1u << 20;

// Pure functions, shared by the report and its tests. On failure `why` says which rule broke
// and on which line.
std::optional<std::vector<LevelRecord>> parse_report(std::string_view bytes,
                                                     std::string* why = nullptr);
std::string serialize_report(const std::vector<LevelRecord>& records);
std::string utc_time_text(std::time_t t);

class ProgressReport {
  public:
    // Reads `folder`/report.txt now; an empty folder keeps the report in memory only. A report
    // that may not write (another game owns the folder) reads the file and never changes it.
    ProgressReport(std::string folder, tt::Log& log, bool writable = true);

    const std::vector<LevelRecord>& records() const { return records_; }
    // Stamps the record with the clock's time, keeps the newest `max_report_records` and writes
    // the file, through `defer` when set. False when it could not be made durable (the record is
    // kept in memory).
    bool add(LevelRecord r);
    const std::string& path() const { return path_; }
    // Whether levels added are written to the file (a folder, and this game owns it).
    bool writes() const { return !folder_.empty() && writable_; }
    // Whether a write has failed (the device full or read-only), for the note on screen.
    bool failed() const { return failed_; }
    // The store beside it has taken the folder over from another copy: the file is read again
    // and the levels played here meanwhile are added after its lines.
    void take_over();

    std::function<std::time_t()> clock = [] { return std::time(nullptr); };
    // Where the write goes when a record is added; unset, it is written at once.
    std::function<void(std::function<void()>)> defer;

  private:
    void load();
    bool write();
    bool due_ = false, failed_ = false, unreadable_ = false;
    size_t loaded_ = 0;  // the lines read from the file
    std::string last_failure_;
    std::string folder_, path_;
    tt::Log& log_;
    bool writable_;
    std::vector<LevelRecord> records_;
};

// The report beside this engine's progress store, made on first use (in memory only when the
// store is not on disk).
ProgressReport& report_of(tt::Engine& e);
// The language key of the note to show when the report could not be written, or "" (also
// while no report has been made).
std::string report_not_saving(tt::Engine& e);

}  // namespace game

#pragma once
// The progress store on disk: `progress.txt` in a save folder.
//
//   # tinytill progress v1\n
//   key<TAB>value\n            one per key, keys in strictly increasing byte order
//   # crc32 xxxxxxxx\n         CRC-32 (zlib) of every byte before this line, lowercase hex
//
// Values are written in their one canonical decimal form ("-12", never "+12", "012" or "-0"), and
// the reader accepts only that form, so a file that parses is byte for byte what we would write.
//
// One game owns a save folder at a time: the store holds an advisory lock (flock) on
// `progress.lock` in the folder for as long as it lives. A store that finds the lock taken reads
// the file, plays on in memory and never writes, removes or renames anything in the folder.
//
// Durability: flush() writes `progress.txt.tmp` (created afresh, never through a link), fsyncs
// it, renames it over `progress.txt` and fsyncs the folder. A crash at any point leaves either
// the old file or the new one; a leftover tmp file is removed when the store opens. A damaged
// file is renamed to `progress.txt.damaged` (older ones move on to `.damaged.1` ... `.damaged.3`),
// a warning says so, and the store starts empty. A whole file (its checksum right) with a value
// this version cannot hold loses that key alone, with a warning. A file that exists but cannot be
// read (no permission, an I/O error) is not damaged: it is left alone and the store saves nothing,
// so it is never replaced by an empty one.
//
// Inside a frame the engine holds flushes: each flush() marks one as due and the frame ends with
// a single write, so many writes in one frame cost one fsync and are still durable by the
// frame's end.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Services.h"

namespace tt {

// Files larger than this are treated as damaged rather than read into memory.
inline constexpr size_t max_progress_file_bytes = 16u << 20;

// Pure functions, shared by the store and the fuzzer. On failure `why` (if given) says what
// rule the bytes broke and on which line.
// With `dropped`, a line whose value cannot be held (not a number, past 32 bits) is left out and
// listed there instead of refusing the whole file; every other rule still refuses it.
std::optional<std::map<std::string, int32_t>> parse_progress(
    std::string_view bytes, std::string* why = nullptr,
    std::vector<std::string>* dropped = nullptr);
std::string serialize_progress(const std::map<std::string, int32_t>& values);

// A key the file can hold: not empty, no tab, CR or LF. The empty key is refused because it
// only ever comes from a caller that forgot to build the name.
bool valid_file_store_key(std::string_view key);

// How many set-aside copies of damaged files are kept, the newest included.
inline constexpr int kept_damaged_copies = 4;

// Moves a damaged `path` to `path`.damaged, the older copies on to .damaged.1 ... .3 (the
// oldest beyond them goes). 0, or the errno of the failed rename.
int set_aside(const std::string& path);

// The store's durable write, for other files of the save folder: `bytes` go whole to a fresh
// `path`.tmp (never opened through a link), which is synced and renamed over `path`, and the
// folder is synced. False, with the failed step and its reason in `why`, when any step fails;
// `path` then still holds its old bytes. `opened` says whether the tmp file was made.
bool write_file_durably(const std::string& folder, const std::string& path, std::string_view bytes,
                        std::string* why = nullptr, bool* opened = nullptr);

class FileStore : public ProgressStore {
  public:
    // Makes the folder (mkdir -p), takes its lock and reads `folder`/progress.txt, all now.
    FileStore(std::string folder, Log& log);
    ~FileStore() override;
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;

    bool has(const std::string& key) const override { return values_.count(key) != 0; }
    int32_t get(const std::string& key, int32_t fallback = 0) const override;
    void set(const std::string& key, int32_t value) override;
    void erase(const std::string& key) override { dirty_ |= values_.erase(key) != 0; }
    // Skips the disk when nothing changed since the last successful flush (or since a clean
    // load). A store that started without a readable file writes one on its first flush.
    // Inside a held frame this only marks a flush as due and returns true.
    bool flush() override;
    void hold_flushes() override { held_ = true; }
    void release_flushes() override;
    std::map<std::string, int32_t> snapshot() const override { return values_; }
    std::string not_saving() const override;
    std::string not_saving_key() const override;

    enum class Saving {
        Yes,
        OtherCopy,   // another game holds the folder's lock
        Unreadable,  // progress.txt exists but cannot be read; it is kept as it is
        Unwritable,  // the folder cannot be made or written
    };
    Saving saving() const { return saving_; }
    // What stopped saving, for the log and error messages ("" while saving).
    const std::string& saving_problem() const { return problem_; }
    // Flushes that failed since the store opened (disk full, folder gone read-only...).
    int failed_flushes() const { return failed_flushes_; }
    // Times the file was written, for checking that flushes are batched.
    int disk_writes() const { return disk_writes_; }

    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }

    // Called after every flush that wrote the file: a browser keeps the folder in memory and
    // copies it to lasting storage from here.
    std::function<void()> after_write;
    // Called when this store, started beside another copy, finds the folder free at a flush and
    // takes it over (its values merged with the folder's, before they are written).
    std::function<void()> on_take_over;
    // How many times that happened.
    int take_overs() const { return take_overs_; }
    // The language key of the note saying so.
    std::string saved_again_key() const;

    // Where copies of the game share a folder with no lock between them (a browser's tabs, whose
    // flock always succeeds): whether this copy holds the platform's own claim on the saves.
    // Asked with the folder's lock when a store opens and at each flush of one that is not
    // saving; set before any store opens. The player is told of another tab, not a window.
    static void set_platform_claim(std::function<bool()> held);

  private:
    void take_folder();
    void keep_lock();
    void take_over();
    static bool same_file(int fd, const std::string& path);
    static std::function<bool()>& platform_claim();
    void load();
    void cannot_read(int err);
    void set_aside_damaged(const std::string& why);
    bool flush_now();
    bool write_durably(const std::string& bytes);
    void failed(const std::string& message);
    void report_repeats();

    std::string folder_;
    std::string path_;
    std::string tmp_path_;
    std::string damaged_path_;
    std::string lock_path_;
    Log& log_;
    std::map<std::string, int32_t> values_;
    // While another copy owns the folder: the values as read, to tell what was played here.
    std::map<std::string, int32_t> base_;
    int take_overs_ = 0;
    bool dirty_ = true;
    bool held_ = false;
    bool due_ = false;
    int lock_fd_ = -1;
    Saving saving_ = Saving::Yes;
    std::string problem_;
    int failed_flushes_ = 0;
    int disk_writes_ = 0;
    // A disk that stays full fails every flush the same way: the line is written once, then
    // the repeats are counted.
    std::string last_failure_;
    int repeats_ = 0;
};

}  // namespace tt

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
// Durability: flush() writes `progress.txt.tmp`, fsyncs it, renames it over `progress.txt` and
// fsyncs the folder. A crash at any point leaves either the old file or the new one; a leftover
// tmp file is removed when the store opens. A damaged file is renamed to `progress.txt.damaged`
// (replacing an older one), a warning says so, and the store starts empty.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Services.h"

namespace tt {

// Files larger than this are treated as damaged rather than read into memory.
inline constexpr size_t max_progress_file_bytes = 16u << 20;

// Pure functions, shared by the store and the fuzzer. On failure `why` (if given) says what
// rule the bytes broke and on which line.
std::optional<std::map<std::string, int32_t>> parse_progress(std::string_view bytes,
                                                             std::string* why = nullptr);
std::string serialize_progress(const std::map<std::string, int32_t>& values);

// A key the file can hold: not empty, no tab, CR or LF. The empty key is refused because it
// only ever comes from a caller that forgot to build the name.
bool valid_file_store_key(std::string_view key);

class FileStore : public ProgressStore {
  public:
    // Reads `folder`/progress.txt now. The folder is made (mkdir -p) on the first flush.
    FileStore(std::string folder, Log& log);

    bool has(const std::string& key) const override { return values_.count(key) != 0; }
    int32_t get(const std::string& key, int32_t fallback = 0) const override;
    void set(const std::string& key, int32_t value) override;
    // Skips the disk when nothing changed since the last successful flush (or since a clean
    // load). A store that started without a readable file writes one on its first flush.
    bool flush() override;
    std::map<std::string, int32_t> snapshot() const override { return values_; }

    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }

    // Called after every flush that wrote the file: a browser keeps the folder in memory and
    // copies it to lasting storage from here.
    std::function<void()> after_write;

  private:
    void load();
    void set_aside_damaged(const std::string& why);
    bool write_durably(const std::string& bytes);

    std::string folder_;
    std::string path_;
    std::string tmp_path_;
    std::string damaged_path_;
    Log& log_;
    std::map<std::string, int32_t> values_;
    bool dirty_ = true;
};

}  // namespace tt

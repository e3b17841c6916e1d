#include "FileStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "CheckedText.h"
#include "Files.h"

namespace tt {

namespace {

constexpr std::string_view header_line = "# tinytill progress v1\n";

std::string errno_text(int err) {
    return std::generic_category().message(err);
}

// Keys go into log lines; a control byte there would make the line unreadable.
std::string printable(std::string_view key) {
    std::string out;
    for (unsigned char c : key) {
        if (c >= 0x20 && c != 0x7F) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return out;
}

// Only the canonical form is accepted, so parse and serialize are exact inverses.
const char* parse_value(std::string_view s, int32_t& out) {
    const bool negative = !s.empty() && s[0] == '-';
    const std::string_view digits = s.substr(negative ? 1 : 0);
    if (digits.empty()) return "no value after the tab";
    for (char c : digits)
        if (c < '0' || c > '9') return "the value is not a decimal integer";
    if (digits[0] == '0' && (digits.size() > 1 || negative))
        return "the value has a leading zero or is -0";
    if (digits.size() > 10) return "the value is out of the 32-bit range";
    int64_t v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return "the value is out of the 32-bit range";
    out = static_cast<int32_t>(v);
    return nullptr;
}

// 0 when there is no file at `path` or it was removed, else the errno. Looking first keeps a
// read-only folder from reporting that it cannot remove a file that is not there.
// A directory in the tmp file's place (made by hand, or by another program) would stop every
// write: it is moved aside whole, never emptied, to `moved_to`.
int remove_leftover(const std::string& path, bool* removed = nullptr,
                    std::string* moved_to = nullptr) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode)) {
        for (int n = 0; n < kept_damaged_copies; ++n) {
            const std::string aside = path + ".damaged" + (n ? "." + std::to_string(n) : "");
            if (::lstat(aside.c_str(), &st) == 0) continue;
            if (::rename(path.c_str(), aside.c_str()) != 0) return errno;
            if (moved_to) *moved_to = aside;
            return 0;
        }
        return EEXIST;
    }
    if (::unlink(path.c_str()) != 0) return errno == ENOENT ? 0 : errno;
    if (removed) *removed = true;
    return 0;
}

// Best effort: makes a rename in `folder` survive a crash.
bool sync_folder(const std::string& folder, int& err) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    err = ok ? 0 : errno;
    ::close(fd);
    return ok;
}

}  // namespace

int set_aside(const std::string& path) {
    const auto copy = [&](int n) {
        return path + ".damaged" + (n == 0 ? "" : "." + std::to_string(n));
    };
    // Older copies move one number on, and the oldest of the few kept goes.
    for (int n = kept_damaged_copies - 1; n >= 1; --n)
        ::rename(copy(n - 1).c_str(), copy(n).c_str());
    if (::rename(path.c_str(), copy(0).c_str()) != 0) return errno;
    return 0;
}

bool valid_file_store_key(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key)
        if (c == '\t' || c == '\r' || c == '\n') return false;
    return true;
}

std::optional<std::map<std::string, int32_t>> parse_progress(std::string_view bytes,
                                                             std::string* why,
                                                             std::vector<std::string>* dropped) {
    auto fail = [why](std::string reason) -> std::optional<std::map<std::string, int32_t>> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (bytes.size() > max_progress_file_bytes) return fail("the file is too large");
    if (bytes.empty()) return fail("the file is empty");
    const auto lines = checked_lines(bytes, header_line, why);
    if (!lines) return std::nullopt;

    std::map<std::string, int32_t> values;
    std::string_view rest = *lines;
    int line_no = 1;
    std::optional<std::string_view> previous;
    while (!rest.empty()) {
        ++line_no;
        const size_t end = rest.find('\n');  // present: every line ends in '\n'
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        const std::string at = "line " + std::to_string(line_no) + ": ";

        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return fail(at + "no tab between key and value");
        const std::string_view key = line.substr(0, tab);
        if (!valid_file_store_key(key)) return fail(at + "the key is empty or holds a CR");
        if (previous && !(*previous < key))
            return fail(at + (*previous == key ? "duplicate key" : "keys are not sorted"));
        previous = key;
        int32_t value;
        if (const char* bad = parse_value(line.substr(tab + 1), value)) {
            if (!dropped) return fail(at + bad);
            dropped->push_back(printable(key) + " (" + at + bad + ")");
            continue;
        }
        values.emplace_hint(values.end(), std::string(key), value);
    }
    return values;
}

std::string serialize_progress(const std::map<std::string, int32_t>& values) {
    std::string out(header_line);
    for (const auto& [key, value] : values) {
        out += key;
        out.push_back('\t');
        out += std::to_string(value);
        out.push_back('\n');
    }
    return seal_with_checksum(std::move(out));
}

FileStore::FileStore(std::string folder, Log& log)
    : folder_(folder.empty() ? std::string(".") : std::move(folder)), log_(log) {
    const std::filesystem::path dir(folder_);
    path_ = (dir / "progress.txt").string();
    tmp_path_ = path_ + ".tmp";
    damaged_path_ = path_ + ".damaged";
    lock_path_ = (dir / "progress.lock").string();
    take_folder();
    load();
    if (saving_ == Saving::OtherCopy) base_ = values_;
}

FileStore::~FileStore() {
    report_repeats();
    if (lock_fd_ >= 0) ::close(lock_fd_);  // releases the lock
}

int32_t FileStore::get(const std::string& key, int32_t fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void FileStore::set(const std::string& key, int32_t value) {
    if (!valid_file_store_key(key)) {
        log_.error("progress store: refused the key \"" + printable(key) +
                   "\": a key must not be empty or hold a tab or line break");
        return;
    }
    auto [it, inserted] = values_.try_emplace(key, value);
    if (inserted || it->second != value) {
        it->second = value;
        dirty_ = true;
    }
}

void FileStore::take_folder() {
    auto unwritable = [this](const std::string& what) {
        saving_ = Saving::Unwritable;
        problem_ = what;
        log_.error("progress store: " + what + "; progress made now will not be saved");
    };
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return unwritable("cannot make the folder " + folder_ + ": " + ec.message());

    // Held read-only: flock needs no write access, and a file kept open for writing would stop
    // the device from taking its storage read-only. An earlier run's lock file in a folder that
    // has become read-only still opens, so another copy is still told apart.
    lock_fd_ =
        ::open(lock_path_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (lock_fd_ < 0)
        return unwritable("cannot write in the folder " + folder_ + ": " + errno_text(errno));
    const bool claimed = !platform_claim() || platform_claim()();
    if (!claimed || ::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = claimed ? errno : EWOULDBLOCK;
        if (err == EWOULDBLOCK) {
            saving_ = Saving::OtherCopy;
            problem_ = "another copy of the game is using the save folder " + folder_;
            log_.warning("progress store: " + problem_ +
                         "; this one plays on without saving and leaves the folder alone");
            return;
        }
        // Some network file systems cannot lock; saving still works, only unguarded.
        log_.warning("progress store: cannot lock " + lock_path_ + ": " + errno_text(err) +
                     "; two games on this folder could undo each other's progress");
    }

    // A tmp file is only ever an unfinished flush; progress.txt is still the last good state.
    // errno is read at once: building the message may allocate and change it.
    bool removed = false;
    std::string moved_to;
    if (const int err = remove_leftover(tmp_path_, &removed, &moved_to))
        log_.warning("progress store: cannot remove the leftover " + tmp_path_ + ": " +
                     errno_text(err));
    else if (!moved_to.empty())
        log_.warning("progress store: a folder stood where " + tmp_path_ +
                     " is written; moved it to " + moved_to);
    else if (removed)
        log_.info("progress store: removed " + tmp_path_ + " left by an unfinished flush");
    // Finding out now that nothing can be written beats finding out at the end of a session.
    const int probe =
        ::open(tmp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (probe < 0)
        return unwritable("cannot write in the folder " + folder_ + ": " + errno_text(errno));
    ::close(probe);
    ::unlink(tmp_path_.c_str());
}

void FileStore::load() {
    values_.clear();
    dirty_ = true;

    // Without blocking, so a FIFO in its place cannot hang the start; the type is checked next.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return;  // no file (or not even the folder) yet
        cannot_read(err);
        return;
    }
    std::string bytes;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        cannot_read(err);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        set_aside_damaged("it is not a regular file");
        return;
    }
    if (static_cast<uint64_t>(st.st_size) > max_progress_file_bytes) {
        ::close(fd);
        set_aside_damaged("the file is too large");
        return;
    }
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            cannot_read(err);
            return;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
        if (bytes.size() > max_progress_file_bytes) break;  // the file grew after fstat
    }
    ::close(fd);

    std::string why;
    std::vector<std::string> dropped;
    auto parsed = parse_progress(bytes, &why, &dropped);
    if (!parsed) {
        set_aside_damaged(why);
        return;
    }
    values_ = std::move(*parsed);
    // A value this version cannot hold (a later one's, say) costs that key alone: it goes
    // back to its default, and the file is written again without it at the next flush.
    for (const std::string& d : dropped)
        log_.warning("progress store: " + path_ + ": the value of " + d +
                     " cannot be read; the key goes back to its default and the rest is kept");
    dirty_ = !dropped.empty();
}

void FileStore::cannot_read(int err) {
    // Not damaged: the progress may be whole, so it is neither moved nor written over.
    if (saving_ == Saving::Yes) {
        saving_ = Saving::Unreadable;
        problem_ = "cannot read " + path_ + ": " + errno_text(err);
    }
    log_.error("progress store: cannot read " + path_ + ": " + errno_text(err) +
               "; started empty and saving nothing, so the file stays as it is");
}

void FileStore::set_aside_damaged(const std::string& why) {
    if (saving_ != Saving::Yes) {
        // The folder is not ours to change.
        log_.warning("progress store: " + path_ + " is damaged (" + why +
                     "); started empty and left it as it is");
        return;
    }
    if (const int err = set_aside(path_)) {
        // The next flush will replace it; nothing better is possible without a second name.
        log_.error("progress store: " + path_ + " is damaged (" + why +
                   ") and cannot be moved to " + damaged_path_ + ": " + errno_text(err) +
                   "; starting empty");
        return;
    }
    int sync_err = 0;
    sync_folder(folder_, sync_err);
    log_.warning("progress store: " + path_ + " is damaged (" + why + "); moved it to " +
                 damaged_path_ + " and started empty");
}

std::string FileStore::not_saving() const {
    switch (saving_) {
        case Saving::OtherCopy:
            return std::string("Tiny Till is open in another ") +
                   (platform_claim() ? "tab" : "window") +
                   " too. What is played here will not be saved.";
        case Saving::Unreadable:
        case Saving::Unwritable:
            return "Progress cannot be saved on this device, so what is played now will not be "
                   "kept.";
        case Saving::Yes:
            break;
    }
    return last_failure_.empty()
               ? std::string{}
               : "Progress cannot be saved right now: the device may be full or read-only.";
}

std::string FileStore::not_saving_key() const {
    switch (saving_) {
        case Saving::OtherCopy:
            return platform_claim() ? "save.other_tab" : "save.other_window";
        case Saving::Unreadable:
        case Saving::Unwritable:
            return "save.unable";
        case Saving::Yes:
            break;
    }
    return last_failure_.empty() ? std::string{} : "save.failed";
}

bool FileStore::flush() {
    if (held_) {
        due_ = true;
        return true;
    }
    return flush_now();
}

void FileStore::release_flushes() {
    held_ = false;
    if (!due_) return;
    due_ = false;
    flush_now();
}

bool FileStore::same_file(int fd, const std::string& path) {
    struct stat held {
    }, named{};
    return fd >= 0 && ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::function<bool()>& FileStore::platform_claim() {
    static std::function<bool()> held;
    return held;
}

void FileStore::set_platform_claim(std::function<bool()> held) {
    platform_claim() = std::move(held);
}

std::string FileStore::saved_again_key() const {
    return platform_claim() ? "save.again_tab" : "save.again";
}

void FileStore::keep_lock() {
    if (saving_ != Saving::Yes && saving_ != Saving::OtherCopy) return;
    // The platform's claim comes first: the folder's lock may mean nothing there.
    if (saving_ == Saving::OtherCopy && platform_claim() && !platform_claim()()) return;
    // The lock guards only while it is the file at the path: removed (the folder emptied to
    // start again) or replaced, another copy would lock the new one and both would save.
    if (!same_file(lock_fd_, lock_path_)) {
        // A copy waiting on a lock file that was removed: its owner may still run, holding the
        // old file. The new one is left alone until the old one is free, or both would save.
        if (saving_ == Saving::OtherCopy && lock_fd_ >= 0 &&
            ::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            return;
        const int fd = ::open(lock_path_.c_str(),
                              O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) return;  // said by the write that follows, if it fails too
        // The new file locked before the old one is let go: never a moment with neither held.
        const bool ours = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (lock_fd_ >= 0) ::close(lock_fd_);
        lock_fd_ = fd;
        if (saving_ == Saving::Yes && ours) {
            log_.warning("progress store: " + lock_path_ + " was removed; took it again");
        } else if (saving_ == Saving::Yes) {
            saving_ = Saving::OtherCopy;
            problem_ = "another copy of the game is using the save folder " + folder_;
            base_ = values_;
            log_.warning("progress store: " + lock_path_ +
                         " was removed and another copy took it; this one plays on without saving");
            return;
        }
        if (!ours) return;
    } else if (saving_ == Saving::OtherCopy && ::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    if (saving_ == Saving::OtherCopy) take_over();
}

void FileStore::take_over() {
    // The other copy has gone: what it saved meanwhile is merged with what was played here, so
    // neither loses a star. A key changed on one side only takes that side's value; changed on
    // both, the larger (stars, unlocks and counters only grow).
    std::map<std::string, int32_t> disk;
    if (auto bytes = read_regular(path_))
        if (auto parsed = parse_progress(*bytes)) disk = std::move(*parsed);
    std::map<std::string, int32_t> merged;
    std::set<std::string> keys;
    for (auto* m : {&disk, &values_, &base_})
        for (auto& [k, v] : *m) keys.insert(k);
    for (const std::string& k : keys) {
        const auto at = [&k](const std::map<std::string, int32_t>& m) -> std::optional<int32_t> {
            auto it = m.find(k);
            return it == m.end() ? std::nullopt : std::optional<int32_t>(it->second);
        };
        const auto mine = at(values_), theirs = at(disk), before = at(base_);
        std::optional<int32_t> v = mine == before     ? theirs
                                   : theirs == before ? mine
                                   : !mine            ? theirs
                                   : !theirs          ? mine
                                                      : std::max(*mine, *theirs);
        if (v) merged[k] = *v;
    }
    values_ = std::move(merged);
    base_.clear();
    saving_ = Saving::Yes;
    problem_.clear();
    dirty_ = true;
    ++take_overs_;
    log_.warning(
        "progress store: the other copy has closed; this one saves again, its progress "
        "merged with the folder's");
    if (on_take_over) on_take_over();
}

bool FileStore::flush_now() {
    keep_lock();
    // A store that does not own a writable folder has said so once; it writes nothing.
    if (saving_ != Saving::Yes) return false;
    if (!dirty_) return true;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        failed("flush failed making the folder " + folder_ + ": " + ec.message());
        return false;
    }
    if (!write_durably(serialize_progress(values_))) return false;
    dirty_ = false;
    report_repeats();
    last_failure_.clear();
    if (after_write) after_write();
    return true;
}

void FileStore::failed(const std::string& message) {
    ++failed_flushes_;
    if (message == last_failure_) {
        ++repeats_;
        return;
    }
    report_repeats();
    last_failure_ = message;
    log_.error("progress store: " + message);
}

void FileStore::report_repeats() {
    if (repeats_ == 0) return;
    log_.error("progress store: the same flush failure happened " + std::to_string(repeats_) +
               " more time" + (repeats_ == 1 ? "" : "s"));
    repeats_ = 0;
}

bool FileStore::write_durably(const std::string& bytes) {
    std::string why;
    bool opened = false;
    const bool ok = write_file_durably(folder_, path_, bytes, &why, &opened);
    if (opened) ++disk_writes_;
    if (!ok) failed("flush failed " + why);
    return ok;
}

bool write_file_durably(const std::string& folder, const std::string& path, std::string_view bytes,
                        std::string* why, bool* opened) {
    const std::string tmp_path = path + ".tmp";
    auto fail = [&](const std::string& step, int err) {
        if (why) *why = step + ": " + errno_text(err);
        return false;
    };
    // Never leave a partial tmp behind: the next open would remove it anyway, but a tidy
    // folder makes a failure easier to read.
    auto drop_tmp = [&] { ::unlink(tmp_path.c_str()); };

    // Made afresh: whatever stands under the name (a crash's leftover, or a link planted to
    // make us write elsewhere) goes first, and O_EXCL | O_NOFOLLOW never open through a link.
    if (const int err = remove_leftover(tmp_path))
        return fail("removing the leftover " + tmp_path, err);
    const int fd =
        ::open(tmp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        return fail("opening " + tmp_path + " for writing", err);
    }
    if (opened) *opened = true;

    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            drop_tmp();
            return fail("writing " + tmp_path, err);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        drop_tmp();
        return fail("syncing " + tmp_path, err);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        drop_tmp();
        return fail("closing " + tmp_path, err);
    }
    if (::rename(tmp_path.c_str(), path.c_str()) != 0) {
        const int err = errno;
        drop_tmp();
        return fail("renaming " + tmp_path + " to " + path, err);
    }
    // The new file is in place but its name may not survive a crash yet; reporting false keeps
    // the store dirty so the next flush tries again.
    int err = 0;
    if (!sync_folder(folder, err)) return fail("syncing the folder " + folder, err);
    return true;
}

}  // namespace tt

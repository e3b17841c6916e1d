/*
 * Opens each path first and judges it afterwards: the type test is an fstat on the descriptor
 * already held, so the file tested is the very one then read or written. Both read-side functions
 * share one helper, whose descriptor they must close. The writer hands its descriptor to a stdio
 * stream, so the caller's fclose closes both.
 */
#include "Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tt {

namespace {

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a device";
    if (S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

void say(std::string* why, const std::string& text) {
    if (why) *why = text;
}

// A descriptor for reading `path`, or -1; never blocks, whatever the path is.
int open_regular(const std::string& path, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        say(why, std::strerror(errno));
        return -1;
    }
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        say(why, stated ? kind_of(st.st_mode) : std::strerror(errno));
        ::close(fd);
        // Set after close, which may change errno; a refusal by type is not a failed call and
        // leaves no errno of its own.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

std::optional<std::string> read_regular(const std::string& path, std::string* why) {
    const int fd = open_regular(path, why);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            // End of file: an empty file gives an empty string, not nullopt.
            break;
        } else if (errno != EINTR) {
            // EINTR just reads again; any other error drops the bytes gathered so far instead of
            // returning them as the whole file.
            say(why, std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return out;
}

bool is_regular(const std::string& path, std::string* why) {
    const int fd = open_regular(path, why);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::FILE* open_output(const std::string& path, std::string* why) {
    // No O_TRUNC: the length is cut further down, once the type is known.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A FIFO without a reader: the only open that would otherwise have waited.
        say(why, errno == ENXIO ? "a FIFO" : std::strerror(errno));
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
        say(why, kind_of(st.st_mode));
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    // Writes may wait from here on (a slow disk, a terminal): only the open must not.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A character device has no length to cut, and ftruncate would fail on it, refusing a terminal
    // or /dev/null.
    if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        say(why, std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "w");
    if (!f) {
        say(why, std::strerror(errno));
        ::close(fd);
    }
    return f;
}

}  // namespace tt

#pragma once
// Opening the game's files without ever waiting on them. A FIFO or a device put where a data
// file, a save file or an output is expected would block the open or the first read forever
// (and with it the start, or a window that no longer answers to being closed), so every path is
// opened with O_NONBLOCK and refused unless it is what it should be.
#include <cstdio>
#include <optional>
#include <string>

namespace tt {

// The whole of `path` when it is a regular file; otherwise nullopt, and `why` (when given) says
// what was found instead ("a FIFO", "a directory", or the system's reason).
std::optional<std::string> read_regular(const std::string& path, std::string* why = nullptr);

// Whether `path` names a regular file that can be opened for reading.
bool is_regular(const std::string& path, std::string* why = nullptr);

// Opens `path` for writing, made or cut short, refused when it is a FIFO, a socket or a
// directory (a terminal or /dev/null is fine). errno is set on failure; `why` says it in words.
std::FILE* open_output(const std::string& path, std::string* why = nullptr);

}  // namespace tt

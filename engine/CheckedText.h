#pragma once
// The frame of the files the game writes for itself (the progress store, the parents' report):
// a header line naming the file and its version, lines of its own, and a last line
//   # crc32 xxxxxxxx
// holding the CRC-32 (zlib) of every byte before it in lowercase hex. A cut-off or changed
// file is refused as a whole.
#include <optional>
#include <string>
#include <string_view>

namespace tt {

// The lines between `header` (a whole line, '\n' included) and the checksum line, each ending
// in '\n'; nullopt, with why in a sentence, when the frame or the checksum is wrong.
std::optional<std::string_view> checked_lines(std::string_view bytes, std::string_view header,
                                              std::string* why);
// `text` (the header and the lines) sealed with its checksum line.
std::string seal_with_checksum(std::string text);

}  // namespace tt

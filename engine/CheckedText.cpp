/*
 * Seals a text with a checksum as its last line and checks that frame again. Sealing appends the
 * CRC of the whole text as hex; checking tests header, line end, size, last line and digits in
 * turn, then the CRC, and hands back the lines between. Both sides share one prefix and one hex
 * form, so these must change together.
 */
#include "CheckedText.h"

#include <cstdint>
#include <cstdio>

#include "Crc32.h"

namespace tt {

namespace {

constexpr std::string_view crc_prefix = "# crc32 ";
// 8 characters of prefix, 8 hex digits and the '\n' make 17 bytes.
constexpr size_t crc_line_size = crc_prefix.size() + 8 + 1;

bool parse_hex32(std::string_view s, uint32_t& out) {
    if (s.size() != 8) return false;
    out = 0;
    for (char c : s) {
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<uint32_t>(c - 'a' + 10);
        else
            return false;
        out = out << 4 | d;
    }
    return true;
}

std::string hex32(uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

}  // namespace

// The result is a view into `bytes`, so it lives no longer than they do; `why` may be null.
std::optional<std::string_view> checked_lines(std::string_view bytes, std::string_view header,
                                              std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<std::string_view> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (!bytes.starts_with(header))
        return fail("line 1 is not \"" + std::string(header.substr(0, header.size() - 1)) + "\"");
    if (bytes.back() != '\n') return fail("the last line has no line end (truncated)");
    // Comes before the subtraction below, which would wrap round on shorter input.
    if (bytes.size() < header.size() + crc_line_size)
        return fail("there is no checksum line (truncated)");

    const std::string_view body = bytes.substr(0, bytes.size() - crc_line_size);
    const std::string_view crc_line = bytes.substr(body.size());
    // body always ends in the header's '\n' or a later one; anything else means the last
    // line is longer or shorter than a checksum line.
    if (body.back() != '\n' || !crc_line.starts_with(crc_prefix))
        return fail("the last line is not a checksum line");
    uint32_t stored;
    if (!parse_hex32(crc_line.substr(crc_prefix.size(), 8), stored))
        return fail("the checksum is not 8 lowercase hex digits");
    const uint32_t actual = crc32(body);
    if (stored != actual)
        return fail("checksum mismatch: the file says " + hex32(stored) + ", its bytes give " +
                    hex32(actual));
    return body.substr(header.size());
}

// `text` must end in '\n': otherwise the checksum would not start a line and checked_lines would
// refuse the result.
std::string seal_with_checksum(std::string text) {
    const uint32_t crc = crc32(text);
    text += crc_prefix;
    text += hex32(crc);
    text.push_back('\n');
    return text;
}

}  // namespace tt

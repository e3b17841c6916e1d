#pragma once
// Finding emoji inside UTF-8 text. Shared by the glyph atlas tool (which renders every emoji the
// data names) and the text renderer (which draws those emoji from the atlas), so both cut text
// into the same clusters.
#include <string>
#include <string_view>
#include <vector>

namespace tt::sdl {

// Decodes the code point at `i` and advances `i`; malformed bytes decode as U+FFFD, one byte each.
char32_t next_code_point(std::string_view s, size_t& i);

struct TextRun {
    bool emoji = false;
    std::string_view text;
};

// Plain text and emoji clusters (a base with its variation selector, skin tone, keycap, tags and
// zero-width-joined followers; flag pairs) in order. A symbol that is text by default (an arrow,
// a copyright sign) counts as emoji only with U+FE0F after it.
std::vector<TextRun> split_emoji(std::string_view text);

// The atlas key of a cluster: the cluster without U+FE0F, so "☀️" and "☀" find the same
// glyph.
std::string emoji_key(std::string_view cluster);

}  // namespace tt::sdl

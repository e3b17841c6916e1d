#pragma once
// Word wrapping of text that may hold emoji, independent of fonts: the caller measures.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tt::sdl {

struct TextPiece {
    bool emoji = false;
    std::string text;  // a plain run (spaces kept inside it) or one emoji cluster
    float x = 0;       // from the line's start
    float width = 0;
};

struct TextLine {
    std::vector<TextPiece> pieces;
    float width = 0;
};

struct TextMeasure {
    std::function<float(std::string_view)> text;                  // width of a plain run
    std::function<std::optional<float>(std::string_view)> emoji;  // width, if the glyph exists
};

// Greedy wrapping at spaces to `max_width` (no wrapping when it is 0 or less); "\n" breaks a
// line. A word wider than the whole line stands alone on its line and overflows. An emoji the
// measure does not know is treated as plain text.
std::vector<TextLine> layout_text(std::string_view text, float max_width, const TextMeasure& m);

}  // namespace tt::sdl

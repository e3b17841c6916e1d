/*
 * Splits the text at newlines and fills each line word by word, gathering plain runs and emoji as
 * pieces. When there is a width limit, each word after a line's first is tried on a copy of that
 * line: if the copy measures too wide, the line is closed and the word starts the next one.
 * Positions and widths come from measuring a whole line at once, for good when it is taken.
 */
#include "TextLayout.h"

#include "EmojiText.h"

namespace tt::sdl {

namespace {

struct Builder {
    const TextMeasure& m;
    TextLine line;

    void add_text(std::string_view s) {
        if (s.empty()) return;
        // Neighbouring text is joined, so "ab", " " and "cd" end up as one piece, "ab cd".
        if (!line.pieces.empty() && !line.pieces.back().emoji)
            line.pieces.back().text.append(s);
        else
            line.pieces.push_back({false, std::string(s)});
    }
    void add_word(std::string_view word) {
        for (const TextRun& r : split_emoji(word)) {
            // An emoji piece is made only when m.emoji is set and knows the glyph, so measure()
            // can call it without a check.
            if (r.emoji && m.emoji && m.emoji(r.text))
                line.pieces.push_back({true, std::string(r.text)});
            else
                add_text(r.text);
        }
    }
    // Places the pieces; widths are measured per merged run, so kerning inside a run counts.
    void measure() {
        float x = 0;
        for (auto& p : line.pieces) {
            p.x = x;
            p.width = p.emoji ? m.emoji(p.text).value_or(0.f) : m.text(p.text);
            x += p.width;
        }
        line.width = x;
    }
    TextLine take() {
        // Trailing spaces would shift a centred or right-aligned line.
        if (!line.pieces.empty() && !line.pieces.back().emoji) {
            auto& t = line.pieces.back().text;
            while (!t.empty() && t.back() == ' ') t.pop_back();
            // A run of nothing but spaces goes altogether, so a blank paragraph gives a line with
            // no pieces and width 0.
            if (t.empty()) line.pieces.pop_back();
        }
        measure();
        TextLine out = std::move(line);
        line = {};
        return out;
    }
};

}  // namespace

std::vector<TextLine> layout_text(std::string_view text, float max_width, const TextMeasure& m) {
    std::vector<TextLine> lines;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        const std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        Builder b{m, {}};
        bool line_has_word = false;
        size_t i = 0;
        while (i < para.size()) {
            size_t spaces_end = para.find_first_not_of(' ', i);
            if (spaces_end == std::string_view::npos) break;
            const std::string_view spaces = para.substr(i, spaces_end - i);
            size_t word_end = para.find(' ', spaces_end);
            if (word_end == std::string_view::npos) word_end = para.size();
            const std::string_view word = para.substr(spaces_end, word_end - spaces_end);

            if (line_has_word && max_width > 0) {
                Builder probe = b;
                probe.add_text(spaces);
                probe.add_word(word);
                probe.measure();
                // With a limit of 50 and 10 per character, "ab cd" measures 50 and stays; " ef"
                // would make it 80, so "ef" starts the next line.
                if (probe.line.width > max_width) {
                    lines.push_back(b.take());
                    line_has_word = false;
                }
            }
            if (line_has_word)
                b.add_text(spaces);
            else if (i == 0)
                b.add_text(spaces);  // a paragraph's indent; wrapped lines drop it
            b.add_word(word);
            line_has_word = true;
            i = word_end;
        }
        lines.push_back(b.take());
        // Text that ends in a newline gets a last empty line, and empty text still gives one line.
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace tt::sdl

/*
 * Cuts UTF-8 text into runs in one forward pass. split_emoji asks cluster_at, at each position
 * outside a cluster, how many bytes an emoji takes there; zero means step over one code point and
 * ask again, and the text passed over becomes a plain run once an emoji or the end is reached. The
 * runs are views into the caller's text, so that text must outlive them. emoji_key then turns a
 * cluster into its lookup key.
 */
#include "EmojiText.h"

namespace tt::sdl {

// Needs i < s.size(), as the first byte is read unchecked. The lead byte gives the length and top
// bits, each further byte six more: E2 98 80 starts with 2, grows to 0x98, then to 0x2600.
char32_t next_code_point(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    }
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= s.size() || (b(i + k) & 0xC0) != 0x80) {
            // Steps over the lead byte alone, so a good character after a cut sequence survives:
            // C3 41 gives U+FFFD, then 'A'.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

namespace {

constexpr char32_t kZwj = 0x200D, kVs16 = 0xFE0F, kVs15 = 0xFE0E, kKeycap = 0x20E3;

bool is_regional(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}
bool is_modifier(char32_t c) {
    return c >= 0x1F3FB && c <= 0x1F3FF;
}
bool is_tag(char32_t c) {
    return c >= 0xE0020 && c <= 0xE007F;
}

// Shown as emoji without a variation selector.
bool emoji_by_default(char32_t c) {
    if (c >= 0x1F000 && c <= 0x1FAFF) return true;
    switch (c) {
        case 0x231A:
        case 0x231B:
        case 0x23F0:
        case 0x23F3:
        case 0x2614:
        case 0x2615:
        case 0x267F:
        case 0x2693:
        case 0x26A1:
        case 0x26AA:
        case 0x26AB:
        case 0x26BD:
        case 0x26BE:
        case 0x26C4:
        case 0x26C5:
        case 0x26CE:
        case 0x26D4:
        case 0x26EA:
        case 0x26F2:
        case 0x26F3:
        case 0x26F5:
        case 0x26FA:
        case 0x26FD:
        case 0x2705:
        case 0x270A:
        case 0x270B:
        case 0x2728:
        case 0x274C:
        case 0x274E:
        case 0x2753:
        case 0x2754:
        case 0x2755:
        case 0x2757:
        case 0x2795:
        case 0x2796:
        case 0x2797:
        case 0x27B0:
        case 0x27BF:
        case 0x2B1B:
        case 0x2B1C:
        case 0x2B50:
        case 0x2B55:
            return true;
        default:
            break;
    }
    return (c >= 0x23E9 && c <= 0x23EC) || (c >= 0x2648 && c <= 0x2653);
}

// Symbols that become emoji when U+FE0F follows them.
bool emoji_with_selector(char32_t c) {
    return c == 0x00A9 || c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 ||
           (c >= 0x2194 && c <= 0x21AA) || (c >= 0x2300 && c <= 0x23FF) || c == 0x24C2 ||
           (c >= 0x25AA && c <= 0x25FE) || (c >= 0x2600 && c <= 0x27BF) ||
           (c >= 0x2934 && c <= 0x2935) || (c >= 0x2B05 && c <= 0x2B55) || c == 0x3030 ||
           c == 0x303D || c == 0x3297 || c == 0x3299;
}

bool is_keycap_base(char32_t c) {
    return (c >= '0' && c <= '9') || c == '#' || c == '*';
}

// Takes i by value, so looking ahead moves nothing. At the end it returns 0 and leaves `after`
// unset; callers read that only after matching a real code point.
char32_t peek(std::string_view s, size_t i, size_t* after = nullptr) {
    if (i >= s.size()) return 0;
    const char32_t c = next_code_point(s, i);
    if (after) *after = i;
    return c;
}

// Length in bytes of the emoji cluster starting at `start`, or 0 when none starts there.
size_t cluster_at(std::string_view s, size_t start) {
    size_t i = start;
    const char32_t base = next_code_point(s, i);
    size_t j;
    if (is_regional(base)) {
        // Flags pair from the left: four indicators in a row make two clusters of 8 bytes, and an
        // odd one left over stands alone.
        if (is_regional(peek(s, i, &j))) return j - start;
        return i - start;
    }
    if (is_keycap_base(base)) {
        // A digit counts only with the keycap mark, the selector between them being optional: '1'
        // FE0F 20E3 is 1 + 3 + 3 = 7 bytes, a bare '1' is 0.
        size_t k = i;
        if (peek(s, k, &j) == kVs16) k = j;
        if (peek(s, k, &j) == kKeycap) return j - start;
        return 0;
    }
    const char32_t next = peek(s, i, &j);
    // U+FE0E asks for the text form, so it overrules even a base that is emoji by default.
    if (next == kVs15) return 0;
    if (!emoji_by_default(base) && !(emoji_with_selector(base) && next == kVs16)) return 0;

    // The base's own modifiers, then any zero-width-joined followers with theirs.
    for (;;) {
        for (;;) {
            const char32_t c = peek(s, i, &j);
            if (c == kVs16 || is_modifier(c) || c == kKeycap || is_tag(c))
                i = j;
            else
                break;
        }
        if (peek(s, i, &j) != kZwj) break;
        size_t k;
        // i moves past the joiner only with an accepted follower; a dangling joiner stays outside
        // the cluster.
        const char32_t follower = peek(s, j, &k);
        if (!follower || !(emoji_by_default(follower) || emoji_with_selector(follower))) break;
        i = k;
    }
    return i - start;
}

}  // namespace

std::vector<TextRun> split_emoji(std::string_view text) {
    std::vector<TextRun> runs;
    size_t plain_start = 0, i = 0;
    while (i < text.size()) {
        const size_t n = cluster_at(text, i);
        if (n == 0) {
            next_code_point(text, i);
            continue;
        }
        if (i > plain_start) runs.push_back({false, text.substr(plain_start, i - plain_start)});
        runs.push_back({true, text.substr(i, n)});
        i += n;
        plain_start = i;
    }
    if (text.size() > plain_start) runs.push_back({false, text.substr(plain_start)});
    return runs;
}

std::string emoji_key(std::string_view cluster) {
    std::string out;
    out.reserve(cluster.size());
    for (size_t i = 0; i < cluster.size();) {
        const size_t at = i;
        // Copies the source bytes instead of encoding again, so malformed ones stay as they were.
        if (next_code_point(cluster, i) != kVs16) out.append(cluster.substr(at, i - at));
    }
    return out;
}

}  // namespace tt::sdl

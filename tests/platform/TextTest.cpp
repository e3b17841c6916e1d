#include <gtest/gtest.h>

#include "platform/sdl/EmojiText.h"
#include "platform/sdl/TextLayout.h"

namespace tt::sdl {
namespace {

std::string runs(std::string_view text) {
    std::string out;
    for (const auto& r : split_emoji(text)) {
        out += r.emoji ? "[E:" : "[T:";
        out += r.text;
        out += "]";
    }
    return out;
}

TEST(SplitEmoji, CutsTextIntoPlainRunsAndWholeClusters) {
    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {"I want 🍩!", "[T:I want ][E:🍩][T:!]"},
        {"🍩🥤", "[E:🍩][E:🥤]"},
        {"⭐", "[E:⭐]"},            // emoji by default
        {"☀", "[T:☀]"},            // text by default...
        {"☀️", "[E:☀️]"},  // ...emoji with U+FE0F
        {"©", "[T:©]"},
        {"©️", "[E:©️]"},
        {"👍🏽 ok", "[E:👍🏽][T: ok]"},            // skin tone stays with its hand
        {"👨‍👩‍👧", "[E:👨‍👩‍👧]"},  // a family joined by ZWJ is one glyph
        {"🇩🇪🇫🇷", "[E:🇩🇪][E:🇫🇷]"},                          // flags pair up
        {"1️⃣ 12", "[E:1️⃣][T: 12]"},              // keycap, while digits stay digits
        {"10 + 5 = 15", "[T:10 + 5 = 15]"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(runs(c.in), c.want) << c.in;
}

TEST(SplitEmoji, MalformedUtf8StaysTextAndIsNotLost) {
    const std::string bad =
        "a\xF0\x9F\x8D"
        "b\xFF\xC3";  // a cut 4-byte sequence, a stray byte
    const auto r = split_emoji(bad);
    std::string joined;
    for (const auto& run : r) {
        EXPECT_FALSE(run.emoji);
        joined += run.text;
    }
    EXPECT_EQ(joined, bad);
}

TEST(EmojiKey, DropsVariationSelectorsOnly) {
    EXPECT_EQ(emoji_key("☀️"), "☀");
    EXPECT_EQ(emoji_key("❤️‍🔥"), "❤‍🔥");
    EXPECT_EQ(emoji_key("🍩"), "🍩");
}

// Every character is 10 wide, every known emoji 20; the unicorn is an emoji the atlas lacks.
struct FixedMeasure : TextMeasure {
    FixedMeasure() {
        text = [](std::string_view s) {
            size_t chars = 0;
            for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
            return 10.f * chars;
        };
        emoji = [](std::string_view e) -> std::optional<float> {
            if (e == "🦄") return std::nullopt;
            return 20.f;
        };
    }
};

std::vector<std::string> lines_of(std::string_view text, float width) {
    std::vector<std::string> out;
    for (const auto& line : layout_text(text, width, FixedMeasure())) {
        std::string s;
        for (const auto& p : line.pieces) s += p.emoji ? "<" + p.text + ">" : p.text;
        out.push_back(s);
    }
    return out;
}

TEST(LayoutText, WrapsAtSpacesToTheWidth) {
    using V = std::vector<std::string>;
    struct Case {
        const char* in;
        float width;
        V want;
    };
    const Case cases[] = {
        {"aaa bbb ccc", 70, V{"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 69, V{"aaa", "bbb", "ccc"}},
        {"aaa bbb ccc", 0, V{"aaa bbb ccc"}},        // no width: no wrapping
        {"abcdefghij x", 50, V{"abcdefghij", "x"}},  // a long word overflows alone
        {"one\ntwo three", 200, V{"one", "two three"}},
        {"a\n\nb", 200, V{"a", "", "b"}},
        {"end   ", 200, V{"end"}},  // trailing spaces would shift centring
        {"  indent", 200, V{"  indent"}},
        {"aa bb", 40, V{"aa", "bb"}},  // the space at the break is dropped
        {"buy 🍩 now", 80, V{"buy <🍩>", "now"}},
        {"🦄 too", 200, V{"🦄 too"}},  // unknown emoji is text
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines_of(c.in, c.width), c.want) << c.in << " @" << c.width;
}

TEST(LayoutText, PlacesPiecesOneAfterAnother) {
    const auto lines = layout_text("ab🍩cd", 0, FixedMeasure());
    ASSERT_EQ(lines.size(), 1u);
    const auto& p = lines[0].pieces;
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[1].x, 20);
    EXPECT_FLOAT_EQ(p[2].x, 40);
    EXPECT_FLOAT_EQ(lines[0].width, 60);
}

}  // namespace
}  // namespace tt::sdl

#include <gtest/gtest.h>

#include "engine/CommandLine.h"

namespace tt {
namespace {

TEST(CommandLine, ParsesTheDocumentedOptions) {
    std::string error;
    auto o = parse_command_line({"--headless", "--fixed-step", "0.02", "--seed", "7", "--level", "bakery:3",
                                 "--dump", "d.json", "--at", "12.5", "--max-seconds", "30", "--autoplay", "child",
                                 "--window", "1920x1080", "--lang", "de"},
                                error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_FLOAT_EQ(*o->fixed_step, 0.02f);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->level_shop, "bakery");
    EXPECT_EQ(o->level_number, 3);
    ASSERT_EQ(o->captures.size(), 1u);
    EXPECT_FLOAT_EQ(o->captures[0].at, 12.5f);
    EXPECT_EQ(o->window_w, 1920);
    EXPECT_EQ(o->window_h, 1080);
    EXPECT_EQ(o->language, "de");
}

TEST(CommandLine, RefusesBadOptionsAndValues) {
    const std::vector<std::vector<std::string>> bad = {
        {"--nope"}, {"--fixed-step"}, {"--fixed-step", "0"}, {"--fixed-step", "abc"}, {"--seed", "-1"},
        {"--level", "garage:1"}, {"--level", "bakery:0"}, {"--level", "bakery"}, {"--autoplay", "cat"},
        {"--dump", "x.json"}, {"--at", "3"}, {"--max-seconds", "nan"}, {"--data", "--headless"},
        {"--window", "1920"}, {"--window", "100x100"}, {"--window", "1920x-1080"}, {"--window", "wide"},
        {"--lang"}, {"--lang", "DE"}, {"--lang", "../de"}, {"--lang", ""},
    };
    for (auto& args : bad) {
        std::string error;
        EXPECT_FALSE(parse_command_line(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

}  // namespace
}  // namespace tt

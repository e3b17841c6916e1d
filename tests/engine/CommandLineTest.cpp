/*
 * Checks parse_command_line from both sides: argument lists it has to accept, read back through
 * the returned options, and lists it has to refuse, read back through the error string it fills
 * in. One table asks merely for a refusal with some reason, a second fixes the exact wording of
 * the reason. The last test leaves the parser alone and uses usage_text as the list of options
 * that README.md and the manual page in the source tree must name. The tests share no state, and
 * the parser is called with a fresh error string for each refused line.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "engine/CommandLine.h"

namespace tt {
namespace {

TEST(CommandLine, ParsesTheDocumentedOptions) {
    std::string error;
    // Some of these options need one another, so none can be dropped on its own: --dump needs the
    // time from --at, and --hands-only needs --autoplay child. The refusals in the next test show
    // each of them failing without its partner.
    auto o = parse_command_line({"--headless", "--fixed-step", "0.02",         "--seed",
                                 "7",          "--level",      "bakery:3",     "--dump",
                                 "d.json",     "--at",         "12.5",         "--max-seconds",
                                 "30",         "--autoplay",   "child",        "--window",
                                 "1920x1080",  "--hands-only", "--mute-voice", "--lang",
                                 "de",         "--renderer",   "software",     "--profile",
                                 "6",          "--input",      "switch",       "--currency",
                                 "gbp",        "--cents",      "--errors",     "0.5"},
                                error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_FLOAT_EQ(*o->fixed_step, 0.02f);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->level_shop, "bakery");
    EXPECT_EQ(o->level_number, 3);
    // --dump and --at together make one capture, not two entries.
    ASSERT_EQ(o->captures.size(), 1u);
    EXPECT_FLOAT_EQ(o->captures[0].at, 12.5f);
    EXPECT_EQ(o->window_w, 1920);
    EXPECT_EQ(o->window_h, 1080);
    EXPECT_TRUE(o->hands_only);
    EXPECT_EQ(o->renderer, Options::Renderer::Software);
    EXPECT_EQ(o->input, "switch");
    EXPECT_TRUE(o->mute_voice);
    EXPECT_EQ(o->language, "de");
    EXPECT_EQ(o->currency, "gbp");
    EXPECT_TRUE(o->cents);
    EXPECT_EQ(o->profile, 6);
    EXPECT_FLOAT_EQ(o->errors, 0.5f);
}

TEST(CommandLine, RefusesBadOptionsAndValues) {
    // The pairs around a limit matter most: --profile takes 6 but neither 0 nor 7, and 100x100 is
    // well formed but below the smallest window, 320x180. In "--data --headless" the second option
    // must not be swallowed as the folder's name.
    const std::vector<std::vector<std::string>> bad = {
        {"--nope"},
        {"--fixed-step"},
        {"--fixed-step", "0"},
        {"--fixed-step", "abc"},
        {"--seed", "-1"},
        {"--level", "Garage:1"},
        {"--level", "bakery:0"},
        {"--level", "bakery"},
        {"--autoplay", "cat"},
        {"--dump", "x.json"},
        {"--at", "3"},
        {"--max-seconds", "nan"},
        {"--data", "--headless"},
        {"--window", "1920"},
        {"--window", "100x100"},
        {"--window", "1920x-1080"},
        {"--window", "wide"},
        {"--hands-only"},
        {"--autoplay", "monkey", "--hands-only"},
        {"--autoplay", "child", "--input", "mouse"},
        {"--autoplay", "monkey", "--input", "taps"},
        {"--autoplay", "child", "--errors", "1.5"},
        {"--autoplay", "child", "--errors", "-0.1"},
        {"--autoplay", "monkey", "--errors", "0.5"},
        {"--lang"},
        {"--lang", "DE"},
        {"--profile", "0"},
        {"--profile", "7"},
        {"--profile", "two"},
        {"--lang", "../de"},
        {"--lang", ""},
        {"--currency"},
        {"--currency", "EUR"},
        {"--currency", "--cents"},
        {"--renderer", "opengl"},
        {"--renderer"},
    };
    for (auto& args : bad) {
        std::string error;
        EXPECT_FALSE(parse_command_line(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

// Each of these was once taken: a step that ran for days, a seed that wrapped, and an empty
// name refused with no reason at all.
TEST(CommandLine, RefusesStepsSignsAndEmptyNamesWithTheReason) {
    // The whole message is compared, so a change of wording in the parser has to be made here too.
    // The long seed is 2 to the 64th, one more than an unsigned 64-bit number can hold, and must
    // be refused rather than wrap to 0.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--fixed-step", "1e-12"}, "--fixed-step takes seconds from 0.001 to 1, not \"1e-12\""},
        {{"--fixed-step", "1.4e-45"},
         "--fixed-step takes seconds from 0.001 to 1, not \"1.4e-45\""},
        {{"--fixed-step", "0.0009"}, "--fixed-step takes seconds from 0.001 to 1, not \"0.0009\""},
        {{"--fixed-step", "1.5"}, "--fixed-step takes seconds from 0.001 to 1, not \"1.5\""},
        {{"--seed", " -5"}, "--seed takes a whole number, not \" -5\""},
        {{"--seed", "+5"}, "--seed takes a whole number, not \"+5\""},
        {{"--seed", "5 "}, "--seed takes a whole number, not \"5 \""},
        {{"--seed", "18446744073709551616"},
         "--seed takes a whole number, not \"18446744073709551616\""},
        {{"--level", "bakery: 3"}, "--level takes SHOP:N, not \"bakery: 3\""},
        {{"--window", " 800x600"},
         "--window takes a size from 320x180 to 16384x16384, not \" 800x600\""},
        {{"--data", ""}, "--data takes a folder, not an empty name"},
        {{"--save-dir", ""}, "--save-dir takes a folder, not an empty name"},
        {{"--log", ""}, "--log takes a file, not an empty name"},
        {{"--events", ""}, "--events takes a file, not an empty name"},
        {{"--screenshot", "", "--at", "1"}, "--screenshot takes a file, not an empty name"},
    };
    for (const auto& c : cases) {
        // The quotes make a leading or trailing blank visible in a failure, as in " -5" and "5 ".
        SCOPED_TRACE(c.args[0] + " \"" + c.args[1] + "\"");
        std::string error;
        EXPECT_FALSE(parse_command_line(c.args, error));
        EXPECT_EQ(error, c.error);
    }
    // Both ends of the range count as inside it.
    for (const char* step : {"0.001", "1", "0.0166"}) {
        std::string error;
        EXPECT_TRUE(parse_command_line({"--fixed-step", step}, error)) << step << ": " << error;
    }
    std::string error;
    EXPECT_NE(std::string(usage_text()).find("0.001 to 1"), std::string::npos)
        << "the usage says so";
}

// Options are added in several places at once; the README and the manual page are where a parent
// or a packager looks them up.
TEST(CommandLine, TheReadmeAndTheManualPageNameEveryOption) {
    // A file that cannot be opened reads as an empty string, which the two assertions below turn
    // into a failure.
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string readme = read(TT_SOURCE_DIR "/README.md");
    // In roff a dash is written \-, so the page's "\-\-seed" reads as "--seed" here.
    const std::string man =
        std::regex_replace(read(TT_SOURCE_DIR "/packaging/tinytill.6"), std::regex(R"(\\-)"), "-");
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(man.empty());
    const std::string usage = usage_text();
    // An option counts when its line in the usage starts with exactly two spaces and then the
    // name; multiline lets ^ match at every line, not just at the start of the text.
    const std::regex option(R"(^  (--[a-z-]+))", std::regex::multiline);
    int seen = 0;
    for (std::sregex_iterator it(usage.begin(), usage.end(), option), end; it != end; ++it) {
        const std::string name = (*it)[1];
        // The blank after the name keeps a longer option from standing in for a shorter one that
        // starts the same way.
        EXPECT_NE(readme.find("  " + name + " "), std::string::npos) << name << " in README.md";
        EXPECT_TRUE(man.find(".B " + name) != std::string::npos ||
                    man.find(".BI " + name) != std::string::npos)
            << name << " in tinytill.6";
        ++seen;
    }
    // Without this a changed usage layout would match nothing, and the loop would pass having
    // compared no option.
    EXPECT_GT(seen, 10) << usage;
}

}  // namespace
}  // namespace tt

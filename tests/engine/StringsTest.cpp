/*
 * Checks the words of the game: how language files are loaded and refused, how keyed labels follow
 * a change of language, which language a run starts in, and how text shrinks to its box. A case
 * writes a small data folder, spoils or replaces one of its files, then loads it and looks at the
 * error text or at the engine's labels. The folder and the engine live in one object, so a case
 * that needs a clean start makes a new one. Loading has to come first, since scenes, language
 * switches and the start language all work on the words it read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "Recorder.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"

namespace tt::test {
namespace {

namespace fs = std::filesystem;

// A data folder of its own: a one-scene build list and the language files a case gives.
struct WordsData : EngineFixture {
    // Shared by all instances in the process, because a test's fixture has a folder and may make
    // more WordsData inside its body. The process id in the name keeps test processes running at
    // the same time apart.
    inline static int made = 0;
    fs::path dir = fs::temp_directory_path() /
                   ("tinytill-words-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    WordsData() {
        // A folder of this name can be left from a killed run whose process id has come round
        // again.
        fs::remove_all(dir);
        fs::create_directories(dir / "lang");
        write("build.json", R"({"scenes": ["scene.json"]})");
        write("scene.json", R"({"name": "Empty", "objects": []})");
        write("sounds.json", R"({"clips": {}})");
        write("lang/languages.json", R"({"languages": [{"code": "en", "name": "English"},
                                                      {"code": "de", "name": "Deutsch"}]})");
        // "_" stands in English only, and the data still loads: it is a comment, not a key the
        // other languages must hold. The remaining keys cover a plain text, links and
        // placeholders, the three things compared between languages.
        write("lang/en.json",
              R"({"_": "a comment", "stay": "Stay", "links": "<link=a>A</link> <link=b>B</link>",
                                  "sum": "{a} times {b}"})");
        write("lang/de.json", R"({"stay": "Bleiben", "links": "<link=a>Ä</link> <link=b>B</link>",
                                  "sum": "{a} mal {b}"})");
    }
    ~WordsData() { fs::remove_all(dir); }
    // Replaces the whole file, and the temporary stream closes it before the next statement, so a
    // load that follows sees all the text. It makes no folders and reports no failure: a case
    // writing to sprites/ must create that folder first.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
    // The loader is gone when this returns; the words it read stay with the engine, which is why
    // tests can go on with another SceneLoader on the same engine.
    bool load(std::string& error) { return SceneLoader(engine).load_data(dir.string(), error); }
};
struct Words : ::testing::Test, WordsData {};

TEST_F(Words, EveryLanguageHoldsEnglishsKeysOrTheDataIsRefusedNamingFileAndKey) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        const char* fragment;  // must appear in the message
    };
    // Places are line:column, counted from 1, and point at the key. In the second case {"stay":
    // "Bleiben",  fills columns 1 to 19 and a space column 20, so "stai" is at 1:21. A missing key
    // has no place of its own, so the file's opening brace is given, 1:1, with the place where
    // English has the key. Broken JSON is placed where reading stopped: after the 9 characters of
    // {"stay":  that is column 10.
    const Case cases[] = {
        {"a key missing", "lang/de.json",
         R"({"links": "<link=a>A</link> <link=b>B</link>", "sum": "{a} mal {b}"})",
         "lang/de.json:1:1: /stay: missing (lang/en.json:1:20 has it)"},
        {"a key English lacks", "lang/de.json",
         R"({"stay": "Bleiben", "stai": "x", "links": "<link=a>A</link> <link=b>B</link>", "sum": "{a} mal {b}"})",
         "lang/de.json:1:21: /stai: not a key of lang/en.json"},
        {"a link renamed", "lang/de.json",
         R"({"stay": "Bleiben", "links": "<link=a>A</link> <link=c>B</link>", "sum": "{a} mal {b}"})",
         "lang/de.json:1:21: /links: expected the links of lang/en.json"},
        {"a placeholder lost", "lang/de.json",
         R"({"stay": "Bleiben", "links": "<link=a>A</link> <link=b>B</link>", "sum": "{a} mal b"})",
         "lang/de.json:1:67: /sum: expected the placeholders"},
        {"a number for a text", "lang/de.json", R"({"stay": 3})",
         "lang/de.json:1:2: /stay: expected a text"},
        {"an empty text", "lang/de.json", R"({"stay": ""})",
         "lang/de.json:1:2: /stay: expected a text"},
        {"not JSON", "lang/de.json", R"({"stay": )", "lang/de.json:1:10: not valid JSON"},
        {"a listed language without a file", "lang/languages.json",
         R"({"languages": [{"code": "en", "name": "English"}, {"code": "xx", "name": "X"}]})",
         "lang/xx.json: expected a readable file"},
        {"English not first", "lang/languages.json",
         R"({"languages": [{"code": "de", "name": "Deutsch"}]})",
         "expected English (\"en\") first"},
        {"a code that climbs out", "lang/languages.json",
         R"({"languages": [{"code": "en", "name": "English"}, {"code": "../x", "name": "X"}]})",
         "/languages/1/code: expected a code of lower-case letters"},
        {"a language twice", "lang/languages.json",
         R"({"languages": [{"code": "en", "name": "English"}, {"code": "en", "name": "English"}]})",
         "\"en\" is listed twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WordsData fresh;
        // A label naming a key: refused words must not make it a second, false error.
        fs::create_directories(fresh.dir / "sprites");
        fresh.write("sprites/signs.json",
                    R"({"sprites": {"sign": {"shape": "pill", "labelKey": "stay"}}})");
        // Written last, over the good file, so the one named here is the only thing wrong in the
        // folder.
        fresh.write(c.file, c.text);
        std::string error;
        EXPECT_FALSE(fresh.load(error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        // Errors are put one to a line, so no line break means a single error. The case {"stay":
        // 3} also lacks "links" and "sum", and those must not be reported on top of the wrong
        // type.
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 0) << "one mistake, one error";
    }
}

// What a language file holds is bounded and checked before any of it is used: a text is drawn
// into one picture, and a start that reads a hostile file must refuse it, not run out of memory
// or stack.
TEST_F(Words, ALanguageTextIsBoundedAndCheckedWithItsFileLineAndColumn) {
    // Brackets are balanced, so the depth is the only thing wrong with this text.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        const char* what;
        std::string text;  // of lang/de.json
        const char* fragment;
    };
    // The nesting error is placed at the first bracket too deep: the object is level 1 and the
    // first '[', at column 10, is level 2, so level 257 falls on column 265. In the NUL case the
    // raw string keeps the escape as six plain characters, and the NUL appears only once the JSON
    // is decoded. Literals are split after \x8F and \xFF because the "b" or "e" that follows would
    // be read as another hex digit.
    const Case cases[] = {
        {"a text past 4,096 bytes", "{\"stay\": \"" + std::string(4097, 'x') + "\"}",
         "lang/de.json:1:2: /stay: expected a text of at most 4096 bytes, found 4097"},
        {"nesting past the bound", "{\"stay\": " + deep + "}",
         "lang/de.json:1:265: expected objects and arrays nested at most 256 deep"},
        {"a leading NUL", R"({"stay": "\u0000Bleiben"})",
         "lang/de.json:1:2: /stay: expected a text without control characters, found U+0000"},
        {"a carriage return", R"({"stay": "a\rb"})", "found U+000D"},
        {"a direction mark",
         "{\"stay\": \"a\xE2\x80\x8F"
         "b\"}",
         "found U+200F"},
        {"a key given twice",
         "{\"stay\": \"Bleiben\",\n \"stay\": \"Gehen\", \"links\": \"<link=a>A</link> "
         "<link=b>B</link>\", \"sum\": \"{a} mal {b}\"}",
         "lang/de.json:2:2: /stay: given twice"},
        {"invalid UTF-8",
         "{\"stay\": \"Bl\xFF"
         "eiben\"}",
         "lang/de.json:1:13: not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WordsData fresh;
        fresh.write("lang/de.json", c.text);
        std::string error;
        EXPECT_FALSE(fresh.load(error));
        // Inputs here run to 200,000 bytes, so a failure prints only the start of the message.
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error.substr(0, 400);
    }
}

// Words that fail to load, or a folder without them, are the one fault named: not every label
// of the game that names a key.
TEST_F(Words, WithoutItsWordsTheDataNamesTheLanguageFileNotEveryLabel) {
    const char* keyed = R"({"sprites": {"sign": {"shape": "pill", "labelKey": "stay"}}})";
    {
        WordsData broken;
        fs::create_directories(broken.dir / "sprites");
        broken.write("sprites/signs.json", keyed);
        // English is intact and has "stay", so the sign's label is right, and an error naming it
        // would come only from the refused German file.
        broken.write("lang/de.json", "{\"stay\": \"Bl\xFF\"}");
        std::string error;
        EXPECT_FALSE(broken.load(error));
        EXPECT_NE(error.find("lang/de.json:1:"), std::string::npos) << error;
        EXPECT_EQ(error.find("signs.json"), std::string::npos) << error;
    }
    {
        WordsData bare;
        fs::remove_all(bare.dir / "lang");
        fs::create_directories(bare.dir / "sprites");
        bare.write("sprites/signs.json", keyed);
        std::string error;
        EXPECT_FALSE(bare.load(error));
        // The whole message is compared, which also rules out a second error about the sign's
        // label.
        EXPECT_EQ(error, (bare.dir / "lang/languages.json").string() +
                             ": expected a readable file, found none");
    }
}

TEST_F(Words, ALanguageFileThatIsAFifoIsRefusedWithoutWaiting) {
    // mkfifo fails on a path that already exists, so the regular file goes first.
    fs::remove(dir / "lang/de.json");
    ASSERT_EQ(::mkfifo((dir / "lang/de.json").c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(load(error));  // returns at all: reading a FIFO without a writer waits forever
    EXPECT_NE(error.find("lang/de.json: expected a readable file, found a FIFO"), std::string::npos)
        << error;
}

TEST_F(Words, AnUnknownKeyInASceneOrASpriteIsAnErrorWithFileAndPath) {
    std::string error;
    // Keys can only be checked against words already loaded.
    ASSERT_TRUE(load(error)) << error;
    SceneLoader loader(engine);
    EXPECT_FALSE(loader.build_scene_text(
        "scene.json",
        R"({"objects": [{"name": "a", "components": [{"type": "Text", "fields": {"key": "stai"}}]}]})",
        error));
    EXPECT_NE(error.find("scene.json:1:"), std::string::npos) << error;
    EXPECT_NE(
        error.find(
            "/objects/0/components/0/fields/key: expected a key of lang/en.json, found \"stai\""),
        std::string::npos)
        << error;

    // A second folder with an engine of its own. The error string still holds the scene's message,
    // but the text looked for below names /sign/labelKey, which that message does not contain.
    WordsData again;
    fs::create_directories(again.dir / "sprites");
    again.write("sprites/signs.json",
                R"({"sprites": {"sign": {"shape": "pill", "labelKey": "opne"}}})");
    EXPECT_FALSE(again.load(error));
    EXPECT_NE(error.find("/sign/labelKey: expected a key of lang/en.json, found a string \"opne\""),
              std::string::npos)
        << error;
}

TEST_F(Words, ChangingTheLanguageRereadsEveryKeyedLabelAtOnce) {
    std::string error;
    ASSERT_TRUE(load(error)) << error;
    SceneLoader loader(engine);
    ASSERT_TRUE(loader.build_scene_text("scene.json", R"({"objects": [
        {"name": "shown", "components": [{"type": "Text", "fields": {"key": "stay"}}]},
        {"name": "hidden", "active": false, "components": [{"type": "Text", "fields": {"key": "stay"}}]},
        {"name": "count", "components": [{"type": "Text", "fields": {"text": "12"}}]},
        {"name": "terms", "components": [{"type": "LinkText", "fields": {"key": "links"}}]}]})",
                                        error))
        << error;
    // Looks the object up anew at each call, inactive ones included. The name must exist in the
    // scene, as the result is used without a check.
    auto text = [&](const char* name) {
        return engine.find_path(name)->get_component<Text>()->text;
    };
    EXPECT_EQ(text("shown"), "Stay") << "words from the first frame on";
    // No frame runs between the switch and the checks below: the labels must have their new words
    // when set_language returns.
    ASSERT_TRUE(engine.set_language("de"));
    EXPECT_EQ(engine.language, "de");
    EXPECT_EQ(text("shown"), "Bleiben");
    EXPECT_EQ(text("hidden"), "Bleiben") << "a screen template is read too";
    EXPECT_EQ(text("count"), "12") << "a label without a key keeps what the game wrote";
    EXPECT_EQ(engine.find_path("terms")->get_component<LinkText>()->text,
              "<link=a>Ä</link> <link=b>B</link>");
    // A clone made after the switch from an inactive template must carry the current words, not
    // those the scene was built with.
    Object* copy = engine.instantiate(*engine.find_path("hidden"));
    EXPECT_EQ(copy->get_component<Text>()->text, "Bleiben");
    EXPECT_EQ(engine.strings().format("sum", {{"a", "drei"}, {"b", "vier"}}), "drei mal vier");

    EXPECT_FALSE(engine.set_language("xx"));
    EXPECT_EQ(engine.language, "de") << "an unknown code changes nothing";
    ASSERT_TRUE(engine.set_language("en"));
    EXPECT_EQ(text("hidden"), "Stay");
}

TEST_F(Words, ARowsLabelsShareTheSizeItsTightestFitsAndFollowALanguageChange) {
    // Written before the load, and with the same three keys in both files, or the load would
    // refuse them. The longer label of the row passes from B ("Go on") in English to A ("Weiter")
    // in German, so the shared size cannot simply stick to one button.
    write("lang/en.json", R"({"short": "Go", "long": "Go on", "longest": "Go on and on"})");
    write("lang/de.json", R"({"short": "Weiter", "long": "Los", "longest": "Und so weiter"})");
    std::string error;
    ASSERT_TRUE(load(error)) << error;
    // Buttons of one label each, in boxes of 120 x 60.
    auto button = [](const std::string& name, const std::string& key, bool active = true) {
        // Name and key go in unescaped, so they must hold no quotes or backslashes. The size 50 is
        // where the shrinking starts from.
        return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
               R"(, "children": [{"name": "Label", "components": [
                   {"type": "Rect", "fields": {"width": 120, "height": 60}},
                   {"type": "Text", "fields": {"key": ")" +
               key + R"(", "fontSize": 50}}]}]})";
    };
    SceneLoader loader(engine);
    // "Alone" has the same words and box as A but stands outside the row, so in English it shows
    // the size A would have without its neighbour.
    ASSERT_TRUE(loader.build_scene_text(
        "scene.json",
        R"({"objects": [{"name": "Row", "components": [{"type": "OneSize"}], "children": [)" +
            button("A", "short") + "," + button("B", "long") + "," +
            button("Hidden", "longest", false) + "]}," + button("Alone", "short") + "]}",
        error))
        << error;
    auto label = [&](const std::string& path) {
        return engine.find_path(path + "/Label")->get_component<Text>();
    };
    // fitted_size is what the label is drawn at, with its row taken into account; own_fitted_size
    // is what its own words would need in the same box.
    auto drawn = [&](const std::string& path) { return label(path)->fitted_size(120, 60); };
    auto own = [&](const std::string& path) { return label(path)->own_fitted_size(120, 60); };
    for (const char* code : {"en", "de"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(engine.set_language(code));
        // The sizes are read after one frame with the new words; nothing is claimed about them
        // before it.
        frames(1);
        const float row = std::min(own("Row/A"), own("Row/B"));
        EXPECT_LT(row, 50) << "one label of the row shrinks";
        EXPECT_EQ(drawn("Row/A"), row);
        EXPECT_EQ(drawn("Row/B"), row);
        EXPECT_LT(own("Row/Hidden"), row) << "a hidden button's longer words are left out";
        EXPECT_EQ(drawn("Alone"), own("Alone")) << "a label in no row keeps its own size";
    }
}

TEST_F(Words, TheRunsLanguageComesFromTheCommandLineOrTheStore) {
    struct Case {
        const char* what;
        int32_t stored;  // -100: nothing stored
        const char* forced;
        bool ok;
        const char* language;
        bool warns;
    };
    // The stored number is a position in languages.json: 0 is en, 1 is de, so 2 and -1 are both
    // outside the list and fall back to English with a warning. A refused --lang does not fall
    // back to the store: with 1 stored and "fr" forced, the language stays en, and the failure is
    // told through the error, not a warning.
    const Case cases[] = {
        {"first start", -100, "", true, "en", false},
        {"stored German", 1, "", true, "de", false},
        {"stored past the list", 2, "", true, "en", true},
        {"stored below zero", -1, "", true, "en", true},
        {"--lang beats the store", 0, "de", true, "de", false},
        {"--lang we do not speak", 1, "fr", false, "en", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WordsData fresh;
        std::string error;
        ASSERT_TRUE(fresh.load(error)) << error;
        if (c.stored != -100) fresh.engine.store().set("Language", c.stored);
        EXPECT_EQ(fresh.engine.start_language(c.forced, error), c.ok);
        EXPECT_EQ(fresh.engine.language, c.language);
        if (!c.ok) {
            EXPECT_EQ(error, "--lang takes one of en, de, not \"fr\"");
        }
        // Counts warnings from the load as well, so a good folder must load without one.
        size_t warnings = 0;
        for (const auto& l : fresh.engine.log().lines()) warnings += l.kind == LogKind::Warning;
        EXPECT_EQ(warnings, c.warns ? 1u : 0u);
    }
}

TEST(FitFontSize, ShrinksOnlyWhatOverflowsItsBox) {
    const TextMetrics m;  // the headless estimate: a bold letter is 0.56 of the size wide
    struct Case {
        const char* what;
        const char* text;
        float w, h;
        float want_at_most, want_at_least;
    };
    // At size 50 a letter takes 28, so "OPEN" needs 112 of 240 and stays. "GESCHLOSSEN" has 11
    // letters, 6.16 times the size, and fits 240 at about 38.9. "Datenschutzerklärung" would need
    // a size under 5 for a width of 50, but shrinking stops at half, 25, and the word is left to
    // overflow. Equal bounds ask for an exact size.
    const Case cases[] = {
        {"fits on one line", "OPEN", 240, 96, 50, 50},
        {"one long word shrinks to the width", "GESCHLOSSEN", 240, 96, 39, 35},
        {"wraps where the box is tall enough", "Such dir einen Laden aus", 400, 300, 50, 50},
        {"shrinks where the lines would overflow", "Such dir einen Laden aus", 400, 70, 49, 25},
        {"never below half", "Datenschutzerklärung", 50, 50, 25, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float s = fit_font_size(m, c.text, 50, true, c.w, c.h);
        EXPECT_LE(s, c.want_at_most);
        EXPECT_GE(s, c.want_at_least);
    }
}

}  // namespace
}  // namespace tt::test

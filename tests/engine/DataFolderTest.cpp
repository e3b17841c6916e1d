// A data folder is checked whole when it loads: every file read, every scene built once, so
// bad data is refused at start with the file, the line and column, and the JSON path.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Recorder.h"
#include "engine/SceneLoader.h"

namespace tt::test {
namespace {

namespace fs = std::filesystem;

// A small good folder on disk (the clip must be a real file); each case lays its own texts
// over it through the loader's in-memory files.
struct DataFolder : ::testing::Test, EngineFixture {
    // The process id keeps test programs running side by side out of each other's folder. Tests
    // within one process reuse the name, which works because the destructor removes the folder
    // after each.
    fs::path dir =
        fs::temp_directory_path() / ("tinytill-datafolder-" + std::to_string(::getpid()));
    DataFolder() {
        fs::create_directories(dir / "sounds");
        fs::create_directories(dir / "scenes");
        fs::copy_file(fs::path(TT_SOURCE_DIR) / "data/sounds/click.wav", dir / "sounds/click.wav",
                      fs::copy_options::overwrite_existing);
        // The order here is the scene's index: load_scene_now(1) in the tests means second.json.
        write("build.json", R"({"scenes": ["scenes/first.json", "scenes/second.json"]})");
        write("sounds.json", R"({"clips": {"click": "sounds/click.wav"}})");
        write("sprites.json", R"({"sprites": {"star": {"shape": "star", "size": [64, 64]}}})");
        write("settings.json", R"({"allowedHosts": ["tinytill.example"]})");
        // 200 bytes whose header claims 30000 x 30000 pixels.
        std::string big =
            std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x75\x30\0\0\x75\x30", 24);
        // The literal above is 24 bytes long and holds zeros, so its length is passed explicitly;
        // otherwise the string would end at the first zero. The rest is padding: the size must be
        // refused from the header, with no pixels behind it.
        big.resize(200, '\0');
        write("art/big.png", big);
        write("art/text.png", "just words");
        fs::copy_file(dir / "sounds/click.wav", dir / "sounds/huge.wav",
                      fs::copy_options::overwrite_existing);
        // 40u << 20 is 41,943,040 bytes, above the 32 MB a clip may have. The good sounds.json
        // does not name this file, so it matters just to the case that does.
        fs::resize_file(dir / "sounds/huge.wav", 40u << 20);  // sparse: no disk is used
        write("scenes/first.json", R"({"name": "First", "objects": [{"name": "a"}]})");
        // The Recorder's label "B" is what its entries in journal() carry, as in "awake B", so a
        // test can tell that this scene's object came to life.
        write("scenes/second.json", R"({"name": "Second", "objects": [
            {"name": "b", "components": [{"type": "Recorder", "fields": {"label": "B"}},
                                         {"type": "Text", "fields": {"text": "5", "fontSize": 40}}]}]})");
    }
    ~DataFolder() override { fs::remove_all(dir); }
    // Makes the parent folders first, so a test can name a file in a folder that does not exist
    // yet, such as voice/en/1.opus. An existing file is replaced whole.
    void write(const std::string& name, const std::string& text) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << text;
    }
};

// Separates checking from loading: load_data builds the scenes to find faults in them, but their
// objects must stay unseen and their behaviours asleep until load_scene_now asks for one.
TEST_F(DataFolder, AGoodFolderLoadsWithoutWakingAnything) {
    SceneLoader loader(engine);
    std::string error;
    ASSERT_TRUE(loader.load_data(dir.string(), error)) << error;
    EXPECT_TRUE(journal().empty()) << "no behaviour woke while checking";
    EXPECT_EQ(engine.find_path("/b"), nullptr) << "checked scenes wait for their load";
    // Loading the same scene twice takes both routes to it. The second pass also has to tear down
    // the first scene, which is why the journal below shows disable and destroy between the two
    // awakes.
    for (int again = 0; again < 2; ++again) {
        ASSERT_TRUE(engine.load_scene_now(1, error)) << error;
        ASSERT_NE(engine.find_path("/b"), nullptr);
        EXPECT_EQ(engine.scene_name(), "Second");
        EXPECT_EQ(engine.find_path("/b")->get_component<Recorder>()->label, "B");
    }
    EXPECT_EQ(journal(),
              (List{"awake B", "enable B", "disable B", "destroy B", "awake B", "enable B"}))
        << "the kept scene serves the first load, a fresh build the next";
}

TEST_F(DataFolder, BadDataIsRefusedAtLoadWithFileLineColumnAndPath) {
    std::string deep;
    // Deep enough that a reader using stack for each level without a limit would overflow, so the
    // refusal has to come from a depth check while reading.
    for (int i = 0; i < 200000; ++i) deep += "[";
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        const char* fragment;
    };
    // Columns count from 1 and point at the offending value. In {"clips": {"click":
    // "sounds/none.wav"}} the value's opening quote is character 21. For the nested settings the
    // object is level 1 and the first bracket, at column 18, is level 2, so bracket 256 is level
    // 257 and stands at 18 + 255 = 273. The bare brackets of first.json have no object around them
    // and fail at column 257.
    const Case cases[] = {
        {"a syntax error in the second scene, which loads only after the splash",
         {{"scenes/second.json", "{\"name\": \"Second\",\n  \"objects\": [,]}"}},
         "scenes/second.json:2:15: not valid JSON: syntax error"},
        {"a wrong field in the second scene",
         {{"scenes/second.json",
           R"({"objects": [{"name": "b", "components": [{"type": "Recorder", "fields": {"counter": "x"}}]}]})"}},
         "scenes/second.json:1:86: /objects/0/components/0/fields/counter: expected a 32-bit "
         "integer"},
        {"settings nested 200,000 deep",
         {{"settings.json", "{\"allowedHosts\": " + deep}},
         "settings.json:1:273: expected objects and arrays nested at most 256 deep"},
        {"a scene nested too deep",
         {{"scenes/first.json", deep}},
         "scenes/first.json:1:257: expected objects"},
        {"an empty sounds.json",
         {{"build.json", R"({"scenes": ["scenes/first.json"]})"}, {"sounds.json", ""}},
         "sounds.json:1:1: not valid JSON"},
        {"a clip that is no WAV file",
         {{"sounds.json", R"({"clips": {"click": "sounds/none.wav"}})"}},
         "sounds.json:1:21: /clips/click: expected a readable PCM WAV or Ogg file "
         "\"sounds/none.wav\""},
        {"a clip of 40 MB",
         {{"sounds.json", R"({"clips": {"click": "sounds/huge.wav"}})"}},
         "sounds.json:1:21: /clips/click: expected a clip of at most 32 MB, found 40 MB in "
         "\"sounds/huge.wav\""},
        {"clips outside the folder",
         {{"sounds.json", R"({"clips": {"click": "../x.wav"}})"}},
         "sounds.json:1:21: /clips/click: expected a path inside the data folder"},
        {"a sprite of a bad size",
         {{"sprites.json", R"({"sprites": {"star": {"shape": "star", "size": [64, 1e9]}}})"}},
         "sprites.json:1:48: /sprites/star/size: sprite \"star\": expected two numbers within "
         "0..8192"},
        {"a picture claiming 30000 x 30000 pixels",
         {{"sprites.json", R"({"sprites": {"big": {"png": "art/big.png"}}})"}},
         "sprites.json:1:29: /sprites/big/png: expected a PNG image the game can show in "
         "\"art/big.png\", found an image "
         "of 30000 x 30000 pixels"},
        {"a picture that is no PNG",
         {{"sprites.json", R"({"sprites": {"t": {"png": "art/text.png"}}})"}},
         "sprites.json:1:27: /sprites/t/png: expected a PNG image the game can show in "
         "\"art/text.png\", found not a PNG image"},
        {"a picture that is missing",
         {{"sprites.json", R"({"sprites": {"t": {"png": "art/none.png"}}})"}},
         "sprites.json:1:27: /sprites/t/png: expected a readable file \"art/none.png\", found "
         "none"},
        {"a broken file among sprites/",
         {{"sprites/more.json", R"({"sprites": {"x": 3}})"}},
         "sprites/more.json:1:19: /sprites/x: sprite \"x\": expected an object"},
        {"a prefab no scene names yet",
         {{"prefabs/spare.json", "{\"name\": \"x\",}"}},
         "prefabs/spare.json:1:14: not valid JSON"},
        {"build.json without scenes",
         {{"build.json", R"({"scenes": []})"}},
         "build.json:1:1: /: expected {\"scenes\""},
        {"a scene build.json names that is missing",
         {{"build.json", R"({"scenes": ["scenes/none.json"]})"}},
         "build.json:1:12: /scenes: expected a readable file \"scenes/none.json\""},
        {"settings that are no object",
         {{"settings.json", "[1]"}},
         "settings.json:1:1: /: expected an object of settings"},
        {"a label of a giant size",
         {{"scenes/second.json",
           R"({"objects": [{"name": "b", "components": [{"type": "Text", "fields": {"fontSize": 1e9}}]}]})"}},
         "scenes/second.json:1:83: /objects/0/components/0/fields/fontSize: expected a size above "
         "0 and at most 512, found 1e+09"},
        {"a box wider than any screen",
         {{"scenes/second.json",
           R"({"objects": [{"name": "b", "components": [{"type": "Rect", "fields": {"width": 3e9}}]}]})"}},
         "scenes/second.json:1:80: /objects/0/components/0/fields/width: expected 0..16384, found "
         "3e+09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case, so that nothing from one refused load can reach the next.
        EngineFixture t;
        SceneLoader loader(t.engine);
        // Laid over the folder by relative name; the files a case does not list still come from
        // the disk, which stays as the fixture wrote it.
        for (auto& [name, text] : c.files) loader.files[name] = text;
        std::string error;
        EXPECT_FALSE(loader.load_data(dir.string(), error));
        // The fragment starts with the file's name, so putting the folder before it also proves
        // that the message gives the full path.
        EXPECT_NE(error.find(dir.string() + "/" + c.fragment), std::string::npos) << error;
        // Lines and columns start at 1, so 0:0 would be a position nobody filled in.
        EXPECT_EQ(error.find(":0:0:"), std::string::npos) << error;
        // Scenes built before the fault was found must be gone again. The wrong field in
        // second.json, for one, is met after first.json was named as a good scene.
        EXPECT_EQ(t.engine.live_object_count(), 0u);
        EXPECT_TRUE(journal().empty()) << "no behaviour ran";
        // Keeps one failing case from making the following ones fail as well.
        journal().clear();
    }
}

TEST_F(DataFolder, AMissingFileOfTheFolderSaysWhichOne) {
    fs::remove(dir / "sounds.json");
    SceneLoader loader(engine);
    std::string error;
    EXPECT_FALSE(loader.load_data(dir.string(), error));
    // Compared whole: a missing file has no text, so the message has no line or column.
    EXPECT_EQ(error, (dir / "sounds.json").string() + ": expected a readable file, found none");
}

TEST_F(DataFolder, TheGamesOwnChecksRunLast) {
    engine.data_checks.push_back([](Engine& e, std::string& why) {
        why = "lang/de.json:3:5: /keys/play: expected every key of English, found none";
        // Returning false refuses the folder. That happens here only once both scenes of
        // build.json are in build_list; a check run before that would return true, the load would
        // succeed and the test would fail.
        return e.build_list.size() != 2;
    });
    SceneLoader loader(engine);
    std::string error;
    EXPECT_FALSE(loader.load_data(dir.string(), error));
    EXPECT_EQ(error, "lang/de.json:3:5: /keys/play: expected every key of English, found none");
}

// A folder the build has checked whole starts without the check while every file is as it was
// then (a browser's start); voice/ and atlas/ are their readers' to check. Any file changed,
// added or removed since, and the folder is checked whole again, with the error it always gave.
TEST_F(DataFolder, AFolderTheBuildCheckedSkipsTheCheckUntilAFileChanges) {
    fs::remove(dir / "sounds/huge.wav");  // 40 MB to read for every fingerprint
    int checks = 0;
    // Passes every time, since the count is at least 1 after the increment. It serves as a counter
    // of how often the folder was checked whole.
    engine.data_checks.push_back([&checks](Engine&, std::string&) { return ++checks > 0; });
    // Does the build's part: records the fingerprint of the folder as it is now. The fingerprint
    // is taken before checked.json is written, so that file cannot count towards it.
    const auto stamp = [&] {
        write("checked.json", "{\"fingerprint\": \"" + data_fingerprint(dir.string()) + "\"}");
    };
    stamp();
    // Written after the stamp, and neither is a real sound or picture. If either folder counted,
    // the fingerprint would no longer match and checks would not stay 0.
    write("voice/en/1.opus", "not yet");
    write("atlas/emoji_2.png", "on its way");
    {
        SceneLoader loader(engine);
        std::string error;
        ASSERT_TRUE(loader.load_data(dir.string(), error)) << error;
        EXPECT_EQ(checks, 0);
        ASSERT_TRUE(engine.load_scene_now(1, error)) << error;
        ASSERT_NE(engine.find_path("/b"), nullptr) << "built as it loads";
        EXPECT_EQ(engine.scene_name(), "Second");
    }
    // Loads with a new loader, expects a refusal and hands back its text, so two refusals can be
    // compared.
    const auto error_of = [&] {
        SceneLoader loader(engine);
        std::string error;
        EXPECT_FALSE(loader.load_data(dir.string(), error));
        return error;
    };
    struct Case {
        const char* what;
        std::function<void()> change, undo;
    };
    // Each change leaves the folder faulty, so a load that wrongly trusted the old stamp would
    // succeed and be noticed. The first undo does not bring back the original scene but a valid
    // one without objects.
    const Case cases[] = {
        {"a scene changed",
         [&] { write("scenes/second.json", R"({"name": "Second", "objects": [)"); },
         [&] { write("scenes/second.json", R"({"name": "Second", "objects": []})"); }},
        {"a file added", [&] { write("prefabs/new.json", "{"); },
         [&] { fs::remove(dir / "prefabs/new.json"); }},
        {"a file removed", [&] { fs::remove(dir / "sounds/click.wav"); },
         [&] {
             fs::copy_file(fs::path(TT_SOURCE_DIR) / "data/sounds/click.wav",
                           dir / "sounds/click.wav");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stamped again for each case, because the last case removed checked.json and its undo may
        // have left other contents than before.
        stamp();
        c.change();
        const std::string stale = error_of();
        EXPECT_NE(stale, "");
        fs::remove(dir / "checked.json");
        // A stamp that no longer fits must cost the shortcut and nothing else, so both loads have
        // to give the same message.
        EXPECT_EQ(stale, error_of()) << "the same error as with no word from the build";
        c.undo();
    }
    // Drops whatever the refused loads above may have counted.
    checks = 0;
    write("checked.json", R"({"fingerprint": "0123456789abcdef"})");
    SceneLoader loader(engine);
    std::string error;
    ASSERT_TRUE(loader.load_data(dir.string(), error)) << error;
    EXPECT_EQ(checks, 1) << "checked whole";
}

// A FIFO where a file should be would hold the start forever on its open or its first read.
TEST_F(DataFolder, AFifoInAFilesPlaceIsRefusedWithItsPathAndNothingWaits) {
    struct Case {
        const char* file;
        const char* fragment;
    };
    // The first four are read as text and name the FIFO. The clip is reported through sounds.json
    // like any unreadable clip, so its message says "found none".
    const Case cases[] = {
        {"scenes/second.json", "scenes/second.json: expected a readable file, found a FIFO"},
        {"settings.json", "settings.json: expected a readable file, found a FIFO"},
        {"sprites.json", "sprites.json: expected a readable file, found a FIFO"},
        {"sprites/more.json", "sprites/more.json: expected a readable file, found a FIFO"},
        {"sounds/click.wav", "\"sounds/click.wav\", found none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // mkfifo fails where a file already stands, so the original is moved to "kept" and put
        // back after the case. sprites/more.json has no original, and its folder has to be made
        // first; then neither rename runs.
        const fs::path path = dir / c.file, kept = dir / "kept";
        fs::create_directories(path.parent_path());
        if (fs::exists(path)) fs::rename(path, kept);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        Engine fresh;
        SceneLoader loader(fresh);
        std::string error;
        EXPECT_FALSE(loader.load_data(dir.string(), error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        fs::remove(path);
        if (fs::exists(kept)) fs::rename(kept, path);
    }
    // The outputs: refused at once, whether or not something reads the FIFO.
    ASSERT_EQ(::mkfifo((dir / "out").c_str(), 0600), 0);
    // The two outputs are opened through different objects, the log and the events, and both must
    // turn the FIFO down.
    std::string why;
    EXPECT_FALSE(engine.log().open_file((dir / "out").string(), &why));
    EXPECT_EQ(why, "a FIFO");
    EXPECT_FALSE(engine.services().events.open_file((dir / "out").string(), &why));
}

}  // namespace
}  // namespace tt::test

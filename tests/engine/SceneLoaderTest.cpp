/*
 * Checks that scene text becomes live objects, that bad text is refused with a precise message and
 * nothing left behind, and that a running engine can be dumped back to JSON. The fixture feeds the
 * loader prefabs from memory, so these tests need no data folder. Scenes use Recorder as their
 * component: its fields show what was loaded and its journal shows which hooks and operations ran.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/SceneLoader.h"
#include "engine/Tween.h"
#include "engine/UI.h"

namespace tt::test {
namespace {

struct Loader : ::testing::Test, EngineFixture {
    // EngineFixture is a base class, so the engine already exists when the loader binds to it.
    SceneLoader loader{engine};
    Loader() {
        // Images may name only registered sprites, so star must be known before a scene uses it;
        // moon in the error cases is left out.
        SpriteDef d;
        d.name = "star";
        engine.sprites().add(d);
        // Keys are the paths that scenes use for prefabs. Hand starts inactive so that a test can
        // see activeOverrides switch it on, and loop.json names itself to provoke the
        // self-containment error.
        loader.files["prefabs/key.json"] = R"({"name": "key", "components": [{"type": "Recorder"}],
            "children": [{"name": "Hand", "active": false}]})";
        loader.files["prefabs/loop.json"] = R"({"prefab": "prefabs/loop.json"})";
    }
    bool load(const std::string& text, std::string& error) {
        return loader.build_scene_text("scene.json", text, error);
    }
};

TEST_F(Loader, BuildsObjectsPrefabsReferencesAndBindings) {
    std::string error;
    // Reference paths come in two forms: "b/key" starts at the object that holds the component,
    // "/a" at the top of the scene. In overrides, the path "" means the top object of the prefab.
    // The field other of a points at an object nested below it, so references must resolve after
    // the children exist.
    ASSERT_TRUE(load(R"({"name": "Main", "objects": [
        {"name": "a", "tag": "Root", "position": [1, 2], "components": [
            {"type": "Recorder", "fields": {"label": "A", "other": "b/key", "counter": 3}},
            {"type": "Button", "fields": {"onClick": [{"target": "b/key", "op": "Take", "arg": "/a"},
                                                     {"target": "b/key", "op": "Say", "arg": "hi"}]}}],
         "children": [{"name": "b", "children": [
            {"prefab": "prefabs/key.json", "overrides": [{"path": "", "type": "Recorder", "fields": {"label": "K"}}],
             "activeOverrides": {"Hand": true}}]}]},
        {"name": "img", "components": [{"type": "Image", "fields": {"sprite": "star", "color": "#ff000080", "fillAmount": 1.5}},
                                       {"type": "TweenPosition", "fields": {"to": [1, 2, 3]}}]}]})",
                     error))
        << error;
    EXPECT_EQ(engine.scene_name(), "Main");
    Object* a = engine.find_path("/a");
    ASSERT_NE(a, nullptr);
    auto* r = a->get_component<Recorder>();
    EXPECT_EQ(r->label, "A");
    EXPECT_EQ(r->counter, 3);
    Object* key = a->find("b/key");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(r->other.get(), key);
    // K comes from the override; the prefab itself gives no label, which would have left the
    // default A.
    EXPECT_EQ(key->get_component<Recorder>()->label, "K");
    EXPECT_TRUE(key->find("Hand")->active_self());
    journal().clear();
    a->get_component<Button>()->onClick.invoke();
    // Bindings run in the order they are listed. The K at the end of each entry shows that the
    // target's Recorder ran them, and "a" is the object that "/a" resolved to.
    EXPECT_EQ(journal(), (List{"take a K", "say hi K"}));
    auto* im = engine.find_path("/img")->get_component<Image>();
    EXPECT_FLOAT_EQ(im->fillAmount(), 1.f) << "fill is kept within 0..1";
    // The last two hex digits are the alpha: 80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(im->color.a, 128 / 255.f, 1e-6);
    EXPECT_FALSE(engine.find_path("/img")->get_component<TweenPosition>()->enabled())
        << "tweens wait to be played";
}

TEST_F(Loader, EveryErrorKindNamesFilePositionPathAndWhatWasExpected) {
    struct Case {
        const char* what;
        const char* scene;
        const char* fragment;  // must appear in the message
    };
    // A fragment holds just the part of the message that matters, so wording elsewhere may change.
    // Where a position is given, it counts lines and columns from 1 and points at the offending
    // value: in the unknown component case, column 52 is the opening quote of "Nope". The path
    // after it walks keys and zero-based array indices. Working state is refused like any unknown
    // field, and 9999999999 fails because an int32_t ends at 2147483647.
    const Case cases[] = {
        {"not JSON", R"({"objects": [)", "scene.json:1:"},
        {"no objects", R"({"name": "x"})", "expected a scene"},
        {"object without name", R"({"objects": [{"components": []}]})",
         "/objects/0: expected an object with a \"name\""},
        {"unknown object key", R"({"objects": [{"name": "a", "colour": 1}]})", "/objects/0/colour"},
        {"unknown component", R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
         "scene.json:1:52: /objects/0/components/0/type: expected a known component type, found "
         "\"Nope\""},
        {"unknown field",
         R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "fields": {"lable": "x"}}]}]})",
         "/objects/0/components/0/fields/lable: expected a field of Recorder"},
        {"wrong kind",
         R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "fields": {"counter": "3"}}]}]})",
         "/objects/0/components/0/fields/counter: expected a 32-bit integer, found a string \"3\""},
        {"integer out of range",
         R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "fields": {"counter": 9999999999}}]}]})",
         "expected a 32-bit integer"},
        {"working state in data",
         R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "fields": {"working": 1}}]}]})",
         "fields/working: expected a field of Recorder"},
        {"dangling reference",
         R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "fields": {"other": "b"}}]}]})",
         "fields/other: expected an object at \"b\", found none"},
        {"reference to the wrong type",
         R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "fields": {"peer": "/b"}}]},
             {"name": "b"}]})",
         "expected an object with a Recorder at \"/b\""},
        {"unknown operation", R"({"objects": [{"name": "a", "components": [{"type": "Recorder"},
             {"type": "Button", "fields": {"onClick": [{"target": ".", "op": "Pong"}]}}]}]})",
         "onClick/0/op: expected an operation of \"a\""},
        {"argument on a plain operation",
         R"({"objects": [{"name": "a", "components": [{"type": "Recorder"},
             {"type": "Button", "fields": {"onClick": [{"target": ".", "op": "Ping", "arg": "x"}]}}]}]})",
         "expected no argument"},
        {"unknown sprite",
         R"({"objects": [{"name": "a", "components": [{"type": "Image", "fields": {"sprite": "moon"}}]}]})",
         "expected a sprite named in sprites.json"},
        {"bad colour",
         R"({"objects": [{"name": "a", "components": [{"type": "Image", "fields": {"color": [2, 0, 0]}}]}]})",
         "expected a colour"},
        {"bad enum",
         R"({"objects": [{"name": "a", "components": [{"type": "Canvas", "fields": {"renderMode": "Sideways"}}]}]})",
         "expected one of ScreenSpaceOverlay"},
        {"missing prefab", R"({"objects": [{"prefab": "prefabs/none.json"}]})",
         "expected a readable file"},
        {"prefab outside data", R"({"objects": [{"prefab": "../etc/passwd"}]})",
         "expected a path inside the data folder"},
        {"prefab that contains itself", R"({"objects": [{"prefab": "prefabs/loop.json"}]})",
         "does not contain itself"},
        {"override of a missing child", R"({"objects": [{"prefab": "prefabs/key.json",
             "overrides": [{"path": "Foot", "type": "Recorder"}]}]})",
         "expected a child \"Foot\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own engine and an empty journal, so the two checks for leftovers
        // cannot be upset by an earlier case.
        EngineFixture t;
        SceneLoader l(t.engine);
        // The prefab cases need the same in-memory files, and this loader starts without them.
        l.files = loader.files;
        std::string error;
        EXPECT_FALSE(l.build_scene_text("scene.json", c.scene, error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        // Loading is all or nothing. This must hold even when the object itself is well formed and
        // only a reference or a binding in it fails.
        EXPECT_EQ(t.engine.live_object_count(), 0u) << "nothing half-loaded";
        EXPECT_TRUE(journal().empty()) << "no behaviour ran";
        journal().clear();
    }
}

TEST_F(Loader, LocatesPointersInText) {
    const std::string text =
        "{\n  \"objects\": [\n    {\"name\": \"a\"},\n    {\"name\": 5}\n  ]\n}";
    // The value 5 on the fourth line follows four spaces, a brace, the quoted key, a colon and a
    // space, which puts it in column 14.
    EXPECT_EQ(SceneLoader::locate(text, "/objects/1/name"), (std::pair<int, int>{4, 14}));
    EXPECT_EQ(SceneLoader::locate(text, "/objects/7"), (std::pair<int, int>{2, 14}))
        << "nearest existing prefix";
}

TEST_F(Loader, DumpShowsLiveStateWithPathsForReferences) {
    std::string error;
    ASSERT_TRUE(load(R"({"name": "S", "objects": [{"name": "a", "components": [
        {"type": "Recorder", "fields": {"other": "/a"}}, {"type": "Text", "fields": {"text": "12"}}]}]})",
                     error))
        << error;
    const auto d = engine.dump();
    const auto& obj = d["scenes"][0]["objects"][0];
    EXPECT_EQ(d["scenes"][0]["name"], "S");
    // This second scene is listed even though the test puts nothing in it, so readers of a dump
    // must pick scenes by name or index with that in mind.
    EXPECT_EQ(d["scenes"][1]["name"], "DontDestroyOnLoad");
    EXPECT_EQ(obj["components"][0]["type"], "Recorder");
    // A reference is written as a path from the top of the scene, a form the loader accepts as
    // well.
    EXPECT_EQ(obj["components"][0]["fields"]["other"], "/a");
    EXPECT_EQ(obj["components"][1]["fields"]["text"], "12");
    // The loader refuses this name as a field, so a dumped component holds more than a scene file
    // may.
    EXPECT_TRUE(obj["components"][0]["fields"].contains("working"))
        << "working state is dumped too";
}

}  // namespace
}  // namespace tt::test

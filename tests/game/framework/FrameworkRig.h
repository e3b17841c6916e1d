#pragma once
// A headless engine with the game registered, small scenes given as text, and screens that
// write down what happens to them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "game/Game.h"
#include "game/framework/GameManager.h"
#include "game/framework/MenuManager.h"
#include "game/framework/SafeLinks.h"
#include "game/framework/SoundManager.h"

namespace game::fwtest {

using Lines = std::vector<std::string>;

// Kept in the engine, so each test's engine has its own.
struct ScreenJournal {
    Lines lines;
};

// A screen with a scene-data label and one field of working state.
class TestScreen : public BaseMenu {
    TT_COMPONENT(TestScreen)
  public:
    std::string label;
    int32_t work = 0;
    void describe(tt::Describer& d) override {
        BaseMenu::describe(d);
        d("label", label);
        d.state("work", work);
    }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void on_disable() override { note("disable"); }
    void note(const std::string& what) {
        engine().statics<ScreenJournal>().lines.push_back(what + " " + label);
    }
};

// A screen with its own back handler, reached through the base's per-frame step.
class BackScreen : public TestScreen {
    TT_COMPONENT(BackScreen)
  public:
    void OnBackBtnPress() override { note("back"); }
};

// A parental gate that records what it was asked and may hold the back key.
class TestGate : public tt::Component, public PageGate {
    TT_COMPONENT(TestGate)
  public:
    Lines asked;
    bool holding = false;
    void Ask(const std::string& url) override { asked.push_back(url); }
    void AskFor(const std::string& what, std::function<void()>) override { asked.push_back(what); }
    bool is_open() const override { return holding; }
    bool holds_back_key() const override { return holding; }
};

struct Rig {
    tt::Engine e;
    std::map<std::string, std::string> files;

    Rig() {
        game::register_all(e.registry());
        e.registry().add<TestScreen>();
        e.registry().add<BackScreen>();
        e.log().keep_in_memory(true);
        for (const char* clip : {"click", "sparkle", "note", "menu_music", "shop_music"})
            e.clips().add({clip, "", 0.25f});
        e.scene_builder = [this](tt::Engine& en, int32_t index, std::string& error) {
            tt::SceneLoader loader(en);
            loader.files = files;
            return loader.build_scene(en.build_list[static_cast<size_t>(index)], error);
        };
    }

    // Destruction queued in the last frame finishes before the engine goes: the engine's teardown
    // reads its queue after freeing the scene.
    ~Rig() { e.step(0); }

    // Scenes in build order, as file name and text.
    void scenes(const std::vector<std::pair<std::string, std::string>>& list) {
        e.build_list.clear();
        for (auto& [name, text] : list) {
            e.build_list.push_back(name);
            files[name] = text;
        }
    }
    // Loads a build index now; returns the loader's error ("" when it loaded).
    std::string load(int32_t index) {
        std::string error;
        return e.load_scene_now(index, error) ? "" : error;
    }
    std::string build(const std::string& text) {
        scenes({{"main.json", text}});
        return load(0);
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) e.step(1.f / 60);
    }
    void back_key() {
        e.input().push_back_key();
        frames();
    }

    Lines& journal() { return e.statics<ScreenJournal>().lines; }
    size_t count(tt::LogKind kind) {
        size_t n = 0;
        for (auto& l : e.log().lines()) n += l.kind == kind;
        return n;
    }
    size_t errors() { return count(tt::LogKind::Error); }
    std::string last_error() {
        for (auto it = e.log().lines().rbegin(); it != e.log().lines().rend(); ++it)
            if (it->kind == tt::LogKind::Error) return it->text;
        return "";
    }
};

// The main scene of the menu tests: game manager, menu manager, the Root, and the screens.
// Prefabs mode builds under "Canvas" (tagged Root, scaled 2); the templates sit under "Menus".
inline std::string menu_scene(const std::string& mode, const std::string& root_tag = "Root") {
    return R"({"name": "Main", "objects": [
        {"name": "GameManager", "components": [{"type": "GameManager"}]},
        {"name": "MenuManager", "components": [{"type": "MenuManager", "fields": {"mode": ")" +
           mode + R"(",
            "menus": ["/Menus/MainMenu", "/Menus/Selection", "/Menus/Popup", "/Menus/Shop"]}}]},
        {"name": "Canvas", "tag": ")" +
           root_tag + R"(", "scale": [2, 2, 1]},
        {"name": "Menus", "position": [100, 50], "children": [
            {"name": "MainMenu", "position": [10, 20], "scale": [0.5, 0.5, 1],
             "components": [{"type": "TestScreen", "fields": {"state": "MainMenuScene", "label": "Main"}}]},
            {"name": "Selection",
             "components": [{"type": "TestScreen", "fields": {"state": "SelectionScene", "label": "Sel"}}]},
            {"name": "Popup",
             "components": [{"type": "TestScreen", "fields": {"state": "BeverageScene", "label": "Pop", "isPopup": true}}]},
            {"name": "Shop",
             "components": [{"type": "BackScreen", "fields": {"state": "BakeryScene", "label": "Shop"}}]}]}]})";
}

}  // namespace game::fwtest

#pragma once
// Runs the game's own data headless and drives it through real input: presses on the centre of
// a named control, the back key, and time in frames of 1/60 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/FileStore.h"
#include "engine/SceneLoader.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "game/Game.h"
#include "game/framework/GameManager.h"
#include "game/framework/MenuManager.h"
#include "game/framework/Profiles.h"
#include "game/screens/ParentalGate.h"

namespace game::test {

inline constexpr float kFrame = 1.f / 60;

class Front : public ::testing::Test {
  protected:
    Front() { start_engine(); }

    // A fresh engine on the game's data, as a new launch of the game; with a save folder the
    // progress lives on disk there, so a second launch finds what the first one stored.
    void start_engine(const std::string& save_dir = "") {
        engine_.reset();
        engine_ = std::make_unique<tt::Engine>();
        game::register_all(e().registry());
        e().log().keep_in_memory(true);
        if (!save_dir.empty())
            e().services().store = std::make_unique<game::Profiles>(save_dir, e().log());
        tt::SceneLoader loader(e());
        std::string error;
        ASSERT_TRUE(loader.load_data(TT_DATA_DIR, error)) << error;
    }

    tt::Engine& e() { return *engine_; }

    void load(int build_index) {
        std::string error;
        ASSERT_TRUE(e().load_scene_now(build_index, error)) << error;
    }
    // The main scene as the splash leaves it: loaded, its first frame run.
    void enter_main() {
        load(1);
        frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) e().step(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }

    tt::Object* find(const std::string& path) { return e().find_path(path); }

    // The live copy of a screen, or nullptr when it is not shown.
    tt::Object* shown(GameState g) {
        MenuManager* mm = MenuManager::Instance();
        BaseMenu* bm = mm ? mm->ShownMenu(g) : nullptr;
        return bm && bm->object().active_in_hierarchy() ? &bm->object() : nullptr;
    }
    tt::Object* shown_child(GameState g, const std::string& path) {
        tt::Object* s = shown(g);
        return s ? s->find(path) : nullptr;
    }

    // Presses and releases the centre of `o` and runs that frame. Returns what took the press,
    // so a test sees a control that is covered or switched off.
    tt::Object* tap(tt::Object* o) {
        if (!o) {
            ADD_FAILURE() << "nothing to tap";
            return nullptr;
        }
        float x, y, w, h;
        if (!e().stage_box(*o, x, y, w, h)) {
            ADD_FAILURE() << o->name() << " has no box to tap";
            return nullptr;
        }
        return tap_at({x + w / 2, y + h / 2});
    }
    tt::Object* tap_at(tt::Vec2 stage) {
        tt::Object* target = e().pointer_target(stage);
        e().input().push_pointer({tt::PointerEvent::Type::Down, 0, stage});
        e().input().push_pointer({tt::PointerEvent::Type::Up, 0, stage});
        frames(1);
        return target;
    }
    // Presses the middle of the named link of a link label.
    tt::Object* tap_link(tt::Object* label, const std::string& link) {
        auto* text = label ? label->get_component<tt::LinkText>() : nullptr;
        auto* rect = label ? label->get_component<tt::Rect>() : nullptr;
        float x, y, w, h;
        if (!text || !rect || !e().stage_box(*label, x, y, w, h)) {
            ADD_FAILURE() << "no link label to tap";
            return nullptr;
        }
        for (const auto& piece : text->layout(rect->width))
            if (piece.link == link)
                return tap_at({x + piece.x + piece.w / 2, y + piece.y + text->fontSize * 0.65f});
        ADD_FAILURE() << "no link \"" << link << "\" in the label";
        return nullptr;
    }
    // Holds a press on the centre of `o` for `s` seconds, then lifts it.
    void hold(tt::Object* o, float s) {
        float x, y, w, h;
        if (!o || !e().stage_box(*o, x, y, w, h)) {
            ADD_FAILURE() << "nothing to hold";
            return;
        }
        const tt::Vec2 at{x + w / 2, y + h / 2};
        e().input().push_pointer({tt::PointerEvent::Type::Down, 0, at});
        seconds(s);
        e().input().push_pointer({tt::PointerEvent::Type::Up, 0, at});
        frames(1);
    }
    // The open parental gate answered as a grown-up would: the hold, then every question right.
    void pass_gate();
    // Taps the gate's keys for `digits`, and its erase key for each '<'.
    void key_in(const std::string& digits);
    // A two-digit answer other than the one the gate asks for now.
    std::string wrong_answer();
    void back_key() {
        e().input().push_back_key();
        frames(1);
    }

    const std::vector<std::string>& events() { return e().services().events.lines(); }
    size_t event_count(const std::string& line) { return e().services().events.count(line); }
    size_t clicks() { return static_cast<tt::HeadlessAudio&>(e().audio()).count("click"); }
    tt::RecordingBrowser& browser() { return static_cast<tt::RecordingBrowser&>(e().browser()); }
    GameManager& gm() { return *GameManager::Instance(); }
    MenuManager& mm() { return *MenuManager::Instance(); }

  private:
    std::unique_ptr<tt::Engine> engine_;
};

inline void Front::pass_gate() {
    auto* gate = find("/ParentalGate")->get_component<ParentalGate>();
    ASSERT_TRUE(gate->is_open());
    hold(find("/ParentalGate/Panel/Card/Hold"), gate->holdSeconds + 0.1f);
    ASSERT_TRUE(gate->holding_done());
    for (int32_t q = 0; q < gate->questions; ++q) key_in(std::to_string(gate->right_answer()));
    EXPECT_FALSE(gate->is_open());
}

inline void Front::key_in(const std::string& digits) {
    for (char d : digits) {
        const std::string key = d == '<' ? "Entry/Erase"
                                : std::string("12345").find(d) != std::string::npos
                                    ? std::string("Keypad/Row1/Key") + d
                                    : std::string("Keypad/Row2/Key") + d;
        ASSERT_NE(tap(find("/ParentalGate/Panel/Card/" + key)), nullptr) << key;
    }
}

inline std::string Front::wrong_answer() {
    const int32_t right = find("/ParentalGate")->get_component<ParentalGate>()->right_answer();
    return std::to_string(right == 99 ? 98 : right + 1);
}

}  // namespace game::test

/*
 * Walks through the front-end screens and measures what is on each: buttons at least 120 on their
 * shorter side, texts at least 44 in size. The sizes come from the running engine after the waits,
 * so a screen is measured once its panels have come in.
 */
#include "FrontFixture.h"
#include "game/framework/SafeLinks.h"

namespace game::test {
namespace {

// Every control a child can press on the front-end screens is big, and every text is large.
void expect_child_sized(tt::Engine& e, const std::string& where) {
    SCOPED_TRACE(where);
    size_t buttons = 0;
    for (const auto& t : e.touchables()) {
        // Touch areas without a button, such as a backdrop, have no size rule.
        if (!t.handler || !t.handler->get_component<tt::Button>()) continue;
        ++buttons;
        EXPECT_GE(std::min(t.w, t.h), 120.f) << t.handler->name() << " is " << t.w << " x " << t.h;
    }
    // Without this a screen that failed to appear would pass, having nothing to measure.
    EXPECT_GT(buttons, 0u);
    e.each_object([&](tt::Object& o) {
        // Hidden panels are skipped; they are measured when their own screen is open.
        if (!o.active_in_hierarchy()) return;
        if (auto* t = o.get_component<tt::Text>()) {
            EXPECT_GE(t->fontSize, 44.f) << o.name();
        }
        if (auto* l = o.get_component<tt::LinkText>()) {
            EXPECT_GE(l->fontSize, 44.f) << o.name();
        }
    });
}

TEST_F(Front, EveryScreenHasBigControlsAndLargeText) {
    load(0);
    frames(2);
    expect_child_sized(e(), "consent");
    open_page_safely(e(), "https://tinytill.example/privacy");
    expect_child_sized(e(), "parental gate");

    // Opens the bakery and the fast food shop, so that the loop below can tap all three.
    e().store().set("UNLOCKED_LEVELS_SWEETS", 1);
    e().store().set("UNLOCKED_LEVELS_FOOD", 1);
    enter_main();
    seconds(1.2f);
    expect_child_sized(e(), "main menu");
    back_key();
    seconds(0.6f);
    expect_child_sized(e(), "exit dialog");
    tap(shown_child(GameState::MainMenuScene, "ExitDialog/Stay"));
    seconds(0.6f);
    tap(shown_child(GameState::MainMenuScene, "PlayButton"));
    seconds(4.2f);
    expect_child_sized(e(), "shop selection");
    for (const char* shop : {"Beverage", "Bakery", "FastFood"}) {
        tap(shown_child(GameState::SelectionScene, shop));
        seconds(0.7f);
        expect_child_sized(e(), std::string(shop) + " levels");
        // The list has to be closed and slid out before the next shop can be tapped, as an open
        // list covers the shops.
        tap(shown_child(GameState::SelectionScene, std::string(shop) + "Selection/Close"));
        seconds(0.7f);
    }
}

}  // namespace
}  // namespace game::test

#include "FrontFixture.h"
#include "game/framework/SaveNotice.h"
#include "game/screens/LanguageChoice.h"

namespace game::test {
namespace {

// The main scene with the language row placed over it, as the parents' corner places it.
class LanguageRow : public Front {
  protected:
    void SetUp() override {
        enter_main();
        tt::SceneLoader loader(e());
        std::string error;
        ASSERT_TRUE(loader.build_scene_text("corner.json",
                                            R"({"objects": [{"name": "Corner", "components": [
            {"type": "Canvas", "fields": {"sortingOrder": 95}}, {"type": "Rect", "fields": {"width": 1920, "height": 1080}}],
            "children": [{"prefab": "prefabs/front/language_choice.json"}]}]})",
                                            error))
            << error;
        frames(1);
    }
    tt::Object* button(const std::string& code) { return find("/Corner/LanguageChoice/" + code); }
    std::string label(const std::string& code) {
        return button(code)->find("Label")->get_component<tt::Text>()->text;
    }
    std::string sprite(const std::string& code) {
        return e().sprite_name(button(code)->get_component<tt::Image>()->sprite.id);
    }
    std::string menu_text(const std::string& path) {
        return shown_child(GameState::MainMenuScene, path)->get_component<tt::Text>()->text;
    }
};

TEST_F(LanguageRow, EachLanguageShowsItsOwnNameAndAPressChangesEveryWordAtOnceAndIsKept) {
    EXPECT_EQ(label("en"), "English");
    EXPECT_EQ(label("de"), "Deutsch");
    EXPECT_EQ(label("fr"), "Français");
    EXPECT_EQ(label("es"), "Español");
    EXPECT_EQ(sprite("en"), "front_btn_green");
    EXPECT_EQ(sprite("fr"), "front_btn_blue");
    EXPECT_EQ(menu_text("ExitDialog/Question"), "Leave Tiny Till?");

    const size_t before = clicks();
    EXPECT_EQ(tap(button("fr")), button("fr"));
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(e().language, "fr");
    EXPECT_EQ(e().store().get("Language", 0), 2);
    EXPECT_EQ(sprite("fr"), "front_btn_green");
    EXPECT_EQ(sprite("en"), "front_btn_blue");
    EXPECT_EQ(label("fr"), "Français") << "names stay in their own language";
    // The menu shown now and the screens still to be built from their templates.
    EXPECT_EQ(menu_text("ExitDialog/Question"), e().strings().text_in(2, "exit.question"));
    tap(shown_child(GameState::MainMenuScene, "PlayButton"));
    seconds(4.2f);
    EXPECT_EQ(shown_child(GameState::SelectionScene, "Title")->get_component<tt::Text>()->text,
              "Choisis un magasin\u00a0!");

    // The next start speaks French too.
    const auto stored = e().store().snapshot();
    start_engine();
    for (auto& [k, v] : stored) e().store().set(k, v);
    std::string error;
    ASSERT_TRUE(e().start_language("", error)) << error;
    EXPECT_EQ(e().language, "fr");
}

// The note that progress will not be kept is for a parent too: in their language, while the log
// keeps the English the tools read.
TEST_F(LanguageRow, TheSaveNoticeSpeaksTheLanguageInUse) {
    tap(button("de"));
    tt::Object* notice =
        SaveNotice::Show(e(), "Tiny Till is open in another window too.", "save.other_window");
    ASSERT_NE(notice, nullptr);
    auto* text = notice->find("Card/Text")->get_component<tt::Text>();
    EXPECT_EQ(text->text, e().strings().text_in(1, "save.other_window"));
    EXPECT_EQ(e().log().count("on screen: Tiny Till is open in another window too."), 1u);
    tap(button("es"));
    EXPECT_EQ(text->text, e().strings().text_in(3, "save.other_window"));
}

}  // namespace
}  // namespace game::test

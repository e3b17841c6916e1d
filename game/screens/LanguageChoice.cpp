/*
 * Ties each button in the row to a language by the button's object name, and keeps the engine's
 * language, the stored choice and the pictures in step. A press goes through Choose, which
 * switches the engine, stores the choice and redraws through show; enabling the row only redraws
 * it. A button whose name is not in the language list is left as the scene drew it.
 */
#include "game/screens/LanguageChoice.h"

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/framework/SoundManager.h"
#include "game/framework/StoreKeys.h"

namespace game {

// The store is written only once the list knows the code and the engine has taken the language, so
// a refused code leaves the earlier choice as it was.
void LanguageChoice::Choose(const std::string& code) {
    ButtonClick();
    tt::Engine& e = engine();
    const auto index = e.strings().index_of(code);
    if (!index || !e.set_language(code)) return;
    // The place in the list is stored, not the code: a stored 1 means the second language, so
    // reordering the list would change what it means.
    e.store().set(keys::kLanguage, static_cast<int32_t>(*index));
    e.store().flush();
    e.log().info("Language: " + code);
    show();
}

void LanguageChoice::on_enable() {
    show();
}

void LanguageChoice::show() {
    const tt::Strings& words = engine().strings();
    for (auto& ref : buttons) {
        tt::Object* b = ref.get();
        if (!b) continue;
        const auto index = words.index_of(b->name());
        if (!index) continue;
        if (tt::Object* label = b->find("Label"))
            if (auto* t = label->get_component<tt::Text>())
                t->text = words.languages()[*index].name;
        if (auto* im = b->get_component<tt::Image>())
            im->sprite = *index == words.current() ? chosenSprite : otherSprite;
    }
}

void LanguageChoice::describe(tt::Describer& d) {
    d("buttons", buttons)("chosenSprite", chosenSprite)("otherSprite", otherSprite);
}

void LanguageChoice::operations(tt::Ops& ops) {
    ops.add_string("Choose", [this](const std::string& code) { Choose(code); });
}

void LanguageChoice::validate(tt::Validation& v) const {
    const auto& languages = engine().strings().languages();
    if (buttons.size() != languages.size())
        v.error("buttons", "expected a button for each of the " + std::to_string(languages.size()) +
                               " languages of lang/languages.json, found " +
                               std::to_string(buttons.size()));
    // Bounded by both sizes, so after a wrong count the buttons that do have a language are still
    // checked.
    for (size_t i = 0; i < buttons.size() && i < languages.size(); ++i) {
        const tt::Object* b = buttons[i].get();
        if (!b) continue;
        if (b->name() != languages[i].code)
            v.error("buttons", "expected button " + std::to_string(i) + " named \"" +
                                   languages[i].code + "\", found \"" + b->name() + "\"");
        v.require_child(b, "Label", "buttons");
    }
    if (!chosenSprite) v.error("chosenSprite", "expected the chosen button's picture, found none");
    if (!otherSprite) v.error("otherSprite", "expected the other buttons' picture, found none");
}

}  // namespace game

#pragma once
// The language row of the parents' corner: one big button per language the game speaks, each
// showing that language's own name ("Deutsch", "Français"), the chosen one marked. A press makes
// it the language of every word on screen at once and keeps its index in the store as
// "Language", so the next start speaks it too.
//
// The buttons are scene data, one per entry of lang/languages.json in its order, each named by
// its language's code and holding a "Label" child; the names come from the list, not from a
// translation, since a parent looks for their own language's name.
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"

namespace game {

class LanguageChoice : public tt::Component {
    TT_COMPONENT(LanguageChoice)
  public:
    std::vector<tt::Ref<tt::Object>> buttons;
    tt::SpriteRef chosenSprite;  // the button of the language in use
    tt::SpriteRef otherSprite;

    void Choose(const std::string& code);

    void on_enable() override;
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    void show();
};

}  // namespace game

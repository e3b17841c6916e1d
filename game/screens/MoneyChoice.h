#pragma once
// The money page of the parents' corner: one big button per money (play money, euro, pound,
// dollar), the chosen one marked, a "With cents" switch shown for the real currencies, and the
// chosen money's coins and notes laid out in a row as the shop draws them. A press keeps the
// choice in the store ("Currency", "Cents") at once; the shop counts in it from its next
// customer. A choice made here replaces this run's --currency or --cents.
//
// The page opens from a button of the corner and closes with its own; the buttons are scene
// data, one per money in the order of the key's values, each named by the money's code.
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"

namespace game {

class MoneyChoice : public tt::Component {
    TT_COMPONENT(MoneyChoice)
  public:
    tt::Ref<tt::Object> page;                  // hidden until its button is pressed
    std::vector<tt::Ref<tt::Object>> buttons;  // "play", "eur", "gbp", "usd"
    tt::Ref<tt::Object> centsRow;              // shown for a real currency
    tt::Ref<tt::Object> centsSwitch;           // an Image and a child "Label"
    tt::Ref<tt::Object> pieces;                // its Image children show the money's pieces
    tt::SpriteRef chosenSprite, otherSprite, onSprite, offSprite;

    void Open();
    void Close();
    void Choose(const std::string& code);
    void OnCents();

    bool is_open() const { return page && page->active_self(); }

    void on_enable() override;  // the corner opens on its own card
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    void show();
    void show_pieces();
};

}  // namespace game

#pragma once
// The shop selection: which shops are open, the one shop button that animates, the level lists,
// and the level buttons that record the chosen level and push the shop.
#include <string>

#include "engine/Fields.h"
#include "game/framework/BaseMenu.h"

namespace game {

enum class Shop : int32_t { Beverage = 0, Bakery = 1, FastFood = 2 };

// What differs between the shops on the way into a level.
struct ShopEntry {
    Shop shop;
    const char* name;            // as the command line spells it
    GameState state;             // pushed by the level buttons
    const char* propertiesType;  // the level-properties component of its level buttons
    const char* playOp;          // the selection screen's operation its level buttons call
};
const ShopEntry& shop_entry(Shop s);
const ShopEntry* shop_entry(const std::string& name);

class SelectionScene : public BaseMenu {
    TT_COMPONENT(SelectionScene)
  public:
    SelectionScene() { state = GameState::SelectionScene; }

    tt::Ref<tt::Object> beverageSelection;
    tt::Ref<tt::Object> bakerySelection;
    tt::Ref<tt::Object> fastFoodSelection;
    tt::Ref<tt::Object> _openboard1;
    tt::Ref<tt::Object> _openboard2;
    tt::SpriteRef _boardSprite1;
    tt::SpriteRef _boardSprite2;
    tt::Ref<tt::Object> beverage;
    tt::Ref<tt::Object> bakery;
    tt::Ref<tt::Object> fastFood;
    tt::Ref<tt::Object> blackBG;

    void OnClickBeverage();
    void OnClickBakery();
    void OnClickFastFood();
    void OnCross();
    void OnBackBtn();
    void PlayBeverage(tt::Object* caller);
    void PlayBakery(tt::Object* caller);
    void PlayFastFood(tt::Object* caller);
    void OnBackBtnPress() override;

    // The level list of a shop (beverageSelection, bakerySelection or fastFoodSelection).
    tt::Object* level_list(Shop s) const;
    // The level button of level n in a shop's list, or nullptr.
    tt::Object* level_button(Shop s, int n) const;

    void start() override;
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    void play(Shop s, tt::Object* caller);
    void open_list(const tt::Ref<tt::Object>& list);
    tt::Object* lasting_button(tt::Object* caller) const;
};

// A level button's level number (its level-properties component's `levelNumber`), or -1.
int32_t level_number_of(const tt::Object& button, Shop s);

// Records the level in the game manager and pushes its shop, as a level button does. `button`
// must outlive the push (a button of the selection template does).
void enter_level(tt::Engine& e, Shop s, tt::Object* button);

}  // namespace game

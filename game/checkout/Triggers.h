#pragma once
// The shops' trigger areas: one implementation each, three names (no suffix for the beverage
// shop, B for the bakery, F for the fast-food shop). Each reaches its own shop's instance.
#include "engine/Object.h"
#include "engine/Physics.h"
#include "game/checkout/Shops.h"

namespace game {

class ShopTrigger : public tt::Component {
  public:
    virtual GameState shop_state() const = 0;
    void validate(tt::Validation& v) const override;

  protected:
    virtual ShopController* shop() const = 0;
};

// Hides the item's hand guide when anything enters.
class ItemHandTriggerBase : public ShopTrigger {
  public:
    void on_trigger_enter(tt::BoxCollider2D& other) override;
};

// Packs an item dropped on the tray.
class ItemTrayTriggerBase : public ShopTrigger {
  public:
    void on_trigger_enter(tt::BoxCollider2D& other) override;
};

// A note slot of the money tray ("10", "20", "50").
class MoneyTrayTriggerBase : public ShopTrigger {
  public:
    void on_trigger_enter(tt::BoxCollider2D& other) override;
};

// Where the change coins are handed back.
class MoneyWalletTriggerBase : public ShopTrigger {
  public:
    void on_trigger_enter(tt::BoxCollider2D& other) override;
};

template <class Shop, class Base>
class TriggerOf : public Base {
  public:
    GameState shop_state() const override { return Shop::kShopTraits.state; }

  protected:
    ShopController* shop() const override { return Shop::Instance(); }
};

#define TT_SHOP_TRIGGER(Name, Shop, Base)       \
    class Name : public TriggerOf<Shop, Base> { \
        TT_COMPONENT(Name)                      \
    };

TT_SHOP_TRIGGER(ItemHandTrigger, BeverageScene, ItemHandTriggerBase)
TT_SHOP_TRIGGER(ItemHandTriggerB, BakeryScene, ItemHandTriggerBase)
TT_SHOP_TRIGGER(ItemHandTriggerF, FastFoodScene, ItemHandTriggerBase)
TT_SHOP_TRIGGER(ItemTrayTrigger, BeverageScene, ItemTrayTriggerBase)
TT_SHOP_TRIGGER(ItemTrayTriggerB, BakeryScene, ItemTrayTriggerBase)
TT_SHOP_TRIGGER(ItemTrayTriggerF, FastFoodScene, ItemTrayTriggerBase)
TT_SHOP_TRIGGER(MoneyTrayTrigger, BeverageScene, MoneyTrayTriggerBase)
TT_SHOP_TRIGGER(MoneyTrayTriggerB, BakeryScene, MoneyTrayTriggerBase)
TT_SHOP_TRIGGER(MoneyTrayTriggerF, FastFoodScene, MoneyTrayTriggerBase)
TT_SHOP_TRIGGER(MoneyWalletTrigger, BeverageScene, MoneyWalletTriggerBase)
TT_SHOP_TRIGGER(MoneyWalletTriggerB, BakeryScene, MoneyWalletTriggerBase)
TT_SHOP_TRIGGER(MoneyWalletTriggerF, FastFoodScene, MoneyWalletTriggerBase)

#undef TT_SHOP_TRIGGER

}  // namespace game

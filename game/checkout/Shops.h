#pragma once
// The three shops. Each class exists for its name and its own shared instance: the newest copy
// of its screen, kept in the engine so every engine (every test) starts without one.
#include "engine/Engine.h"
#include "game/checkout/ShopController.h"

namespace game {

template <class Shop, const ShopTraits& Traits>
class ShopOf : public ShopController {
  public:
    static constexpr const ShopTraits& kShopTraits = Traits;
    ShopOf() : ShopController(Traits) {}
    static Shop* Instance() { return slot().get(); }

  protected:
    void become_instance() override { slot() = tt::Ref<Shop>(static_cast<Shop*>(this)); }

  private:
    struct Slot {
        tt::Ref<Shop> ref;
    };
    static tt::Ref<Shop>& slot() { return tt::Engine::current().statics<Slot>().ref; }
};

class BeverageScene : public ShopOf<BeverageScene, kBeverageTraits> {
    TT_COMPONENT(BeverageScene)
};

class BakeryScene : public ShopOf<BakeryScene, kBakeryTraits> {
    TT_COMPONENT(BakeryScene)
};

class FastFoodScene : public ShopOf<FastFoodScene, kFastFoodTraits> {
    TT_COMPONENT(FastFoodScene)
};

// The shop controller of a state, as its class's shared instance has it (nullptr if none).
ShopController* shop_instance(GameState s);

}  // namespace game

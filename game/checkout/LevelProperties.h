#pragma once
// The level button of a shop's level list: the level's numbers, and the button's lock state and
// stars as the progress store has them.
#include <cstdint>
#include <string>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "game/framework/ShopTraits.h"

namespace game {

class LevelProperties : public tt::Component {
  public:
    int32_t levelNumber = 0;
    int32_t minNo_Ofitems = 0;
    int32_t maxNo_OfItems = 0;
    int32_t totalCustomers = 0;
    tt::Ref<tt::Object> starOne, starTwo, starThree;

    const ShopTraits& traits() const { return traits_; }
    int32_t stored_stars() const { return stars; }

    void start() override;
    void describe(tt::Describer& d) override;
    void validate(tt::Validation& v) const override;

    // Basket sizes and customers a level may have: a basket needs an item and the tray takes five.
    static constexpr int32_t kMaxBasket = 5;
    // The counters and dialogs show two digits; a level of a hundred customers would last an hour.
    static constexpr int32_t kMaxCustomers = 99;
    static constexpr int32_t kMaxLevel = 99;

  protected:
    explicit LevelProperties(const ShopTraits& t) : traits_(t) {}

  private:
    void pulse_if_newest(bool newest);
    const ShopTraits& traits_;
    int32_t stars = 0;
};

class LevelPropertiesBeverage : public LevelProperties {
    TT_COMPONENT(LevelPropertiesBeverage)
  public:
    LevelPropertiesBeverage() : LevelProperties(kBeverageTraits) {}
};

class LevelPropertiesBakery : public LevelProperties {
    TT_COMPONENT(LevelPropertiesBakery)
  public:
    LevelPropertiesBakery() : LevelProperties(kBakeryTraits) {}
};

class LevelPropertiesFastFood : public LevelProperties {
    TT_COMPONENT(LevelPropertiesFastFood)
  public:
    LevelPropertiesFastFood() : LevelProperties(kFastFoodTraits) {}
};

}  // namespace game

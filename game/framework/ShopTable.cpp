#include "game/framework/ShopTable.h"

#include "game/framework/GameManager.h"

namespace game {

namespace {

const ShopRow kShops[] = {
    {Shop::Beverage, "beverage", "shop.drinks", kBeverageTraits, &GameManager::OpenLevelSelectionB,
     "LevelPropertiesBeverage", "PlayBeverage", "OnClickBeverage", "Beverage", "beverageSelection",
     "beverage", nullptr, nullptr},
    {Shop::Bakery, "bakery", "shop.bakery", kBakeryTraits, &GameManager::OpenLevelSelectionS,
     "LevelPropertiesBakery", "PlayBakery", "OnClickBakery", "Bakery", "bakerySelection", "bakery",
     "_openboard1", "_boardSprite1"},
    {Shop::FastFood, "fastfood", "shop.fastfood", kFastFoodTraits,
     &GameManager::OpenLevelSelectionF, "LevelPropertiesFastFood", "PlayFastFood",
     "OnClickFastFood", "FastFood", "fastFoodSelection", "fastFood", "_openboard2",
     "_boardSprite2"},
};

}  // namespace

std::span<const ShopRow> shop_table() {
    return kShops;
}

const ShopRow& shop_row(Shop s) {
    return kShops[static_cast<size_t>(s)];
}

const ShopRow* shop_row(std::string_view name) {
    for (const ShopRow& r : kShops)
        if (name == r.name) return &r;
    return nullptr;
}

const ShopRow* shop_row(GameState s) {
    for (const ShopRow& r : kShops)
        if (r.traits.state == s) return &r;
    return nullptr;
}

std::string shop_names(const char* suffix) {
    std::string out;
    const size_t n = std::size(kShops);
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) out += i + 1 == n ? " or " : ", ";
        out += std::string(kShops[i].name) + suffix;
    }
    return out;
}

}  // namespace game

/*
 * Checks one frame of the running game against rules that must hold and names the first one broken
 * as text, with empty text when all hold. The rules split in two: those a single frame can show,
 * and those that need the frame before, for which the watch keeps a small copy of the shop's
 * counters. The single-frame rules run first, and the copy moves on only when they pass. Both
 * halves look at the same shop, the one whose screen is active.
 */
#include "game/Invariants.h"

#include <charconv>

#include "engine/Engine.h"
#include "engine/UI.h"
#include "game/checkout/Shops.h"
#include "game/framework/MenuManager.h"

namespace game {

namespace {

// The whole text must be used up: "12" and "-3" pass, while "", "12 ", "+5" and a number too big
// for 32 bits fail.
bool whole_number(const std::string& s) {
    int32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// What a label must show: its number, as the shop writes it.
struct Shown {
    const char* name;
    const tt::Ref<tt::Text>* label;
    std::string text;
};

// The shop screen in front, if a level is on.
ShopController* shown_shop() {
    for (const ShopRow& row : shop_table())
        if (ShopController* c = shop_instance(row.traits.state);
            c && c->object().active_in_hierarchy())
            return c;
    return nullptr;
}

std::string shop_rules(const ShopController& shop) {
    if (shop.noteCount < 0)
        return "notes pending is " + std::to_string(shop.noteCount) + ", below 0";
    if (const tt::Text* t = shop.levelNumberBriefing.get(); t && !whole_number(t->text))
        return "label levelNumberBriefing holds \"" + t->text + "\", not a whole number";
    // The texts are worked out afresh from the shop's fields, while each label is held by pointer
    // to the shop's own reference, so the table must not outlive this call.
    const Shown labels[] = {
        {"totalCustomers", &shop.totalCustomers, std::to_string(shop.customerCount)},
        {"servedCustomers", &shop.servedCustomers, std::to_string(shop.customersCalled)},
        {"totalCoins", &shop.totalCoins, shop.amount_text(shop.earned)},
        {"billTotal", &shop.billTotal, shop.amount_text(shop.bill)},
        {"itemPrice", &shop.itemPrice, shop.amount_text(shop.keyedPrice)},
        {"paidAmount", &shop.paidAmount, shop.amount_text(shop.paid)},
        {"remainingAmount", &shop.remainingAmount, shop.amount_text(shop.change)},
        {"totalCustomersBriefing", &shop.totalCustomersBriefing,
         std::to_string(shop.customerCount)},
        {"objectiveBriefing", &shop.objectiveBriefing, shop.amount_text(shop.levelObjective)},
    };
    // A label the scene leaves unset is skipped; the others must match to the letter, so "07"
    // fails where "7" is due.
    for (const Shown& s : labels)
        if (const tt::Text* t = s.label->get(); t && t->text != s.text)
            return std::string("label ") + s.name + " holds \"" + t->text + "\", not \"" + s.text +
                   "\"";
    return {};
}

}  // namespace

std::string broken_invariant(tt::Engine& e) {
    const float scale = e.time_scale();
    if (scale != 0.f && scale != 1.f)
        return "time scale is " + std::to_string(scale) + ", not 0 or 1";
    if (e.loaded_build_index() >= 1)
        if (MenuManager* mm = MenuManager::Existing(); mm && mm->navigationStack.empty())
            return "navigation stack is empty";
    if (const ShopController* shop = shown_shop()) return shop_rules(*shop);
    return {};
}

std::string InvariantWatch::check(tt::Engine& e) {
    if (std::string broken = broken_invariant(e); !broken.empty()) return broken;
    ShopController* shop = shown_shop();
    if (!shop) {
        // Forgetting the shop makes its next showing a fresh start, even when it is the same
        // object.
        shop_ = 0;
        return {};
    }
    return follow(*shop);
}

std::string InvariantWatch::follow(ShopController& shop) {
    const std::string customer = std::to_string(shop.customersCalled);
    const int32_t coins = shop.earned;
    const bool leaving = shop.customer_leaving();
    if (shop_ != shop.object().id()) {
        // A new level: what it shows now is where it starts.
        shop_ = shop.object().id();
        customer_ = customer;
        served_ = shop.servedCustomerCounter;
        coins_ = coins;
        leaving_ = leaving;
        handovers_ = credits_ = 0;
        return {};
    }
    // Cleared before the counting below, so a handover or credit seen in the frame the customer
    // changes counts for the new one.
    if (customer != customer_) {
        customer_ = customer;
        handovers_ = credits_ = 0;
    }
    // Counts the step from not leaving to leaving, so a customer who takes many frames to leave
    // counts once.
    if (leaving && !leaving_ && ++handovers_ > 1)
        return "customer " + customer_ + " handed over " + std::to_string(handovers_) + " times";
    leaving_ = leaving;
    // Served and coins changing in one frame make one credit: 3 to 4 served with 20 to 35 coins
    // counts once. Compared before the copies below are renewed.
    const bool credited = shop.servedCustomerCounter != served_ || coins != coins_;
    if (shop.servedCustomerCounter < served_)
        return "customers served went down from " + std::to_string(served_);
    served_ = shop.servedCustomerCounter;
    coins_ = coins;
    if (credited && ++credits_ > 1)
        return "the bill of customer " + customer_ + " credited " + std::to_string(credits_) +
               " times";
    return {};
}

}  // namespace game

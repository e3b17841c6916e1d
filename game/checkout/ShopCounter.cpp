// The counter: items onto the conveyor, scanning, the price calculator, packing on the tray and
// the hand guides.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Tween.h"
#include "game/checkout/ShopController.h"
#include "game/framework/GameManager.h"
#include "game/framework/SoundManager.h"
#include "game/framework/Voice.h"

namespace game {

using tt::Object;

namespace {
constexpr const char* kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
// show_packed divides the bag's width by this, and ItemTrayEntered takes places 0 to 4 by a limit
// of its own, so the two must change together.
constexpr int32_t kPackedPlaces = 5;  // the tray takes five items a customer
}  // namespace

// ---- conveyor and scanner ----------------------------------------------------------------

void ShopController::CustomerReachedAtCounter() {
    // Puts one item on the belt per call: the first for a customer, and later ones through
    // OnNextItem_Or_BillCounter. The early returns come before the count goes down, so a call that
    // finds no item uses none up.
    if (handOverRunning_ || currentCustomerTotalItems <= 0) return;
    const int32_t row = current_row();
    // The count is still one above the index here. With three items left this reads column 2, and
    // the decrement at the end leaves the count at 2, which is the index OnItemReachedAtTheCounter
    // and ItemTrayEntered then use for the same item.
    const int32_t col = currentCustomerTotalItems - 1;
    if (row < 0 || static_cast<size_t>(row) >= recipeItemsNumbers.size() ||
        static_cast<size_t>(col) >= recipeItemsNumbers[static_cast<size_t>(row)].size())
        return;
    // From the end of the basket: the item drawn last comes first.
    const int32_t k = recipeItemsNumbers[static_cast<size_t>(row)][static_cast<size_t>(col)];
    Object* templ = rack_item(k);
    // Rack item 1 is fetched just for its parent, under which the copy goes. ItemTrayEntered
    // checks the parent of what enters, so an item placed elsewhere than under rackOfItems would
    // not pack.
    Object* first = rack_item(1);
    if (!templ || !first) return;
    Object* copy = engine().instantiate(*templ, first->parent());
    clone = copy;
    copy->set_tag("Clone");
    // Slots fill upwards while the count falls: with itemsCount 3, counts of 3, 2 and 1 give slots
    // 0, 1 and 2.
    const int32_t slot = itemsCount - currentCustomerTotalItems;
    if (slot >= 0 && static_cast<size_t>(slot) < cloneObjects.size())
        cloneObjects[static_cast<size_t>(slot)] = copy;
    engine().log().info("ITEM INDEX IS: " + std::to_string(k));
    copy->set_local_position(templ->local_position());
    copy->set_local_scale(templ->local_scale());
    if (auto* a = copy->get_component<tt::Animation>()) {
        a->Restart();
        a->set_enabled(true);
    }
    // The belt runs for 3.2 seconds, from 1.1 to 4.3 after the item appears. Methods are invoked
    // by name, so renaming one means changing its string too.
    invoke("RailerStart", 1.1f);
    invoke("RailerStop", 4.3f);
    --currentCustomerTotalItems;
}

// The copy's entry animation is switched off before the ride starts, so that the two do not both
// drive the item. Position tween 0 is the ride on the belt; tween 1 is the move on the tray.
void ShopController::RailerStart() {
    Object* c = clone.get();
    if (c)
        if (auto* a = c->get_component<tt::Animation>()) a->set_enabled(false);
    if (Object* r = railer.get())
        if (auto* belt = r->get_component<tt::SpriteAnimation>()) {
            belt->ResetToBeginning();
            belt->set_enabled(true);
        }
    if (auto* ride = position_tween(c, 0)) ride->PlayForward();
}

void ShopController::RailerStop() {
    if (Object* r = railer.get())
        if (auto* belt = r->get_component<tt::SpriteAnimation>()) {
            belt->set_enabled(false);
            belt->ResetToBeginning();
        }
}

void ShopController::OnItemReachedAtTheCounter() {
    if (handOverRunning_) return;
    // ScanOnOff is a toggle: this call lights the scanner and the delayed one puts it out. Another
    // call in between would swap the two and leave the light on.
    ScanOnOff();
    invoke("ScanOnOff", 1);
    const int32_t row = current_row();
    if (row < 0 || static_cast<size_t>(row) >= recipeItemsNumbers.size() ||
        currentCustomerTotalItems < 0 ||
        static_cast<size_t>(currentCustomerTotalItems) >=
            recipeItemsNumbers[static_cast<size_t>(row)].size())
        return;
    const int32_t k = recipeItemsNumbers[static_cast<size_t>(row)]
                                        [static_cast<size_t>(currentCustomerTotalItems)];
    keyedPrice = price_of(k);
    write(itemPrice, amount_text(keyedPrice));
    SayNumber(keyedPrice);
    const std::string price = std::to_string(keyedPrice);
    // The count was lowered when the item was put on the belt, so 0 here means the last item,
    // closed with "Total"; with more to come it is "Plus". InputMethod makes the same choice and
    // must agree.
    const std::string closing = currentCustomerTotalItems <= 0 ? "Total" : "Plus";
    set_key(closing, true, false);
    // For a price of 7, key 7 opens with the hand on it. For 45, key 4 gets the hand and key 5 is
    // merely pressable; InputMethod turns 5 away until 4 is in. InputMethod handles prices of one
    // or two digits and ignores longer ones.
    if (price.size() == 1) {
        set_key(price, true, true);
    } else {
        set_key(price.substr(0, 1), true, true);
        // Its hand shows once the first digit is keyed.
        if (Object* second = key(price.substr(1, 1)))
            if (auto* b = second->get_component<tt::Button>()) b->interactable = true;
    }
    // set_key relights the keys itself, but the second digit was opened directly on its button, so
    // its look is brought up to date here.
    light_keys();
    invoke("CalculatorOn", 0.5f);
}

void ShopController::ScanOnOff() {
    Object* light = scanLight.get();
    if (!light) return;
    if (!light->active_self()) {
        if (auto* sm = SoundManager::InScene()) sm->PlayOneShots(sm->ItemScan);
        light->set_active(true);
    } else {
        light->set_active(false);
    }
}

// Decides what follows an item: the next one while any are left, otherwise the wallet and the
// spoken bill. The price is cleared first, so CalculatorOff, which still measures it, must have
// run by now.
void ShopController::OnNextItem_Or_BillCounter() {
    if (handOverRunning_) return;
    const int32_t left = currentCustomerTotalItems;
    keyedPrice = 0;
    write(itemPrice, amount_text(keyedPrice));
    if (left != 0) {
        CustomerReachedAtCounter();
        return;
    }
    if (Object* w = wallet.get()) {
        w->set_active(true);
        if (auto* grow = w->get_component<tt::TweenScale>()) grow->PlayForward();
        if (auto* b = w->get_component<tt::Button>()) b->set_enabled(true);
    }
    invoke("HandGuideWallet", 1);
    SayWith("pay", {bill});
    if (Object* f = figure())
        if (auto* box = f->get_component<tt::BoxCollider2D>()) box->set_enabled(false);
}

void ShopController::ResetItems() {
    start_hand_over();
}

// ---- packing -----------------------------------------------------------------------------

void ShopController::ItemHandEntered() {
    Object* hand = handGuideForItem.get();
    if (!hand) return;
    hand->set_active(false);
    if (traits_.itemHandTriggerResets)
        if (auto* t = position_tween(hand, 0)) t->ResetToBeginning();
}

// Packs the dropped item: the bag's picture takes over from the item's own image, while the item
// itself, now unseen, still plays its tray tween.
void ShopController::ItemTrayEntered(Object& tray, Object& entering) {
    // Only items of the rack pack; the counter is being cleared while the customer leaves.
    if (handOverRunning_ || !rackOfItems || entering.parent() != rackOfItems.get()) return;
    const int32_t m = itemsOnTrayCount;
    if (m < 0 || m > 4) return;
    if (m == 0) engine().log().info("Item onto Tray");
    answer_touch(entering, true);
    // Without its collider the item cannot enter the tray again and be counted twice.
    if (auto* box = entering.get_component<tt::BoxCollider2D>()) box->set_enabled(false);
    show_packed(tray, entering, m);
    if (auto* im = entering.get_component<tt::Image>()) im->set_enabled(false);
    tt::TweenPosition* move = position_tween(&entering, 1);
    if (!move) return;
    move->from = entering.local_position();
    // Widths of the basket's first items, read from the templates so a scaled copy spaces alike.
    const int32_t row = current_row();
    // The count is the index of the item being packed, and items come from the basket's end, so
    // width(m) is the first item packed and width(m - 1) the second. An index outside the basket
    // gives 0, which means no shift.
    auto width = [&](int32_t a) -> float {
        const int32_t col = currentCustomerTotalItems + a;
        if (row < 0 || static_cast<size_t>(row) >= recipeItemsNumbers.size() || col < 0 ||
            static_cast<size_t>(col) >= recipeItemsNumbers[static_cast<size_t>(row)].size())
            return 0;
        Object* t =
            rack_item(recipeItemsNumbers[static_cast<size_t>(row)][static_cast<size_t>(col)]);
        auto* r = t ? t->get_component<tt::Rect>() : nullptr;
        return r ? r->width : 0;
    };
    const float c = move->to.x;
    // Items go alternately left and right of the first. With c at 0, a first item 100 wide and a
    // second 80 wide, the targets are 0, -100, 100, -180 and 180.
    switch (m) {
        case 1:
            move->to.x = c - width(1);
            break;
        case 2:
            move->to.x = c + width(2);
            break;
        case 3:
            move->to.x = c - width(3) - width(2);
            break;
        case 4:
            move->to.x = c + width(4) + width(3);
            break;
        default:
            break;
    }
    move->PlayForward();
    ++itemsOnTrayCount;
}

void ShopController::show_packed(Object& tray, Object& item, int32_t place) {
    // A child counts what is in the bag: every item its own picture, the five places in a row
    // across the bag in packing order. A second item of a kind gets a copy of the bag's picture,
    // tagged to go with the customer's other copies.
    Object* pic = tray.find("items/" + item.name());
    if (!pic) return;
    if (pic->active_self()) {
        pic = engine().instantiate(*pic, pic->parent());
        pic->set_tag("Clone");
    }
    pic->set_active(true);
    auto* bag = tray.get_component<tt::Rect>();
    if (!bag) return;
    const tt::Vec3 row = pic->parent()->local_position();
    const float step = bag->width / kPackedPlaces;
    // Centres the picture in its fifth of the bag, then subtracts the row's position because the
    // picture is placed relative to the row. For a bag 500 wide and a row at 0, places 0 to 4
    // stand at -200, -100, 0, 100 and 200.
    const tt::Vec3 at{-bag->width / 2 + step * (static_cast<float>(place) + 0.5f) - row.x, -row.y,
                      0};
    // It flies from where it was dropped, so the eye follows it into its place.
    if (auto* fly = pic->get_component<tt::TweenPosition>()) {
        // The world position is set first, because the next line reads back the local position it
        // gives as the start of the flight.
        pic->set_world_position(item.world_position());
        fly->from = pic->local_position();
        fly->to = at;
        fly->ResetToBeginning();
        fly->PlayForward();
    } else {
        pic->set_local_position(at);
    }
}

// ---- hand guides -------------------------------------------------------------------------

void ShopController::HandGuideTray() {
    if (handOverRunning_) return;
    if (Object* hand = handGuideForItem.get()) {
        if (traits_.trayHandResetsTween)
            if (auto* t = position_tween(hand, 0)) t->ResetToBeginning();
        hand->set_active(true);
    }
    // Only now, with its price keyed, can the item be dragged and packed.
    if (Object* c = clone.get())
        if (auto* box = c->get_component<tt::BoxCollider2D>()) box->set_enabled(true);
}

void ShopController::HandGuideTrayOff() {
    show(handGuideForItem, false);
}

void ShopController::HandGuideWallet() {
    // A toggle, unlike HandGuideWalletOff: a second call hides the hand again.
    if (Object* hand = handGuideForWallet.get()) hand->set_active(!hand->active_self());
}

void ShopController::HandGuideWalletOff() {
    show(handGuideForWallet, false);
}

// Shown, the money and change hands tap on the note or coin to move next.
void ShopController::HandGuideMoneyTray() {
    if (Object* hand = handGuideForMoney.get(); hand && hand->active_self())
        HandGuideMoneyTrayOff();
    else
        point_money_hand();
}

void ShopController::HandGuideMoneyTrayOff() {
    show(handGuideForMoney, false);
}

void ShopController::HandGuideMoneyReturn() {
    if (Object* hand = handGuideForMoneyReturn.get(); hand && hand->active_self())
        HandGuideMoneyReturnOff();
    else
        point_change_hand();  // none with no change owed: every coin would be refused
}

void ShopController::HandGuideMoneyReturnOff() {
    show(handGuideForMoneyReturn, false);
}

// ---- calculator --------------------------------------------------------------------------

Object* ShopController::key(const std::string& name) const {
    return calculator ? calculator->find(name) : nullptr;
}

// Sets whether a key can be pressed and whether the hand is on it, then relights the keys, since
// their look depends on both. A key that is not found is passed over.
void ShopController::set_key(const std::string& name, bool pressable, bool hand) {
    Object* k = key(name);
    if (!k) return;
    if (auto* b = k->get_component<tt::Button>()) b->interactable = pressable;
    if (Object* h = k->find("Hand")) h->set_active(hand);
    light_keys();
}

void ShopController::light_keys() {
    // Only the key under the hand looks lit: a second digit or a closing key that may already be
    // pressed looked as lit as the one to press first, and the hand and the keys disagreed.
    auto light = [this](const char* name) {
        Object* k = key(name);
        auto* b = k ? k->get_component<tt::Button>() : nullptr;
        if (!b) return;
        Object* h = k->find("Hand");
        b->looksUnlit = b->interactable && !(h && h->active_self());
    };
    for (const char* d : kDigits) light(d);
    light("Plus");
    light("Total");
}

void ShopController::close_all_keys() {
    for (const char* d : kDigits) set_key(d, false, false);
    set_key("Plus", false, false);
    set_key("Total", false, false);
}

// Clears the entry state for a new item. The keys were already opened half a second earlier by
// OnItemReachedAtTheCounter, so they must not be closed here.
void ShopController::CalculatorOn() {
    if (handOverRunning_) return;
    show(calculatorBackPanel, true);
    calCount = 0;
    write(numericString, "");
    entryAccepted_ = false;
    Object* calc = calculator.get();
    if (!calc) return;
    calc->set_active(true);
    if (auto* pop = calc->get_component<tt::TweenScale>()) {
        if (traits_.calculatorOnResets) pop->ResetToBeginning();
        pop->PlayForward();
    }
    if (auto* turn = calc->get_component<tt::TweenRotation>()) {
        if (traits_.calculatorOnResets) turn->ResetToBeginning();
        turn->PlayForward();
    }
}

void ShopController::OnInputCalculator(Object* input) {
    if (!input || !numericString) return;
    // A copy, because key_pressed edits the text in place. "Total" adds nothing to the display, so
    // the accepted flag is compared as well to tell whether the press was taken.
    const std::string before = numericString->text;
    const bool accepted = entryAccepted_;
    key_pressed(*input);
    light_keys();
    answer_touch(*input, numericString->text != before || entryAccepted_ != accepted);
}

void ShopController::key_pressed(Object& key) {
    Object* input = &key;
    std::string& display = numericString.get()->text;
    const std::string& name = input->name();
    if (name == "0") {
        // A zero cannot lead an entry; it counts once another digit is on the display.
        if (!display.empty()) InputMethod("0");
    } else if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') {
        InputMethod(name);
    } else if (name == "Plus") {
        // The hand reaches "Plus" once the digits are in, so an early press adds nothing. For a
        // price of 45 the display becomes "45+", which is what the test below expects; "Total" is
        // tested against plain "45".
        if (Object* hand = input->find("Hand"); hand && hand->active_self()) {
            display += "+";
            hand->set_active(false);
            if (auto* b = input->get_component<tt::Button>()) b->interactable = false;
        }
        if (display == std::to_string(keyedPrice) + "+") accept_entry();
    } else if (name == "Total") {
        if (display == std::to_string(keyedPrice)) accept_entry();
    } else if (name == "Minus") {
        display += "-";
    } else if (name == "Clear") {
        display.clear();
    }
}

// calCount says which digit of a two-digit price is due: 0 the first, 1 the second. For 45, an
// early 5 is counted as wrong and dropped; 4 shows "4" and moves the hand to 5; 5 shows "45" and
// moves the hand to the closing key. Other digits are kept out by their closed keys, not by a test
// here.
void ShopController::InputMethod(const std::string& digit) {
    if (!numericString || digit.size() != 1) return;
    std::string& display = numericString.get()->text;
    const std::string price = std::to_string(keyedPrice);
    auto take = [&] {
        display += digit;
        set_key(digit, false, false);
    };
    auto point_at_closing = [&] {
        if (Object* k = key(currentCustomerTotalItems >= 1 ? "Plus" : "Total"))
            if (Object* h = k->find("Hand")) h->set_active(true);
    };
    if (price.size() == 1) {
        take();
        point_at_closing();
    } else if (price.size() == 2 && calCount == 0) {
        if (digit[0] != price[0]) {  // the second digit before the first
            ++wrongKeys_;
            return;
        }
        // take closes the key just pressed, and the second digit's key is opened after it. For a
        // price of 44 they are the same key, and the other order would leave it shut.
        take();
        set_key(price.substr(1, 1), true, true);
        calCount = 1;
    } else if (price.size() == 2 && calCount == 1) {
        take();
        point_at_closing();
    }
}

void ShopController::accept_entry() {
    // "Total" stays pressable until the calculator closes: a second press must not bill twice.
    if (entryAccepted_) return;
    entryAccepted_ = true;
    // The closing key takes no second press: its hand goes with the first.
    if (Object* k = key("Total"))
        if (Object* h = k->find("Hand")) h->set_active(false);
    // The bill grows by the price held as a number, not by reading the display.
    bill += keyedPrice;
    write(billTotal, amount_text(bill));
    invoke("CalculatorOff", 0.5f);
}

void ShopController::CalculatorOff() {
    close_all_keys();
    if (Object* calc = calculator.get()) {
        if (auto* pop = calc->get_component<tt::TweenScale>()) pop->PlayReverse();
        if (auto* turn = calc->get_component<tt::TweenRotation>()) turn->PlayReverse();
        // The tape gathers the entries as keyed: "45+" followed by "7" reads "45+7".
        if (Object* tape = calc->find("DuplicateString"))
            if (auto* t = tape->get_component<tt::Text>())
                t->text += numericString ? numericString->text : "";
    }
    // The display narrows by what the tape gained; never past nothing.
    if (numericString)
        if (auto* r = numericString->object().get_component<tt::Rect>()) {
            // One digit takes 180 off the width and two take 270, so a display 500 wide shrinks to
            // 230 after a price of 45. keyedPrice must still hold the item's price here.
            const size_t len = std::to_string(keyedPrice).size();
            if (len == 1) r->SetSize(std::max(0.f, r->width - 180), r->height);
            if (len == 2) r->SetSize(std::max(0.f, r->width - 270), r->height);
        }
    show(calculatorBackPanel, false);
    // The item can be dragged only after this delayed call, as HandGuideTray turns its collider
    // on.
    invoke("HandGuideTray", 1);
}

}  // namespace game

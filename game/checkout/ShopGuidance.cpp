// Guidance for a child who cannot read yet: where the money and change hands point, and what is
// still owed while change is given. Nothing here changes what the payment accepts or when.
#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "game/checkout/HandsFade.h"
#include "game/checkout/Pace.h"
#include "game/checkout/ShopController.h"
#include "game/presentation/HandPulse.h"
#include "game/presentation/TouchCues.h"

namespace game {

using tt::Object;

namespace {
// "50Note(Clone)" -> "50".
std::string value_of_note(const Object& note) {
    const std::string& n = note.name();
    const size_t at = n.find("Note");
    return at == std::string::npos ? std::string() : n.substr(0, at);
}
}  // namespace

tt::Vec3 ShopController::rest_in_shop(const Object* parent, tt::Vec3 local) const {
    // Positions only: the wallet and the tray are still growing from scale 0 when their hands are
    // aimed, and both stand at scale 1 once grown.
    for (const Object* p = parent; p && p != &object(); p = p->parent())
        local = local + p->local_position();
    return local;
}

void ShopController::aim_hand(Object* hand, tt::Vec3 at) {
    // A tap is the move (the piece glides to its place): the hand taps on the spot, its path
    // standing still, without the bow a path over the counter has.
    aim_hand(hand, at, at, true);
}

void ShopController::aim_hand(Object* hand, tt::Vec3 from, tt::Vec3 to, bool tap) {
    if (!hand) return;
    const tt::Vec3 base = rest_in_shop(hand->parent(), {});
    from = from - base;
    to = to - base;
    tt::TweenPosition* path = position_tween(hand, 0);
    // The same move again: the hand keeps going where it is.
    if (path && hand->active_self() && path->from == from && path->to == to) return;
    if (path) {
        path->from = from;
        path->to = to;
        if (tap) path->arc = 0;
        path->ResetToBeginning();
    } else {
        hand->set_local_position(from);
    }
    hand->set_active(true);
}

// The top note of the first pile still lying: the last dealt of its value.
Object* ShopController::next_note() const {
    Object* top = nullptr;
    for (const auto& r : dealtNotes_)
        if (Object* n = r.get(); n && !n->destroyed() && (!top || n->name() == top->name()))
            top = n;
    return top;
}

void ShopController::point_money_hand() {
    Object* hand = handGuideForMoney.get();
    Object* note = next_note();
    Object* tray = moneyTray.get();
    Object* slot = note && tray ? tray->find(value_of_note(*note)) : nullptr;
    if (!hand || !slot || handOverRunning_) {
        HandGuideMoneyTrayOff();
        return;
    }
    // The note's place in the fan is the end of its fan-out, wherever the finger left it.
    tt::Vec3 at = note->local_position();
    if (auto* fan = position_tween(note, 0)) at = fan->to;
    aim_hand(hand, rest_in_shop(note->parent(), at));
}

int32_t ShopController::next_coin() const {
    const int32_t owed = remainingAmountForTempUse;
    Object* tray = moneyTray.get();
    if (!tray || owed <= 0 || !giving_) return 0;
    // Largest useful coin first, as a cashier counts up from the price to what was paid.
    const auto& piles = giving_->piles();
    for (auto it = piles.rbegin(); it != piles.rend(); ++it) {
        const int32_t v = it->value;
        if (v > owed) continue;
        const std::string name = PieceName(*money_, v) + "(Clone)";
        for (auto& c : tray->children())
            if (c->name() == name && !c->destroyed()) return v;
    }
    return 0;
}

void ShopController::point_change_hand() {
    Object* hand = handGuideForMoneyReturn.get();
    Object* tray = moneyTray.get();
    const int32_t v = next_coin();
    Object* pile = v && tray ? tray->find(PieceName(*money_, v)) : nullptr;
    Object* drop = wallet.get();
    if (!hand || !pile || !drop || handOverRunning_) {
        HandGuideMoneyReturnOff();
        return;
    }
    aim_hand(hand, rest_in_shop(tray, pile->local_position()));
}

// The box counts up as the voice does, from the price to the amount paid: the cashier's way of
// giving change, and the one children learn best with.
void ShopController::show_owed(bool on) {
    if (on) write(owedAmount, amount_text(paid - remainingAmountForTempUse));
    show_parent(owedAmount, on);
}

void ShopController::coin_given(int32_t value, int32_t still_owed) {
    write(owedAmount, amount_text(paid - still_owed));
    Object* row = givenCoins.get();
    Object* pile = moneyTray ? moneyTray->find(PieceName(*money_, value)) : nullptr;
    auto* look = pile ? pile->get_component<tt::Image>() : nullptr;
    if (!row || !look) return;
    // A picture of the coin, not the coin: it goes with the customer's other clones. A note
    // given as change keeps its shape, as tall as a coin.
    constexpr float kStep = 112, kSize = 100;
    const auto* area = pile->get_component<tt::Rect>();
    const float wide = area && area->height > 0 ? std::max(1.f, area->width / area->height) : 1.f;
    Object* shown = engine().create_object(PieceName(*money_, value) + "(Given)", row);
    shown->set_tag("Clone");
    float x = 0;
    for (auto& c : row->children())
        if (c.get() != shown)
            if (auto* r = c->get_component<tt::Rect>()) x += r->width + (kStep - kSize);
    shown->set_local_position({x + (kSize * wide - kSize) / 2, 0, 0});
    auto* box = shown->add_component<tt::Rect>();
    box->SetSize(kSize * wide, kSize);
    auto* im = shown->add_component<tt::Image>();
    im->sprite = look->sprite;
    im->raycastTarget = false;
}

void ShopController::OnKeyTouched(Object* key) {
    auto* b = key ? key->get_component<tt::Button>() : nullptr;
    Object* calc = calculator.get();
    if (!b || b->interactable || handOverRunning_ || !calc || !calc->active_in_hierarchy()) return;
    answer_touch(*key, false);
}

void ShopController::answer_touch(Object& thing, bool taken) {
    auto* fade = object().get_component<HandsFade>();
    const double shown = fade ? fade->Move(thing, taken) : -1;
    if (auto* pace = object().get_component<Pace>()) pace->Move(taken, shown);
    if (taken) {
        TouchCues::Right();
        return;
    }
    TouchCues::Refused(thing);
    for (const tt::Ref<Object>* h : {&handGuideForMoney, &handGuideForMoneyReturn})
        if (Object* hand = h->get(); hand && hand->active_self())
            if (auto* pulse = hand->get_component<HandPulse>()) pulse->Nudge();
    if (Object* calc = calculator.get())
        for (auto& k : calc->children())
            if (Object* hand = k->find("Hand"); hand && hand->active_self())
                if (auto* pulse = hand->get_component<HandPulse>()) pulse->Nudge();
}

}  // namespace game

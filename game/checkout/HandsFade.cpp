#include "game/checkout/HandsFade.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "game/checkout/ShopController.h"
#include "game/framework/GameManager.h"
#include "game/framework/StoreKeys.h"

namespace game {

using tt::Object;

namespace {

// Every picture of the hand, drawn or not; the hand itself stays as the shop left it.
void draw_hand(Object& hand, bool on) {
    hand.each_in_children<tt::Image>([on](tt::Image& im) { im.set_enabled(on); });
}

// Where a moving hand goes: the ends of its path (none for a hand that only points).
std::array<float, 6> aim_of(const Object& hand) {
    const auto* path = hand.get_component<tt::TweenPosition>();
    if (!path) return {};
    return {path->from.x, path->from.y, path->from.z, path->to.x, path->to.y, path->to.z};
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

const char* HandsFade::skill_name(int skill) {
    static const char* const names[] = {"Keys", "Pack", "Notes", "Change"};
    return skill >= 0 && skill < kSkills ? names[skill] : "";
}

HandsFade* HandsFade::AttachIfOn(ShopController& shop) {
    const bool fading = GameManager::setting_on(keys::kHandsFade);
    if (!fading && !GameManager::setting_on(keys::kAdapt)) return nullptr;
    auto* f = shop.object().get_component<HandsFade>();
    if (!f) f = shop.object().add_component<HandsFade>();
    f->fading_ = fading;
    return f;
}

ShopController* HandsFade::shop() const {
    return object().get_component<ShopController>();
}

int32_t HandsFade::wait(int skill) const {
    if (!fading_) return 0;
    return std::clamp(engine().store().get(wait_key(skill), 0), 0, kMostWait);
}

template <class Fn>
void HandsFade::each_hand(int skill, Fn&& fn) const {
    const ShopController* s = shop();
    if (!s) return;
    auto one = [&](const tt::Ref<Object>& r) {
        if (Object* h = r.get()) fn(*h);
    };
    switch (skill) {
        case Keys:
            if (Object* calc = s->calculator.get())
                for (auto& k : calc->children())
                    if (Object* h = k->find("Hand")) fn(*h);
            break;
        case Pack:
            one(s->handGuideForItem);
            break;
        case Notes:
            one(s->handGuideForWallet);
            one(s->handGuideForMoney);
            break;
        case Change:
            one(s->handGuideForMoneyReturn);
            break;
        default:
            break;
    }
}

int HandsFade::skill_of(const Object& thing) const {
    const ShopController* s = shop();
    if (!s) return -1;
    const std::string& n = thing.name();
    if (s->calculator && thing.parent() == s->calculator.get()) return Keys;
    if (s->rackOfItems && thing.parent() == s->rackOfItems.get()) return Pack;
    if (ends_with(n, "Note(Clone)")) return Notes;
    if (n.ends_with("(Clone)") && PieceValue(s->money(), n)) return Change;
    return -1;
}

void HandsFade::update() {
    const double now = engine().time().time;
    for (int skill = 0; skill < kSkills; ++skill) {
        const int32_t w = wait(skill);
        // Read before this frame's moves (presses come before the updates, drops after): a
        // press moves the hand on to the next key before it is counted.
        double& shown = shown_[static_cast<size_t>(skill)];
        shown = -1;
        each_hand(skill, [&](Object& h) {
            // Kept undrawn while put away too, so a hand put up later in this frame does not
            // flash for one frame before its wait.
            bool drawn = w == 0;
            if (h.active_self()) {
                // A hand sent on to the next note or coin is put up anew.
                const auto aim = aim_of(h);
                auto [at, fresh] = since_.try_emplace(h.id(), Put{now, aim});
                if (!fresh && at->second.aim != aim) at->second = {now, aim};
                drawn = now - at->second.since >= w;
                shown = std::max(shown, now - at->second.since - w);
            } else {
                since_.erase(h.id());
            }
            auto& was = drawn_.try_emplace(h.id(), true).first->second;
            if (was != drawn) draw_hand(h, drawn);
            was = drawn;
        });
    }
}

double HandsFade::Move(Object& thing, bool taken) {
    const int skill = skill_of(thing);
    if (skill < 0) return -1;
    const double shown = taken ? shown_[static_cast<size_t>(skill)] : -1;
    tt::ProgressStore& store = engine().store();
    if (!taken) {
        if (fading_) {
            store.set(wait_key(skill), 0);
            store.set(right_key(skill), 0);
        }
        return shown;
    }
    if (shown >= kGrace) return shown;
    ++beforeHand_;
    if (!fading_) return shown;
    const int32_t right = store.get(right_key(skill), 0) + 1;
    if (right < kRightForStep) {
        store.set(right_key(skill), right);
        return shown;
    }
    store.set(right_key(skill), 0);
    const int32_t w = std::min(wait(skill) + kStep, kMostWait);
    if (w != wait(skill))
        engine().log().info(std::string("Hands wait: ") + skill_name(skill) + " " +
                            std::to_string(w) + " s");
    store.set(wait_key(skill), w);
    return shown;
}

void HandsFade::describe(tt::Describer& d) {
    d.state("beforeHand", beforeHand_);
}

}  // namespace game

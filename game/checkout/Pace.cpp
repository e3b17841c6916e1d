/*
 * Counts how each customer went and turns the counts into a step that narrows what a level draws.
 * During play, Move gathers facts about the customer at the counter; CustomerGone closes that
 * record, passes it through After and stores counts that changed. Baskets and ChangeFits depend on
 * their arguments alone, so level set-up can ask them before any customer has come. AttachIfOn has
 * to run first, since it loads the stored counts.
 */
#include "game/checkout/Pace.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/checkout/ShopController.h"
#include "game/framework/GameManager.h"
#include "game/framework/ShopTable.h"
#include "game/framework/StoreKeys.h"

namespace game {

// A customer who is neither clean nor hard ends the clean run but leaves the hard count: after
// refusals of 3, 1 and 3, hard goes 1, 1, 2 and the step drops by one.
Pace::Counts Pace::After(Counts c, const Customer& done) {
    const bool clean = done.paid && done.refused == 0 && !done.handNeeded;
    const bool hard = done.refused >= kHardRefused;
    if (clean) {
        c.hard = 0;
        if (++c.clean >= kCleanForUp) {
            c.clean = 0;
            c.step = std::min(c.step + 1, kHighest);
        }
        return c;
    }
    c.clean = 0;
    if (hard && ++c.hard >= kHardForDown) {
        c.hard = 0;
        c.step = std::max(c.step - 1, kLowest);
    }
    return c;
}

// Halves round down: for 1 to 4, half is 1, so step -1 draws 1 to 2 and step 1 draws 3 to 4.
std::pair<int32_t, int32_t> Pace::Baskets(int32_t step, int32_t lo, int32_t hi) {
    const int32_t half = (hi - lo) / 2;
    switch (std::clamp(step, kLowest, kHighest)) {
        case -2:
            return {lo, lo};
        case -1:
            return {lo, lo + half};
        case 1:
            return {hi - half, hi};
        case 2:
            return {hi, hi};
        default:
            return {lo, hi};
    }
}

bool Pace::ChangeFits(int32_t step, int32_t change, int32_t unit) {
    // Two or less: one coin; five or less: a couple of coins; five and more: most of the pieces.
    switch (std::clamp(step, kLowest, kHighest)) {
        case -2:
            return change <= 2 * unit;
        case -1:
            return change <= 5 * unit;
        case 1:
            return change >= 2 * unit;
        case 2:
            return change >= 5 * unit;
        default:
            return true;
    }
}

Pace::Counts Pace::Load(const tt::ProgressStore& store, const ShopTraits& shop) {
    Counts c;
    c.step = std::clamp(store.get(keys::shop_key(keys::kPace, shop), 0), kLowest, kHighest);
    // Held one below the threshold, so a stored 9 loads as 4 and the next clean customer moves the
    // step.
    c.clean = std::clamp(store.get(keys::shop_key(keys::kPaceRun, shop), 0), 0, kCleanForUp - 1);
    c.hard = std::clamp(store.get(keys::shop_key(keys::kPaceHard, shop), 0), 0, kHardForDown - 1);
    return c;
}

bool Pace::Pinned(const tt::ProgressStore& store, const ShopTraits& shop) {
    return store.get(keys::shop_key(keys::kPacePin, shop), 0) == 1;
}

Pace* Pace::AttachIfOn(ShopController& shop) {
    if (!GameManager::setting_on(keys::kAdapt)) return nullptr;
    Pace* p = shop.object().get_component<Pace>();
    if (!p) p = shop.object().add_component<Pace>();
    p->counts_ = Load(shop.engine().store(), shop.traits());
    return p;
}

ShopController* Pace::shop() const {
    return object().get_component<ShopController>();
}

void Pace::Move(bool taken, double hand_shown) {
    if (!taken)
        ++now_.refused;
    else if (hand_shown >= kHandNeeded)
        now_.handNeeded = true;
}

void Pace::CustomerGone() {
    ShopController* s = shop();
    if (!s) return;
    // Paid is read from the shop's served count: 3 growing to 4 means paid, 4 staying 4 means
    // left.
    now_.paid = s->servedCustomerCounter > served_;
    served_ = s->servedCustomerCounter;
    const Customer done = now_;
    // Cleared before the pin is looked at, so the next customer starts blank in a pinned shop too.
    now_ = {};
    engine().log().info(std::string("Pace: a customer ") + (done.paid ? "paid" : "left") +
                        ", refused " + std::to_string(done.refused) +
                        (done.handNeeded ? ", needed a hand" : ""));
    tt::ProgressStore& store = engine().store();
    if (Pinned(store, s->traits())) return;
    const Counts was = counts_;
    counts_ = After(counts_, done);
    if (counts_ == was) return;
    if (counts_.step != was.step)
        engine().log().info(std::string("Pace: ") + shop_row(s->traits().state)->name + " " +
                            std::to_string(counts_.step));
    store.set(keys::shop_key(keys::kPace, s->traits()), counts_.step);
    store.set(keys::shop_key(keys::kPaceRun, s->traits()), counts_.clean);
    store.set(keys::shop_key(keys::kPaceHard, s->traits()), counts_.hard);
}

void Pace::describe(tt::Describer& d) {
    d.state("step", counts_.step);
    d.state("clean", counts_.clean);
    d.state("hard", counts_.hard);
}

}  // namespace game

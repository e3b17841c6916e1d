#pragma once
// A pace that follows the child (the corner's "Adapt to my child", key "Adapt", off by default:
// every level plays exactly as its level properties set it). With it each shop has a step from
// kLowest to kHighest; 0 is the level as it is set, and the other steps narrow what the level
// draws within its own range: smaller baskets and less change below 0, bigger baskets and more
// change above it. The step goes up after five customers in a row served with no refused move
// and no hand needed, and down after two customers with three or more refused moves each (a
// customer served cleanly in between starts that count again).
//
// The step is read when a level is set up, so the briefing's goal stays what the level asks.
// Each child's counts are keys of their own store, per shop ("Pace", "PaceRun", "PaceHard" and
// the shop's letter); "PacePin" + letter = 1 holds the step where a grown-up put it.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "game/framework/ShopTraits.h"

namespace tt {
class ProgressStore;
}

namespace game {

class ShopController;

class Pace : public tt::Component {
    TT_COMPONENT(Pace)
  public:
    static constexpr int32_t kLowest = -2, kHighest = 2;
    static constexpr int32_t kCleanForUp = 5, kHardForDown = 2, kHardRefused = 3;

    struct Counts {
        int32_t step = 0;
        int32_t clean = 0;  // customers in a row served with no refused move and no hand needed
        int32_t hard = 0;   // customers with kHardRefused refused moves, since the last clean one
        bool operator==(const Counts&) const = default;
    };
    struct Customer {
        bool paid = false;
        int32_t refused = 0;
        bool handNeeded = false;  // a move made after its hand had been in sight
    };
    // The counts after one more customer.
    static Counts After(Counts c, const Customer& done);

    // The basket sizes a level of [lo, hi] draws at a step.
    static std::pair<int32_t, int32_t> Baskets(int32_t step, int32_t lo, int32_t hi);
    // Whether a customer's change fits a step; `unit` is the money's minor units in one whole.
    static bool ChangeFits(int32_t step, int32_t change, int32_t unit);

    static Counts Load(const tt::ProgressStore& store, const ShopTraits& shop);
    static bool Pinned(const tt::ProgressStore& store, const ShopTraits& shop);

    // On the shop when the child's switch is on; none otherwise.
    static Pace* AttachIfOn(ShopController& shop);
    int32_t step() const { return counts_.step; }

    // A move of the customer at the counter; `hand_shown`: how long its hand had been in sight
    // (negative: not drawn). A hand in sight for kHandNeeded or more was waited for: a child
    // who goes ahead of it has moved sooner, a drag and all.
    static constexpr double kHandNeeded = 2;
    void Move(bool taken, double hand_shown);
    // The customer at the counter is gone, paid or not.
    void CustomerGone();

    void describe(tt::Describer& d) override;

  private:
    ShopController* shop() const;
    Counts counts_;
    Customer now_;
    int32_t served_ = 0;  // the shop's customers served when the last one went
};

}  // namespace game

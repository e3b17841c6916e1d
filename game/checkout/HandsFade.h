#pragma once
// Hands that wait while a child learns (the corner's "HandsFade", off by default: the hands show
// at once, as always). For each skill, keying a price, packing, paying in notes and giving
// change, the hand shows only after the skill's wait: 0 s at first, 2 s more after every three
// right moves the child made before the hand showed, at most 6 s, and 0 again after a move the
// game refused. A hand in sight for under a second counts as not yet seen: nobody follows a
// hand that fast.
//
// The shop adds this to itself at its start when the switch is on. A waiting hand is there as
// always, only not drawn, so nothing the level does changes. Each child's waits and counts are
// keys of their own store ("HandWait" + skill, seconds; "HandRight" + skill, the right moves
// toward the next step).
#include <array>
#include <map>
#include <string>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "game/framework/StoreKeys.h"

namespace game {

class ShopController;

class HandsFade : public tt::Component {
    TT_COMPONENT(HandsFade)
  public:
    enum Skill { Keys, Pack, Notes, Change, kSkills };
    static constexpr int32_t kStep = 2, kMostWait = 6, kRightForStep = 3;
    static constexpr double kGrace = 1;
    static const char* skill_name(int skill);  // "Keys", "Pack", "Notes", "Change"
    static std::string wait_key(int skill) {
        return keys::kHandWait + std::string(skill_name(skill));
    }
    static std::string right_key(int skill) {
        return keys::kHandRight + std::string(skill_name(skill));
    }

    // On the shop when the child's switch is on, or when the pace follows the child ("Adapt"),
    // which asks whether a hand was needed: then it only watches, and every hand shows at once.
    static HandsFade* AttachIfOn(ShopController& shop);
    bool fading() const { return fading_; }

    // A move the shop took or refused; `thing` is what was pressed, dragged or dropped. Returns
    // how long the skill's hand had been in sight when a right move was made (negative: not
    // drawn yet, or not a right move of a skill).
    double Move(tt::Object& thing, bool taken);
    // Right moves made this level before their hand showed.
    int32_t before_hand() const { return beforeHand_; }
    int32_t wait(int skill) const;

    void update() override;
    void describe(tt::Describer& d) override;

  private:
    ShopController* shop() const;
    int skill_of(const tt::Object& thing) const;
    template <class Fn>
    void each_hand(int skill, Fn&& fn) const;

    struct Put {
        double since = 0;          // scaled time it was put up
        std::array<float, 6> aim;  // the ends of its path then
    };
    std::map<uint64_t, Put> since_;   // by hand object
    std::map<uint64_t, bool> drawn_;  // hand object -> drawn now
    // How long a hand of the skill had been drawn at this frame's start (negative: none drawn).
    std::array<double, kSkills> shown_{-1, -1, -1, -1};
    int32_t beforeHand_ = 0;
    bool fading_ = true;
};

}  // namespace game

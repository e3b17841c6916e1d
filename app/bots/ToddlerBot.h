#pragma once
// A toddler who has found the grown-ups' button: it presses the screen anywhere at a small
// child's pace, and does not read. One press in three is held 0.5 to 6 s, the others are quick
// taps (0.05 to 0.3 s), some of them in bursts that mash one spot 3 to 8 times. Between presses
// it rests 0.1 to 1 s.
//
// For measuring the parental gate: whenever the gate is closed on the main menu it presses the
// parents' button again (the one aimed press), so each try starts at the gate. A corner that
// opens (the gate passed) is closed by the back key. The consent panel is answered once, as the
// grown-up who handed over the device would.
#include "app/Bot.h"
#include "app/bots/Finger.h"
#include "app/bots/View.h"

namespace app::bots {

class ToddlerBot : public Bot {
  public:
    explicit ToddlerBot(uint64_t seed) : rng_(seed) {}
    void before_frame(tt::Engine& e) override;

  private:
    int frames(float seconds) const;
    void press(tt::Engine& e);
    View view_;
    Finger finger_;
    tt::Random rng_;
    float step_ = 1.f / 60;
    int burst_ = 0;  // taps left of a burst
    tt::Vec2 mash_;  // where the burst lands
};

}  // namespace app::bots

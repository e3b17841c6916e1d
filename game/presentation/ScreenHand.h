#pragma once
// A pointing hand on the screens around the till (the menu, the shop and level lists, the
// briefing, the result, the rating and exit questions): a child of the one button a child should
// press there. It shows only while a press at the button's middle would reach the button (a box
// opened over the screen hides the hands under it), and says its short prompt each time it comes
// into view. Guidance only: nothing a level keeps changes.
//
// Its picture is its child "Finger"; the hand's own origin is where the finger points.
#include <string>

#include "engine/Object.h"

namespace tt {
class Engine;
}

namespace game {

class ScreenHand : public tt::Component {
    TT_COMPONENT(ScreenHand)
  public:
    std::string prompt;  // a voice clip said when the hand comes into view; empty: none

    bool shown() const { return shown_; }
    // Put on another button, with the prompt for it: out of view until seen there, and said again.
    void Moved(const std::string& newPrompt);
    // The control the hand a child sees points at, or nullptr: the one place that tells which
    // button a child is guided to outside the till.
    static tt::Object* ControlUnderHand(tt::Engine& e);

    void describe(tt::Describer& d) override;
    void update() override;
    void on_disable() override;

  private:
    bool reachable() const;
    void show(bool on);
    bool shown_ = false;
};

}  // namespace game

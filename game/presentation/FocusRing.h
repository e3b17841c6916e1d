#pragma once
// Play without touching the screen. The arrow keys move a ring over the controls the child may
// press now (the one under the pointing hand first), and Enter or Space presses it: a press at
// its middle, through the same path as a finger's, so a key does exactly what a tap does (a
// note tapped glides to its slot). Escape is the back key, as everywhere.
//
// One switch: with the store key "SwitchScan" at 1 to 5, the ring moves on by itself every that
// many seconds, from the hand's control on in reading order, and one key (Enter, Space) or a
// tap anywhere on the screen presses where it stands; presses closer than `coolDown` are
// dropped. 0 (the default, and any value out of range) is off.
//
// "A control the child may press now": a button that takes presses, a sprite button, or a piece
// that can be dragged, whose middle is not covered by something else that takes touches.
#include <vector>

#include "engine/Engine.h"

namespace game {

class FocusRing : public tt::Component {
    TT_COMPONENT(FocusRing)
  public:
    tt::Ref<tt::Object> ring;  // drawn around the control in focus; hidden until a key is used
    float margin = 14;         // stage pixels between the control and the ring
    float coolDown = 0.5f;     // one switch: seconds between two presses

    // The pointer id of presses made by keys (fingers are 0 and up).
    static constexpr int32_t kPointer = -7;

    struct Control {
        tt::Object* object;
        float x, y, w, h;  // stage box
        tt::Vec2 centre() const { return {x + w / 2, y + h / 2}; }
    };
    // What may be pressed now, in reading order (rows from the top, each left to right).
    static std::vector<Control> Controls(const tt::Engine& e);
    // Where an arrow takes the focus from `from`: Left and Right go back and on in reading order
    // (the last on goes round to the first), so every control is reached by one arrow alone; Up
    // and Down go to the nearest control above or below, or back and on when there is none.
    enum class Way { Left, Right, Up, Down };
    static const Control* Next(const std::vector<Control>& controls, const tt::Object* from,
                               Way way);
    // The seconds of a one-switch scan step, 0 when it is off.
    static int32_t ScanSeconds(const tt::Engine& e);

    tt::Object* focused() const { return focused_.get(); }
    bool shown() const { return shown_; }

    void describe(tt::Describer& d) override;
    void awake() override;
    void on_destroy() override;
    void update() override;

  private:
    void move(const std::vector<Control>& controls, Way way);
    void press(const std::vector<Control>& controls, bool down);
    void draw(const std::vector<Control>& controls);

    std::vector<Control> controls_;           // as last looked at
    std::vector<tt::Ref<tt::Object>> alive_;  // the same, to tell which are still there
    int frames_since_look_ = 0;
    bool looked_ = false;
    tt::Ref<tt::Object> focused_;
    tt::Ref<tt::Object> hand_control_;  // the control the hand pointed at last frame
    tt::Ref<tt::Object> said_;          // the control the log last said the focus is on
    bool shown_ = false;
    bool holding_ = false;  // a press made here is down
    tt::Vec2 held_at_;
    float scan_wait_ = 0;
    double last_press_ = -1e9;  // unscaled time
    // Taps anywhere, in one-switch play, waiting for this frame's update.
    int taps_down_ = 0, taps_up_ = 0;
};

}  // namespace game

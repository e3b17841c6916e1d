#pragma once
// Input as the engine receives it: one pointer (touch and mouse alike) and the back key, in
// reference-stage pixels (origin top-left, y down), and the keys that move a focus and press
// (arrows, Enter or Space). The platform converts window positions.
#include <cstdint>
#include <vector>

#include "Math.h"

namespace tt {

struct PointerEvent {
    enum class Type : uint8_t { Down, Move, Up } type = Type::Down;
    int32_t id = 0;  // finger or mouse; the game treats every id as the same kind of pointer
    Vec2 stage;      // stage pixels
};

// A key of the keyboard, a remote or a switch: four directions and the one that presses.
struct KeyEvent {
    enum class Key : uint8_t { Left, Right, Up, Down, Press } key = Key::Press;
    bool down = true;  // the press goes down and up; a direction only goes down
};

class Input {
  public:
    void push_pointer(PointerEvent e) { queue_.push_back(e); }
    void push_back_key() { back_pending_ = true; }
    void push_key(KeyEvent k) { keys_pending_.push_back(k); }
    // Whether anything was pushed since the last frame took it.
    bool pending() const { return !queue_.empty() || back_pending_ || !keys_pending_.empty(); }
    // The keys that went down or up during this frame, in order.
    const std::vector<KeyEvent>& keys() const { return keys_; }

    // For behaviours: the back key went down during this frame.
    bool back_key_down() const { return back_this_frame_; }
    // The last known pointer position and whether a pointer is held.
    Vec2 pointer_position() const { return position_; }
    // A press the engine glides on after a tap counts as held.
    bool pointer_held() const { return held_ || carrying_; }

    // Engine side: taken at the start of a frame.
    std::vector<PointerEvent> take_events() {
        std::vector<PointerEvent> out;
        out.swap(queue_);
        return out;
    }
    void begin_frame() {
        back_this_frame_ = back_pending_;
        back_pending_ = false;
        keys_.clear();
        keys_.swap(keys_pending_);
    }
    void note_position(Vec2 p, bool held) {
        position_ = p;
        held_ = held;
    }
    void note_carrying(bool on) { carrying_ = on; }

  private:
    std::vector<PointerEvent> queue_;
    std::vector<KeyEvent> keys_pending_, keys_;
    bool back_pending_ = false;
    bool back_this_frame_ = false;
    Vec2 position_;
    bool held_ = false;
    bool carrying_ = false;
};

}  // namespace tt

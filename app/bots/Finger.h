#pragma once
// One finger on the screen: taps, drags and the back key, played out frame by frame as a hand
// would, so every press, move and release reaches the game through its input queue.
#include <deque>
#include <vector>

#include "engine/Engine.h"

namespace app::bots {

class Finger {
  public:
    // Press and release at `at`, `hold` frames apart.
    void tap(tt::Vec2 at, int hold = 3);
    // Press at `from`, rest a moment, move to `to` at `px_per_frame`, rest there, release.
    void drag(tt::Vec2 from, tt::Vec2 to, float px_per_frame = 24);
    void back();
    // Waits `frames` frames before the next gesture.
    void pause(int frames);

    bool busy() const { return !frames_.empty(); }
    // Queues this frame's part of the gesture on the engine's input.
    void before_frame(tt::Engine& e);
    // Gestures begun since the start (taps, drags, back keys).
    int gestures() const { return gestures_; }
    // Input events sent (presses, moves, releases, back keys).
    uint64_t events() const { return events_; }
    // The farthest any press went from where it went down, in stage pixels.
    float longest_move() const { return longest_; }

  private:
    struct Event {
        bool back = false;
        tt::PointerEvent::Type type = tt::PointerEvent::Type::Down;
        tt::Vec2 at;
    };
    void at_frame(size_t n, Event ev);
    std::deque<std::vector<Event>> frames_;
    int gestures_ = 0;
    uint64_t events_ = 0;
    tt::Vec2 down_at_;
    float longest_ = 0;
};

}  // namespace app::bots

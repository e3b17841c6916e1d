#pragma once
// Looping motions (a pulsing Play button, a bobbing shop, a ping-pong tween) put to rest after a
// while without a touch. On screens where nothing else runs (the menus, and a level that is
// paused or not yet started) they go back to their rest pose and stop; in a running level, where
// the game may still switch them on and off, the engine only holds them where they are. A still
// screen is not drawn again, so the battery rests too. Any touch or the back key wakes them.
// Game timers are not touched.
#include <vector>

#include "engine/Engine.h"

namespace app {

class LoopRest {
  public:
    static constexpr double kAfterSeconds = 12;
    // A touch may leave something gliding home by itself (a note let go of) for this long.
    static constexpr double kCalmAfterSeconds = 2;

    // Once per frame, after the frame's input was pushed and before the frame runs.
    void before_frame(tt::Engine& engine, double unscaled_now);
    bool resting() const { return resting_; }
    // Resting, and no motion plays but the loops at rest: only a game timer falling due (a
    // patience tick) can change the screen before the next touch. The loop may then take a
    // few frames' steps at a time.
    bool quiet(tt::Engine& engine) const;
    // Before the rest: a while since the last touch, and no motion plays but the loops that
    // stay in place, which the engine ticks at its low rate. The loop may then run once a tick.
    bool calm(tt::Engine& engine, double unscaled_now) const;
    // Quiet, and nothing can move on screen before the next touch: no game timer can fall due
    // either. The loop may then sleep longer still.
    bool still(tt::Engine& engine) const { return quiet(engine) && screen_at_rest(engine); }
    static bool screen_at_rest(tt::Engine& engine);

  private:
    void wake(tt::Engine& engine);
    void rest_more(tt::Engine& engine);

    struct Rested {
        tt::Component* component;
        std::weak_ptr<char> life;
    };
    std::vector<Rested> rested_;
    double last_touch_ = 0;
    double next_scan_ = 0;
    bool resting_ = false;
};

}  // namespace app

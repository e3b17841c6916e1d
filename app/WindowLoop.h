#pragma once
// The frame loop of a run in a window: logic in fixed steps whatever the display's rate, frames
// no faster than the display whatever vsync does, nothing drawn when nothing on screen changed,
// and between frames a sleep until the next frame is due or an event comes. frame() is one pass
// of the loop, for a host that calls it once per display frame (a browser); run() is the loop.
#include <chrono>

#include "app/LoopRest.h"
#include "app/Session.h"
#include "platform/sdl/Platform.h"

namespace app {

class WindowLoop {
  public:
    // With `host_paces`, the host calls frame() at the display's rate itself and every call
    // makes a frame.
    WindowLoop(Session& session, tt::sdl::Platform& platform, float step, bool host_paces = false);

    // One pass: events, the logic steps that fell due, and a frame if anything changed. False
    // once the game is over.
    bool frame();
    // Seconds until the next pass is due.
    double until_next() const;
    // frame() until the game is over, sleeping in between.
    void run();

    Session& session() { return session_; }

  private:
    using Clock = std::chrono::steady_clock;
    Session& session_;
    tt::sdl::Platform& platform_;
    const float step_;
    const bool host_paces_;
    const Clock::duration period_;  // one display refresh
    // How long a still screen sleeps between passes: only a touch can change it then, and the
    // passes keep game time with real time.
    static constexpr std::chrono::milliseconds kStillNap{250};
    // And a quiet one, where a game timer may still change it (a patience bar draining): its
    // changes come at most this late, and the steps in between are taken at once.
    static constexpr std::chrono::milliseconds kQuietNap{100};
    // How often the loops that stay in place (a bob, a beat) move on screen: they are
    // decoration, and a level where only they move is then drawn a few times a second.
    static constexpr float kLoopHz = 20;
    Clock::time_point start_, last_, due_;
    double lag_ = 0;
    bool first_frame_ = true;
    Clock::duration napped_{0};  // the nap that followed the last pass
    tt::DrawList list_;
    LoopRest rest_;
};

}  // namespace app

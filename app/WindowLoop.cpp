#include "app/WindowLoop.h"

#include <algorithm>
#include <memory>

#include "app/PlatformStart.h"
#include "app/Runs.h"
#include "platform/sdl/FrameLog.h"

#ifdef __EMSCRIPTEN__
#include "platform/sdl/Web.h"
#endif

namespace app {

WindowLoop::WindowLoop(Session& session, tt::sdl::Platform& platform, float step, bool host_paces)
    : session_(session),
      platform_(platform),
      step_(step),
      host_paces_(host_paces),
      period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / platform.display_hz()))),
      start_(Clock::now()),
      last_(start_),
      due_(start_) {
    session.engine().set_loop_rate(kLoopHz);
}

bool WindowLoop::frame() {
    if (session_.finished()) return false;
    tt::Engine& engine = session_.engine();
    bool background = false;
    if (!platform_.poll(engine.input(), background)) return false;
    if (background) engine.store().flush();
    const auto now = Clock::now();
    // Woken early by an event: it waits, queued, for the frame that is due; but a touch ends a
    // nap at once.
    if (!host_paces_ && now < due_ && !(napped_.count() && engine.input().pending())) return true;
    rest_.before_frame(engine, std::chrono::duration<double>(now - start_).count());
    // Catch-up is capped after a stall (but not after a nap).
    const double cap =
        napped_.count() ? 2 * std::chrono::duration<double>(napped_).count() : step_ * 5.0;
    lag_ = std::min(lag_ + std::chrono::duration<double>(now - last_).count(), cap);
    // A page's first picture is of the scene begun (one step run), not of its data as it lies:
    // the splash's title showed for a frame before the consent card came over it.
    if (first_frame_ && host_paces_) lag_ = std::max(lag_, double(step_));
    last_ = now;
    tt::sdl::FrameLog* log = platform_.frame_log();
    {
        tt::sdl::FrameLog::Timer t(log, tt::sdl::FrameLog::Update);
        int steps = 0;
        for (; lag_ >= step_ && !session_.finished(); ++steps) {
            session_.frame(step_);
            lag_ -= step_;
        }
        if (steps > 1) t.what(std::to_string(steps) + " steps");
    }
    {
        tt::sdl::FrameLog::Timer t(log, tt::sdl::FrameLog::Layout);
        engine.build_draw_list(list_);
    }
    platform_.present(list_);
    if (first_frame_) {
        // Tools driving a real window wait for this line before their first tap.
        engine.log().info("first frame presented");
#ifdef __EMSCRIPTEN__
        tt::sdl::web::first_frame();  // the page hides its loading text and times the start
#endif
        first_frame_ = false;
    }
    // The next pass one refresh after this one was due; after a stall, one refresh from now.
    const double now_s = std::chrono::duration<double>(now - start_).count();
    if (rest_.quiet(engine))
        napped_ = LoopRest::screen_at_rest(engine) ? Clock::duration(kStillNap)
                                                   : Clock::duration(kQuietNap);
    else if (rest_.calm(engine, now_s))
        napped_ = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / engine.loop_rate()));
    else
        napped_ = Clock::duration(0);
    const auto wait = napped_.count() ? napped_ : period_;
    due_ += wait;
    if (due_ < now) due_ = now + wait;
    return !session_.finished();
}

double WindowLoop::until_next() const {
    return std::chrono::duration<double>(due_ - Clock::now()).count();
}

void WindowLoop::run() {
    while (frame()) platform_.wait_for_event(until_next());
}

int run_in_window(const tt::Options& opts, const char* argv0) {
    // Declared before the session so it outlives the engine, whose services forward to it.
    std::unique_ptr<tt::sdl::Platform> platform;
    Session session(opts);
    if (const int status = prepare_with_platform(session, opts, argv0, platform)) return status;
    if (!start_or_say(session)) return 2;
    WindowLoop(session, *platform, step_of(opts)).run();
    const int status = session.finish();
    // A sound device still opening warns as it is let go, into the session's log: before the
    // session goes (a short run crashed there).
    platform->close();
    return status;
}

}  // namespace app

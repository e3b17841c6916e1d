#pragma once
// The ways a run of the game goes, one a file; main() picks one. Each gives the exit status and
// has written its message when it fails.
#include "engine/CommandLine.h"

namespace app {

class Session;

// No window: the bots, --export-report, screenshots (offscreen, where the build has SDL).
// Headless.cpp.
int run_headless(const tt::Options& opts, const char* argv0);
// In a window, paced by the display. WindowLoop.cpp, in builds with SDL.
int run_in_window(const tt::Options& opts, const char* argv0);
// In a browser page, which then drives the frames itself. BrowserStart.cpp, in the web build.
int start_in_browser(const tt::Options& opts, const char* argv0);

// The logic's fixed step: --fixed-step, or a display's sixtieth of a second.
inline float step_of(const tt::Options& opts) {
    return opts.fixed_step.value_or(1.f / 60.f);
}
// Frames as fast as they go until the game is over; then the store flushed and the status.
int play_headless(Session& session, float step);
// Starts the prepared session's first scene, saying why it could not.
bool start_or_say(Session& session);

}  // namespace app

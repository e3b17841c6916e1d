#pragma once
// Where the build has SDL: the session prepared, and the platform opened beside it when the run
// shows pixels (a window, or headless screenshots drawn offscreen).
#include <memory>

#include "app/Session.h"
#include "platform/sdl/Platform.h"

namespace app {

// The data loads while SDL opens the window, the two longest parts of start-up. 0, or the
// status to exit with, its message written. A headless run that gets no platform plays on
// without one (its screenshots then fail); a window that cannot open is the end.
int prepare_with_platform(Session& session, const tt::Options& opts, const char* argv0,
                          std::unique_ptr<tt::sdl::Platform>& platform);

}  // namespace app

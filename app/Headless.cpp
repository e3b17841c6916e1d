// The run without a window, and the pieces every run shares.
#include <cstdio>
#include <memory>
#include <string>

#include "app/Runs.h"
#include "app/Session.h"

#if TT_HAVE_SDL
#include "app/PlatformStart.h"
#endif

namespace app {

int play_headless(Session& session, float step) {
    while (!session.finished()) session.frame(step);
    return session.finish();
}

bool start_or_say(Session& session) {
    std::string error;
    if (session.start(error)) return true;
    std::fprintf(stderr, "tinytill: %s\n", error.c_str());
    return false;
}

int run_headless(const tt::Options& opts, const char* argv0) {
#if TT_HAVE_SDL
    // Declared before the session so it outlives the engine, whose services forward to it.
    std::unique_ptr<tt::sdl::Platform> platform;
    Session session(opts);
    if (const int status = prepare_with_platform(session, opts, argv0, platform)) return status;
#else
    Session session(opts);
    if (std::string error; !session.prepare(argv0, error)) {
        std::fprintf(stderr, "tinytill: %s\n", error.c_str());
        return 2;
    }
#endif
    if (!start_or_say(session)) return 2;
    return play_headless(session, step_of(opts));
}

}  // namespace app

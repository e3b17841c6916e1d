// Tiny Till: the command line, the choice of backend and the frame loop.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Session.h"
#include "engine/CommandLine.h"

#if TT_HAVE_SDL
#include <SDL.h>

#include "app/WindowLoop.h"
#include "platform/sdl/Platform.h"

namespace {

// Without a display SDL quietly falls back to a driver that draws nowhere; a window nobody can
// see must not pass for a game that runs. Asking for such a driver by name is still allowed.
bool has_screen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return true;
    return !driver || (SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0);
}

}  // namespace
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto opts = tt::parse_command_line(args, error);
    if (!opts) {
        std::fprintf(stderr, "tinytill: %s\n%s", error.c_str(), tt::usage_text());
        return 2;
    }
    if (opts->help) {
        std::fputs(tt::usage_text(), stdout);
        return 0;
    }
#if !TT_HAVE_SDL
    opts->headless = true;
#else
    // Declared before the session so it outlives the engine, whose services forward to it.
    std::unique_ptr<tt::sdl::Platform> platform;
#endif
    if (opts->save_dir.empty()) {
#if TT_HAVE_SDL
        opts->save_dir = tt::sdl::Platform::pref_path();
#endif
        if (opts->save_dir.empty()) {
            const char* home = std::getenv("HOME");
            opts->save_dir = std::string(home ? home : ".") + "/.local/share/tinytill";
        }
        opts->save_dir_is_default = true;
    }
    app::Session session(*opts);  // takes its own copy of the options, save folder included
    if (!session.prepare(argv[0], error)) {
        std::fprintf(stderr, "tinytill: %s\n", error.c_str());
        return 2;
    }

#if TT_HAVE_SDL
    const bool wants_pixels = !opts->headless || session.wants_screenshots();
    if (wants_pixels) {
        platform = std::make_unique<tt::sdl::Platform>();
        tt::sdl::PlatformOptions po;
        po.data_dir = session.engine().data_dir;
        po.offscreen = opts->headless;
        // Headless, the screenshots are of the stage's size unless a window size is asked for.
        const bool stage_sized = opts->headless && !opts->window_given;
        po.width = stage_sized ? static_cast<int>(tt::kStageWidth) : opts->window_w;
        po.height = stage_sized ? static_cast<int>(tt::kStageHeight) : opts->window_h;
        po.log = &session.engine().log();
        if (!platform->open(po, session.engine().sprites(), error)) {
            std::fprintf(stderr, "tinytill: no screen: %s\n", error.c_str());
            if (!opts->headless) return 1;
            platform.reset();
        } else if (!opts->headless && !has_screen()) {
            std::fprintf(stderr,
                         "tinytill: no screen: no display was found (DISPLAY and WAYLAND_DISPLAY are not set); "
                         "--headless runs without one\n");
            return 1;
        } else if (!opts->headless) {
            platform->open_audio(session.engine().clips());
            auto& s = session.engine().services();
            s.audio = platform->audio_handle();
            s.browser = platform->browser_handle();
            s.metrics = platform->metrics_handle();
        } else {
            session.engine().services().metrics = platform->metrics_handle();
        }
    }
    if (platform) {
        session.screenshot = [&](const std::string& file) {
            tt::DrawList list;
            session.engine().build_draw_list(list);
            platform->present(list);
            return platform->save_png(file);
        };
    }
#endif
    if (!session.start(error)) {
        std::fprintf(stderr, "tinytill: %s\n", error.c_str());
        return 2;
    }

    const float step = opts->fixed_step.value_or(1.f / 60.f);
#if TT_HAVE_SDL
    if (!opts->headless && platform) {
        app::WindowLoop(session, *platform, step).run();
        return session.finish();
    }
#endif
    while (!session.finished()) session.frame(step);
    return session.finish();
}

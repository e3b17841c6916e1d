#include "app/PlatformStart.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/FirstScreen.h"

namespace app {

namespace {

// Without a display SDL quietly falls back to a driver that draws nowhere; a window nobody can
// see must not pass for a game that runs. Asking for such a driver by name is still allowed.
bool has_screen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return true;
    return !driver || (SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0);
}

tt::sdl::PlatformOptions platform_options(Session& session, const tt::Options& opts,
                                          const char* argv0) {
    tt::sdl::PlatformOptions po;
    po.offscreen = opts.headless;
    // Headless, the screenshots are of the stage's size unless a window size is asked for.
    const bool stage_sized = opts.headless && !opts.window_given;
    po.width = stage_sized ? static_cast<int>(tt::kStageWidth) : opts.window_w;
    po.height = stage_sized ? static_cast<int>(tt::kStageHeight) : opts.window_h;
    po.log = &session.engine().log();
    po.software = opts.renderer == tt::Options::Renderer::Software;
    po.gpu = opts.renderer == tt::Options::Renderer::Gpu;
    po.data_dir = session.data_dir(argv0);
    return po;
}

// Opens the platform while the session prepares; false with the platform not opened.
bool open_while_preparing(Session& session, const tt::Options& opts, const char* argv0,
                          tt::sdl::Platform& platform, bool& prepared, std::string& error) {
    std::string prepare_error;
    // Words the fonts cannot draw would show as boxes: bad data, refused with the rest.
    session.engine().data_checks.push_back([&platform](tt::Engine& e, std::string& why) {
        return platform.check_letters(e.strings(), e.data_dir, why);
    });
    // The art workers start as soon as both have, the first screen's sprites first.
    const auto load = [&] {
        prepared = session.prepare(argv0, prepare_error);
        if (!prepared) return;
        tt::Engine& e = session.engine();
        std::vector<int32_t> first;
        if (const auto scene = static_cast<size_t>(session.first_scene());
            scene < e.build_list.size())
            first = sprites_named_in(e.data_dir, e.build_list[scene], e.sprites());
        platform.start_art(e.data_dir, e.sprites(), std::move(first));
    };
    const auto po = platform_options(session, opts, argv0);
#ifdef __EMSCRIPTEN__
    const bool opened = platform.open_window(po, error);
    load();
#else
    std::thread loading(load);
    const bool opened = platform.open_window(po, error);
    loading.join();
#endif
    platform.finish_open();
    if (!prepared) error = prepare_error;
    return opened;
}

}  // namespace

int prepare_with_platform(Session& session, const tt::Options& opts, const char* argv0,
                          std::unique_ptr<tt::sdl::Platform>& platform) {
    std::string error;
    if (opts.headless && !session.wants_screenshots()) {
        if (session.prepare(argv0, error)) return 0;
        std::fprintf(stderr, "tinytill: %s\n", error.c_str());
        return 2;
    }
    platform = std::make_unique<tt::sdl::Platform>();
    bool prepared = false;
    const bool opened = open_while_preparing(session, opts, argv0, *platform, prepared, error);
    if (!prepared) {
        std::fprintf(stderr, "tinytill: %s\n", error.c_str());
        return 2;
    }
    if (!opened) {
        std::fprintf(stderr, "tinytill: no screen: %s\n", error.c_str());
        if (!opts.headless) return 1;
        platform.reset();
        return 0;
    }
    auto& s = session.engine().services();
    if (!opts.headless && !has_screen()) {
        std::fprintf(stderr,
                     "tinytill: no screen: no display was found (DISPLAY and WAYLAND_DISPLAY "
                     "are not set); "
                     "--headless runs without one\n");
        return 1;
    }
    if (!opts.headless) {
        platform->open_audio(session.engine().clips());
        s.audio = platform->audio_handle();
        s.browser = platform->browser_handle();
    }
    s.metrics = platform->metrics_handle();
    // Pointers, not references to locals: in a browser this outlives main.
    session.screenshot = [s = &session, p = platform.get()](const std::string& file) {
        tt::DrawList list;
        s->engine().build_draw_list(list);
        p->present(list);
        return p->save_png(file);
    };
    return 0;
}

}  // namespace app

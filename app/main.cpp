// Tiny Till: the command line, the choice of backend and the frame loop.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Session.h"
#include "engine/CommandLine.h"
#include "game/screens/LevelStart.h"

#if TT_HAVE_SDL
#include <SDL.h>

#include "app/FirstScreen.h"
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
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/FileStore.h"
#include "game/framework/Profiles.h"
#include "platform/sdl/Web.h"

namespace {

tt::Engine* web_engine = nullptr;  // the page's one game, for the page's calls

// One pass per animation frame of the page, which paces the loop itself.
void web_frame(void* loop_ptr) {
    auto* loop = static_cast<app::WindowLoop*>(loop_ptr);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    tt::sdl::web::finished(loop->session().finish());
}

}  // namespace

// Called by the page once the voice's package is in the file system.
extern "C" EMSCRIPTEN_KEEPALIVE void tt_voice_arrived() {
    if (web_engine) web_engine->voice_arriving = false;
}
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto opts = game::parse_game_command_line(args, error);
    if (!opts) {
        std::fprintf(stderr, "tinytill: %s\n%s", error.c_str(), tt::usage_text());
        return 2;
    }
    if (opts->help) {
        std::fputs(tt::usage_text(), stdout);
        return 0;
    }
    if (opts->version) {
        std::printf("tinytill %s\n", TT_VERSION);
        return 0;
    }
    // Writing the report needs no screen.
    if (!opts->export_report.empty()) opts->headless = true;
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
            // The folder SDL's pref path gives on Linux, so progress is found either way.
            opts->save_dir = std::string(home ? home : ".") + "/.local/share/TinyTill/TinyTill";
        }
        opts->save_dir_is_default = true;
    }
#ifdef __EMSCRIPTEN__
    // The page's folder in IndexedDB is shared by every tab of the game: one of them owns it.
    if (opts->save_dir.rfind("/libsdl/", 0) == 0)
        tt::FileStore::set_platform_claim([] { return tt::sdl::web::owns_saves(); });
#endif
    // Takes its own copy of the options, save folder included. On the heap so that a browser's
    // frame loop can keep it after main has returned.
    auto session_owner = std::make_unique<app::Session>(*opts);
    app::Session& session = *session_owner;

#if TT_HAVE_SDL
    const bool wants_pixels = !opts->headless || session.wants_screenshots();
    if (wants_pixels) {
        platform = std::make_unique<tt::sdl::Platform>();
        tt::sdl::PlatformOptions po;
        po.offscreen = opts->headless;
        // Headless, the screenshots are of the stage's size unless a window size is asked for.
        const bool stage_sized = opts->headless && !opts->window_given;
        po.width = stage_sized ? static_cast<int>(tt::kStageWidth) : opts->window_w;
        po.height = stage_sized ? static_cast<int>(tt::kStageHeight) : opts->window_h;
        po.log = &session.engine().log();
        po.software = opts->renderer == tt::Options::Renderer::Software;
        po.gpu = opts->renderer == tt::Options::Renderer::Gpu;
        po.data_dir = session.data_dir(argv[0]);
        // The data loads while SDL opens the window, the two longest parts of start-up; the art
        // workers start as soon as both have, the first screen's sprites first.
        bool prepared = false;
        std::string prepare_error;
        // Words the fonts cannot draw would show as boxes: bad data, refused with the rest.
        session.engine().data_checks.push_back([&platform](tt::Engine& e, std::string& why) {
            return platform->check_letters(e.strings(), e.data_dir, why);
        });
        const auto load = [&] {
            prepared = session.prepare(argv[0], prepare_error);
            if (!prepared) return;
            tt::Engine& e = session.engine();
            std::vector<int32_t> first;
            if (const auto scene = static_cast<size_t>(session.first_scene());
                scene < e.build_list.size())
                first = app::sprites_named_in(e.data_dir, e.build_list[scene], e.sprites());
            platform->start_art(e.data_dir, e.sprites(), std::move(first));
        };
#ifdef __EMSCRIPTEN__
        const bool opened = platform->open_window(po, error);
        load();
#else
        std::thread loading(load);
        const bool opened = platform->open_window(po, error);
        loading.join();
#endif
        platform->finish_open();
        if (!prepared) {
            std::fprintf(stderr, "tinytill: %s\n", prepare_error.c_str());
            return 2;
        }
        if (!opened) {
            std::fprintf(stderr, "tinytill: no screen: %s\n", error.c_str());
            if (!opts->headless) return 1;
            platform.reset();
        } else if (!opts->headless && !has_screen()) {
            std::fprintf(stderr,
                         "tinytill: no screen: no display was found (DISPLAY and WAYLAND_DISPLAY "
                         "are not set); "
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
    } else if (!session.prepare(argv[0], error)) {
        std::fprintf(stderr, "tinytill: %s\n", error.c_str());
        return 2;
    }
    if (platform) {
        // Pointers, not references to locals: in a browser this outlives main.
        session.screenshot = [s = &session, p = platform.get()](const std::string& file) {
            tt::DrawList list;
            s->engine().build_draw_list(list);
            p->present(list);
            return p->save_png(file);
        };
    }
#else
    if (!session.prepare(argv[0], error)) {
        std::fprintf(stderr, "tinytill: %s\n", error.c_str());
        return 2;
    }
#endif
    if (!session.start(error)) {
        std::fprintf(stderr, "tinytill: %s\n", error.c_str());
        return 2;
    }

#ifdef __EMSCRIPTEN__
    // The page brings the voice after the first frame: until it is there, it is awaited.
    web_engine = &session.engine();
    web_engine->voice_arriving = !std::filesystem::exists(session.engine().data_dir + "/voice/en");
    // The browser keeps the save folder in memory: every flush and a hidden page copy it out.
    if (auto* profiles = game::profiles_of(session.engine()))
        profiles->set_after_write([] { tt::sdl::web::sync_saves(); });
    tt::sdl::web::on_page_hidden([s = &session] { s->engine().store().flush(); });
#endif

    const float step = opts->fixed_step.value_or(1.f / 60.f);
#if TT_HAVE_SDL
    if (!opts->headless && platform) {
#ifdef __EMSCRIPTEN__
        // The page's animation frames drive the loop from here: main returns to the browser,
        // and the session, the platform and the loop live on with the page.
        auto* loop = new app::WindowLoop(*session_owner.release(), *platform.release(), step, true);
        emscripten_set_main_loop_arg(&web_frame, loop, 0, 0);
        return 0;
#else
        app::WindowLoop(session, *platform, step).run();
        return session.finish();
#endif
    }
#endif
    while (!session.finished()) session.frame(step);
    const int status = session.finish();
#ifdef __EMSCRIPTEN__
    tt::sdl::web::finished(status);
#endif
    return status;
}

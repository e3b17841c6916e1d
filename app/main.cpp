// Tiny Till: the command line, and the choice of the run it asks for.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Runs.h"
#include "engine/CommandLine.h"
#include "game/screens/LevelStart.h"

#if TT_HAVE_SDL
#include "platform/sdl/Platform.h"  // also makes main() SDL_main where SDL needs it
#endif

namespace {

std::string default_save_dir() {
#if TT_HAVE_SDL
    if (std::string dir = tt::sdl::Platform::pref_path(); !dir.empty()) return dir;
#endif
    const char* home = std::getenv("HOME");
    // The folder SDL's pref path gives on Linux, so progress is found either way.
    return std::string(home ? home : ".") + "/.local/share/TinyTill/TinyTill";
}

}  // namespace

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
    // Writing the report needs no screen, and a build without SDL has none.
    if (!opts->export_report.empty() || !TT_HAVE_SDL) opts->headless = true;
    if (opts->save_dir.empty()) {
        opts->save_dir = default_save_dir();
        opts->save_dir_is_default = true;
    }
#ifdef __EMSCRIPTEN__
    return app::start_in_browser(*opts, argv[0]);
#else
#if TT_HAVE_SDL
    if (!opts->headless) return app::run_in_window(*opts, argv[0]);
#endif
    return app::run_headless(*opts, argv[0]);
#endif
}

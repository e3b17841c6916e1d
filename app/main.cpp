// Tiny Till: the command line, the choice of backend and the frame loop.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/CommandLine.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "game/Game.h"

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
    tt::Engine engine;
    game::register_all(engine.registry());
    tt::SceneLoader loader(engine);
    const std::string data = opts->data_dir.empty() ? std::string("data") : opts->data_dir;
    if (!loader.load_data(data, error) || !engine.load_scene_now(0, error)) {
        std::fprintf(stderr, "tinytill: bad data:\n%s\n", error.c_str());
        return 2;
    }
    const float dt = opts->fixed_step.value_or(1.f / 60.f);
    while (!engine.quit_requested()) {
        if (opts->max_seconds && engine.time().unscaled_time >= *opts->max_seconds) break;
        engine.step(dt);
    }
    return 0;
}

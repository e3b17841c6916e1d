#pragma once
// One run of the game: the engine, its data and services, the command line's captures and the
// bots. main() drives it frame by frame with or without a screen.
#include <functional>
#include <memory>
#include <string>

#include "engine/CommandLine.h"
#include "engine/Engine.h"

namespace app {

class Bot;
}  // namespace app

namespace game {
class LevelStart;
}

namespace app {

class Session {
  public:
    explicit Session(tt::Options options);
    ~Session();

    // Data, services and the save folder; false with a message on bad data or options. May run
    // on another thread than the rest, once and before everything else.
    bool prepare(const char* argv0, std::string& error);
    // Loads the first scene (or the level of --level).
    bool start(std::string& error);
    // The build index start() loads: the main scene for --level.
    int32_t first_scene() const { return opts_.level_shop.empty() ? 0 : 1; }
    void frame(float dt);
    bool finished() const;
    // Flushes the store and gives the exit status.
    int finish();

    tt::Engine& engine() { return *engine_; }
    bool wants_screenshots() const;
    // The data folder prepare loads: --data, or the one installed with the game.
    std::string data_dir(const char* argv0) const;
    std::function<bool(const std::string&)> screenshot;
    int exit_status = 0;

  private:
    void captures();
    bool export_report(std::string& error);
    tt::Options opts_;
    bool exported_ = false;  // --export-report: written, nothing to play
    std::unique_ptr<tt::Engine> engine_;
    std::unique_ptr<Bot> bot_;
    std::vector<bool> captured_;
    std::unique_ptr<game::LevelStart> level_start_;  // --level, until its button is pressed
    bool capture_failed_ = false;
    bool notice_shown_ = false;
    bool saved_again_shown_ = false;
};

}  // namespace app

#pragma once
// The whole game in this process, headless, for the bots' tests and benchmarks: the game's data,
// a progress store in memory (or a save folder), the first scene, and frames run with a bot.
#include <cstdint>
#include <string>

#include "app/Bot.h"
#include "engine/Engine.h"

namespace app::bots {

class Harness {
  public:
    // An empty `save_dir` keeps progress in memory.
    Harness(const std::string& data_dir, uint64_t seed, const std::string& save_dir = {});

    // Loads the data and a scene (the first, the splash, by default); false with `error`.
    bool start(std::string& error, int32_t scene = 0);
    // Runs frames of `dt` with `bot` until it is done or `max_seconds` of game time have passed;
    // the number of frames run.
    uint64_t run(Bot& bot, double max_seconds, float dt = 1.f / 60);

    tt::Engine& engine() { return e_; }

  private:
    tt::Engine e_;
    std::string data_dir_;
};

// Bytes of heap in use now (the sanitizer's count under AddressSanitizer).
size_t heap_in_use();

}  // namespace app::bots

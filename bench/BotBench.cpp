// The child's whole game, headless and in this process: from the consent panel on an empty save
// to the last level of the last shop, every frame of it. The ratio printed against BM_Baseline
// is the playthrough's cost in units of the baseline loop.
#include <benchmark/benchmark.h>

#include <chrono>

// The bench target links the game library only; the bots are compiled in here.
#include "app/bots/ChildBot.cpp"
#include "app/bots/Finger.cpp"
#include "app/bots/Harness.cpp"
#include "app/bots/View.cpp"
#include "tests/game/LevelData.h"

namespace {

void BM_ChildWholeGame(benchmark::State& state) {
    uint64_t frames = 0;
    double game_seconds = 0, wall = 0;
    int levels = 0;
    for (auto _ : state) {
        app::bots::Harness h(TT_DATA_DIR, 11);
        std::string error;
        if (!h.start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        app::bots::ChildOptions o;
        o.speak = false;
        app::bots::ChildBot child(o);
        const auto t0 = std::chrono::steady_clock::now();
        frames += h.run(child, 20000);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (child.status() != 0 || child.levels_passed() != game::test_data::levels_in_game()) {
            state.SkipWithError("the child did not pass every level");
            return;
        }
        game_seconds += h.engine().time().unscaled_time;
        levels += child.levels_passed();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["levels"] = levels / n;
    state.counters["frames"] = static_cast<double>(frames) / n;
    state.counters["game_s"] = game_seconds / n;
    state.counters["us_per_frame"] = 1e6 * wall / static_cast<double>(frames);
    state.counters["game_s_per_s"] = game_seconds / wall;
}
// One playthrough is some seconds of work; a second one would only repeat it.
BENCHMARK(BM_ChildWholeGame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// A whole ten-customer level, played headless by the scripted child of the checkout tests, to
// price a frame of game logic. The same process also times a shop standing idle at its briefing,
// so the ratio between the two stays meaningful on a busy machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

#include "tests/game/checkout/ShopDriver.h"

namespace {

using checkout_test::ShopDriver;
using Clock = std::chrono::steady_clock;

game::GameState shop_of(int64_t i) {
    return i == 0   ? game::GameState::BeverageScene
           : i == 1 ? game::GameState::BakeryScene
                    : game::GameState::FastFoodScene;
}

void BM_TenCustomerLevel(benchmark::State& state) {
    double level_s = 0, idle_s = 0;
    uint64_t level_frames = 0, idle_frames = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        std::optional<ShopDriver> d(std::in_place, seed++);
        if (!d->ok) {
            state.SkipWithError(d->error.c_str());
            return;
        }
        d->start_level(shop_of(state.range(0)), 10);
        // The shop at its briefing, nothing to do: the floor a frame costs.
        auto t0 = Clock::now();
        d->run(5);
        idle_s += std::chrono::duration<double>(Clock::now() - t0).count();
        idle_frames += 300;
        const uint64_t f0 = d->e.time().frame;
        t0 = Clock::now();
        const bool ended = d->play_level(4000);
        const double spent = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!ended || !d->shown("CompleteDialog")) {
            state.SkipWithError("the scripted child did not pass the level");
            return;
        }
        level_s += spent;
        level_frames += d->e.time().frame - f0;
        state.SetIterationTime(spent);
        d.reset();
    }
    state.counters["frames_per_level"] =
        static_cast<double>(level_frames) / static_cast<double>(state.iterations());
    state.counters["frames_per_second"] = static_cast<double>(level_frames) / level_s;
    state.counters["us_per_frame"] = 1e6 * level_s / static_cast<double>(level_frames);
    state.counters["idle_us_per_frame"] = 1e6 * idle_s / static_cast<double>(idle_frames);
    state.counters["cost_vs_idle"] =
        (level_s / static_cast<double>(level_frames)) / (idle_s / static_cast<double>(idle_frames));
}
BENCHMARK(BM_TenCustomerLevel)
    ->ArgName("shop")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

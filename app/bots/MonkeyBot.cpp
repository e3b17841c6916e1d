#include "app/bots/MonkeyBot.h"

#include <algorithm>
#include <cstdio>

namespace app::bots {

using Type = tt::PointerEvent::Type;

namespace {
// Its press quits the game, which would end the run long before its events are spent.
bool quits(const tt::Object* handler) { return handler && handler->name() == "Leave"; }
}  // namespace

MonkeyBot::MonkeyBot(uint64_t seed, float events_per_second, std::optional<float> stop_at)
    : rng_(seed), rate_(std::max(events_per_second, 0.01f)), stop_at_(stop_at) {}

void MonkeyBot::before_frame(tt::Engine& e) {
    if (done_) return;
    // The frame about to run lasts a fixed step; its share of the rate is known beforehand only
    // as the last frame's, which is the same step.
    budget_ = std::min(budget_ + rate_ * std::max(e.time().unscaled_delta, 1.f / 240), double(rate_) + 16);
    while (budget_ >= 1 && std::none_of(plan_.begin(), plan_.end(), [](const Step& s) { return s.frame > 0; })) {
        const size_t before = plan_.size();
        invent(e);
        budget_ -= static_cast<double>(plan_.size() - before);
    }
    for (auto it = plan_.begin(); it != plan_.end();) {
        if (it->frame > 0) {
            --it->frame;
            ++it;
            continue;
        }
        if (it->back)
            e.input().push_back_key();
        else
            e.input().push_pointer({it->type, 0, it->at});
        ++events_;
        it = plan_.erase(it);
    }
}

void MonkeyBot::after_frame(tt::Engine& e) {
    if (done_) return;
    const std::string broken = watch_.check(e);
    if (!broken.empty()) {
        e.log().error("invariant broken: " + broken);
        std::fprintf(stderr, "tinytill: invariant broken after %llu events: %s\n",
                     static_cast<unsigned long long>(events_), broken.c_str());
        status_ = 3;
        done_ = true;
        return;
    }
    if (stop_at_ && e.time().unscaled_time + 1e-6 >= *stop_at_) {
        std::printf("tinytill: monkey sent %llu events in %.1f s of game time, no invariant broken\n",
                    static_cast<unsigned long long>(events_), e.time().unscaled_time);
        std::fflush(stdout);
        done_ = true;
    }
}

tt::Vec2 MonkeyBot::somewhere(tt::Engine& e, const std::vector<tt::Engine::Touchable>& all, float aimed) {
    for (int tries = 0; tries < 8; ++tries) {
        tt::Vec2 p;
        if (!all.empty() && rng_.unit() < aimed) {
            const auto& t = all[static_cast<size_t>(rng_.range(0, static_cast<int32_t>(all.size())))];
            p = {t.x + t.w * (0.1f + 0.8f * rng_.unit()), t.y + t.h * (0.1f + 0.8f * rng_.unit())};
        } else {
            p = {rng_.unit() * tt::kStageWidth, rng_.unit() * tt::kStageHeight};
        }
        if (!quits(e.pointer_target(p))) return p;
    }
    return {1, 1};
}

void MonkeyBot::invent(tt::Engine& e) {
    std::vector<tt::Engine::Touchable> all = e.touchables();
    std::erase_if(all, [](const auto& t) { return t.handler == nullptr || quits(t.handler); });
    const float roll = rng_.unit();
    if (roll < 0.04f) {
        plan_.push_back({0, Type::Down, {}, true});
        return;
    }
    const tt::Vec2 from = somewhere(e, all, 0.85f);
    plan_.push_back({0, Type::Down, from});
    if (roll < 0.45f) {
        // A drag towards another control or anywhere, a move a frame.
        const tt::Vec2 to = somewhere(e, all, 0.6f);
        const int moves = rng_.range(2, 7);
        for (int i = 1; i <= moves; ++i) plan_.push_back({i, Type::Move, from + (to - from) * (float(i) / float(moves))});
        // Now and then the finger lifts somewhere else than where it went.
        plan_.push_back({moves + rng_.range(0, 2), Type::Up, rng_.unit() < 0.9f ? to : somewhere(e, all, 0.3f)});
    } else {
        // A tap: lifted in the same frame, or held a little.
        plan_.push_back({rng_.unit() < 0.5f ? 0 : rng_.range(1, 4), Type::Up, from});
    }
}

}  // namespace app::bots

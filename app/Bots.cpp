#include <cstdio>
#include <deque>

#include "app/Bot.h"
#include "game/Invariants.h"

namespace app {

namespace {

// Seeded random presses, drags, releases and back keys, mostly aimed at what can be touched.
class MonkeyBot : public Bot {
public:
    explicit MonkeyBot(const tt::Options& o) : rng_(o.seed_given ? o.seed : 1), rate_(o.events_per_second) {}

    void before_frame(tt::Engine& e) override {
        const double now = e.time().unscaled_time;
        if (plan_.empty() && now >= next_) {
            next_ = now + 1.0 / rate_;
            ++events_;
            invent(e);
        }
        while (!plan_.empty() && plan_.front().at <= now) {
            const Step s = plan_.front();
            plan_.pop_front();
            if (s.back)
                e.input().push_back_key();
            else
                e.input().push_pointer({s.type, 0, s.where});
        }
    }

    void after_frame(tt::Engine& e) override {
        const std::string broken = game::broken_invariant(e);
        if (!broken.empty()) {
            e.log().error("invariant broken: " + broken);
            std::fprintf(stderr, "tinytill: invariant broken after %llu events: %s\n",
                         static_cast<unsigned long long>(events_), broken.c_str());
            status_ = 3;
            done_ = true;
        }
    }
    bool done() const override { return done_; }
    int status() const override { return status_; }

private:
    struct Step {
        double at;
        tt::PointerEvent::Type type;
        tt::Vec2 where;
        bool back = false;
    };
    tt::Vec2 anywhere() { return {rng_.unit() * tt::kStageWidth, rng_.unit() * tt::kStageHeight}; }
    tt::Vec2 inside(const tt::Engine::Touchable& t) {
        return {t.x + t.w * (0.2f + 0.6f * rng_.unit()), t.y + t.h * (0.2f + 0.6f * rng_.unit())};
    }
    void invent(tt::Engine& e) {
        using T = tt::PointerEvent::Type;
        const double now = e.time().unscaled_time;
        std::vector<tt::Engine::Touchable> all = e.touchables();
        std::erase_if(all, [](const auto& t) { return t.handler == nullptr; });
        const float roll = rng_.unit();
        if (roll < 0.05f) {
            plan_.push_back({now, T::Down, {}, true});
            return;
        }
        const bool aimed = !all.empty() && roll < 0.85f;
        const tt::Vec2 from = aimed ? inside(all[static_cast<size_t>(rng_.range(0, int(all.size())))]) : anywhere();
        plan_.push_back({now, T::Down, from});
        if (rng_.unit() < 0.4f) {
            // A drag: towards another control or anywhere, in a few moves.
            const tt::Vec2 to = !all.empty() && rng_.unit() < 0.6f
                                    ? inside(all[static_cast<size_t>(rng_.range(0, int(all.size())))])
                                    : anywhere();
            const int moves = rng_.range(2, 8);
            for (int i = 1; i <= moves; ++i) {
                const float f = float(i) / float(moves);
                plan_.push_back({now + 0.03 * i, T::Move, from + (to - from) * f});
            }
            plan_.push_back({now + 0.03 * (moves + 1), T::Up, to});
        } else {
            plan_.push_back({now + 0.02 + 0.2 * rng_.unit(), T::Up, from});
        }
    }

    tt::Random rng_;
    float rate_;
    double next_ = 0;
    std::deque<Step> plan_;
    uint64_t events_ = 0;
    bool done_ = false;
    int status_ = 0;
};

}  // namespace

std::unique_ptr<Bot> make_bot(const tt::Options& o) {
    if (o.autoplay == "monkey") return std::make_unique<MonkeyBot>(o);
    return nullptr;
}

}  // namespace app

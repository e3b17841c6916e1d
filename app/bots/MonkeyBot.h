#pragma once
// Seeded random presses, drags, releases and back keys, mostly aimed at what can be touched, on
// every screen and dialog. Between bursts of that it lets a child play for a while (a ChildBot
// with no patience limit), so the bursts also fall into the middle of levels: onto the
// calculator, the conveyor, the notes and coins, the hand-over. After every frame it checks the
// game's invariants and stops with status 3 on the first that breaks.
//
// Its rate counts input events (each press, move, release and back key) per second of game time
// in the random bursts; the child plays at its own pace.
#include <memory>
#include <optional>

#include "app/Bot.h"
#include "app/bots/ChildBot.h"
#include "app/bots/View.h"
#include "game/Invariants.h"

namespace app::bots {

struct MonkeyOptions {
    uint64_t seed = 1;
    float events_per_second = 8;
    std::optional<float> stop_at;  // game seconds
    uint64_t stop_after = 0;       // events (0: no limit)
};

class MonkeyBot : public Bot {
  public:
    explicit MonkeyBot(MonkeyOptions o);

    void before_frame(tt::Engine& e) override;
    void after_frame(tt::Engine& e) override;
    bool done() const override { return done_; }
    int status() const override { return status_; }
    uint64_t events() const { return events_ + (child_ ? child_->events() : 0); }

  private:
    struct Step {
        int frame;  // frames from now
        tt::PointerEvent::Type type;
        tt::Vec2 at;
        bool back = false;
    };
    void next_phase(double now);
    void invent(tt::Engine& e);
    tt::Vec2 somewhere(tt::Engine& e, const std::vector<tt::Engine::Touchable>& all, float aimed);
    // What a player would do, now and then inside a burst: press where a hand points, carry a
    // copy (an item, a note, a coin) onto an area that takes things.
    bool play_along(tt::Engine& e);
    void drag(tt::Vec2 from, tt::Vec2 to, int moves);
    void stop(tt::Engine& e);

    MonkeyOptions o_;
    tt::Random rng_;
    float child_share_;  // how often the next phase is the child's
    View view_;
    double budget_ = 0;
    std::vector<Step> plan_;
    std::unique_ptr<ChildBot> child_;
    double phase_end_ = 0;
    game::InvariantWatch watch_;
    uint64_t events_ = 0;
    bool done_ = false;
    int status_ = 0;
};

}  // namespace app::bots

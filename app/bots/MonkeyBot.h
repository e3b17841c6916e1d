#pragma once
// Seeded random presses, drags, releases and back keys, mostly aimed at what can be touched, on
// every screen and dialog. After every frame it checks the game's invariants and stops with
// status 3 on the first that breaks. Its rate counts input events (each press, move, release and
// back key) per second of game time.
#include <optional>

#include "app/Bot.h"
#include "game/Invariants.h"

namespace app::bots {

class MonkeyBot : public Bot {
public:
    MonkeyBot(uint64_t seed, float events_per_second, std::optional<float> stop_at = {});

    void before_frame(tt::Engine& e) override;
    void after_frame(tt::Engine& e) override;
    bool done() const override { return done_; }
    int status() const override { return status_; }
    uint64_t events() const { return events_; }

private:
    struct Step {
        int frame;  // frames from now
        tt::PointerEvent::Type type;
        tt::Vec2 at;
        bool back = false;
    };
    void invent(tt::Engine& e);
    tt::Vec2 somewhere(tt::Engine& e, const std::vector<tt::Engine::Touchable>& all, float aimed);

    tt::Random rng_;
    float rate_;
    std::optional<float> stop_at_;
    double budget_ = 0;
    std::vector<Step> plan_;
    game::InvariantWatch watch_;
    uint64_t events_ = 0;
    bool done_ = false;
    int status_ = 0;
};

}  // namespace app::bots

#include "game/presentation/HandPulse.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Tween.h"

namespace game {

void HandPulse::describe(tt::Describer& d) {
    d("waitSeconds", waitSeconds)("amplitude", amplitude)("beatSeconds", beatSeconds);
    d.state("waited", waited_);
}

void HandPulse::operations(tt::Ops& ops) {
    ops.add("Nudge", [this] { Nudge(); });
}

void HandPulse::Nudge() {
    if (waited_ < waitSeconds) waited_ = waitSeconds;
}

void HandPulse::on_enable() {
    waited_ = 0;
    // Taken now so that the first update does not see the path as changed.
    if (auto* path = object().get_component<tt::TweenPosition>())
        from_ = path->from, to_ = path->to;
}

void HandPulse::on_disable() {
    rest();
}

void HandPulse::rest() {
    object().set_local_scale({1, 1, 1});
}

void HandPulse::update() {
    const float before = waited_;
    if (auto* path = object().get_component<tt::TweenPosition>();
        path && (path->from != from_ || path->to != to_)) {
        from_ = path->from, to_ = path->to;
        waited_ = 0;
    }
    // Scaled time: the pause holds the hand with the level.
    waited_ += engine().time().delta;
    if (waited_ < waitSeconds) {
        if (before >= waitSeconds) rest();
        return;
    }
    // The beat is decoration: it keeps the pace of the window's other loops, and holds with them.
    if (!engine().loops_tick()) return;
    const float beat = std::fmod(waited_ - waitSeconds, beatSeconds) / beatSeconds;
    const float s = 1 + amplitude * std::sin(beat * 3.14159265f);
    object().set_local_scale({s, s, 1});
}

}  // namespace game

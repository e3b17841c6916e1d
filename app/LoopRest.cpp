#include "app/LoopRest.h"

#include "engine/Tween.h"

namespace app {

namespace {

// Motions that count game time, which stand while it does (an item halfway along the belt when
// the level is paused).
bool holds_still(tt::Component& c) {
    if (auto* t = dynamic_cast<tt::Tween*>(&c)) return !t->ignoreTimeScale;
    return dynamic_cast<tt::Animation*>(&c) || dynamic_cast<tt::SpriteAnimation*>(&c);
}

// No motion plays but the loops that are held, and with `in_place` also those that tick at the
// engine's low rate.
bool only_loops_move(tt::Engine& engine, bool in_place) {
    bool moving = false;
    const bool time_stands = engine.time_scale() == 0;
    engine.each_object([&](tt::Object& o) {
        if (moving || !o.active_in_scene()) return;
        for (tt::Component* c : o.get_components<tt::Component>())
            if (c->enabled() && c->is_tweener() && !(time_stands && holds_still(*c)) &&
                !(engine.loops_held() && c->loops()) && !(in_place && c->loops_in_place()))
                moving = true;
    });
    return !moving;
}

}  // namespace

// Nothing on the screen runs but its loops: no game timer is counting, or game time stands.
bool LoopRest::screen_at_rest(tt::Engine& e) {
    return e.time_scale() == 0 ||
           (e.scheduler().calls_pending() == 0 && e.scheduler().sequences_running() == 0);
}

void LoopRest::before_frame(tt::Engine& engine, double now) {
    if (engine.input().pending() || engine.input().pointer_held()) {
        last_touch_ = now;
        if (resting_) wake(engine);
        return;
    }
    if (now - last_touch_ < kAfterSeconds || now < next_scan_) return;
    next_scan_ = now + 1;  // loops that came since (a screen shown by a timer) rest too
    if (screen_at_rest(engine)) {
        rest_more(engine);
    } else {
        // A running level: its loops are held, not switched off, so that the game's own
        // switching of them (an item's wiggle stopped as it lands) is left as the game made it.
        if (!rested_.empty()) wake(engine);
        resting_ = true;
        engine.hold_loops(true);
    }
}

bool LoopRest::quiet(tt::Engine& engine) const {
    return resting_ && only_loops_move(engine, false);
}

bool LoopRest::calm(tt::Engine& engine, double now) const {
    return now - last_touch_ >= kCalmAfterSeconds && engine.loop_rate() > 0 &&
           only_loops_move(engine, true);
}

void LoopRest::rest_more(tt::Engine& engine) {
    resting_ = true;
    engine.each_object([&](tt::Object& o) {
        if (!o.active_in_scene()) return;
        for (tt::Component* c : o.get_components<tt::Component>()) {
            if (!c->enabled() || !c->loops()) continue;
            // A looping tween rests at its start; an animation goes back to its rest pose.
            if (auto* t = dynamic_cast<tt::Tween*>(c)) t->ResetToBeginning();
            c->set_enabled(false);
            rested_.push_back({c, tt::lifetime_of(c)});
        }
    });
}

void LoopRest::wake(tt::Engine& engine) {
    engine.hold_loops(false);
    for (const Rested& r : rested_)
        if (!r.life.expired() && !r.component->enabled()) r.component->set_enabled(true);
    rested_.clear();
    resting_ = false;
    next_scan_ = 0;
}

}  // namespace app

#include "app/bots/MonkeyBot.h"

#include <algorithm>
#include <cstdio>

#include "engine/Physics.h"

namespace app::bots {

using Type = tt::PointerEvent::Type;

namespace {
// Its press quits the game, which would end the run long before its events are spent.
bool quits(const tt::Object* handler) {
    return handler && handler->name() == "Leave";
}
}  // namespace

MonkeyBot::MonkeyBot(MonkeyOptions o) : o_(o), rng_(o.seed) {
    o_.events_per_second = std::max(o_.events_per_second, 0.01f);
    // Each seed its own temper: some mostly let the child play and reach the ends of levels,
    // some mostly hammer at random.
    child_share_ = 0.2f + 0.5f * rng_.unit();
    next_phase(0);
}

void MonkeyBot::next_phase(double now) {
    if (child_) events_ += child_->events();
    child_.reset();
    if (rng_.unit() < child_share_) {
        ChildOptions c;
        c.speak = false;
        // Whatever the bursts left on screen is not the child's fault.
        c.patience = c.no_pass = 1e12;
        child_ = std::make_unique<ChildBot>(std::move(c));
        phase_end_ = now + 5 + 40 * rng_.unit();
    } else {
        phase_end_ = now + 2 + 20 * rng_.unit();
    }
}

void MonkeyBot::before_frame(tt::Engine& e) {
    if (done_) return;
    const double now = e.time().unscaled_time;
    if (now >= phase_end_ && plan_.empty()) next_phase(now);
    if (child_) {
        child_->before_frame(e);
        // A child who believes it has played everything, or sees nothing to do, makes way.
        if (child_->done()) phase_end_ = now;
        return;
    }
    const float rate = o_.events_per_second;
    budget_ =
        std::min(budget_ + rate * std::max(e.time().unscaled_delta, 1.f / 240), double(rate) + 16);
    // One gesture begins at most per frame and only once the last has ended: a press routed after
    // another gesture's click could land on what that click has just opened (the exit dialog's
    // "Leave"), which the aim below could not see.
    if (budget_ >= 1 && plan_.empty()) {
        invent(e);
        budget_ -= static_cast<double>(plan_.size());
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
    if (child_) child_->after_frame(e);
    const std::string broken = watch_.check(e);
    if (!broken.empty()) {
        e.log().error("invariant broken: " + broken);
        std::fprintf(stderr, "tinytill: invariant broken after %llu events: %s\n",
                     static_cast<unsigned long long>(events()), broken.c_str());
        status_ = 3;
        done_ = true;
        return;
    }
    if ((o_.stop_at && e.time().unscaled_time + 1e-6 >= *o_.stop_at) ||
        (o_.stop_after && events() >= o_.stop_after))
        stop(e);
}

void MonkeyBot::stop(tt::Engine& e) {
    std::printf("tinytill: monkey sent %llu events in %.1f s of game time, no invariant broken\n",
                static_cast<unsigned long long>(events()), e.time().unscaled_time);
    std::fflush(stdout);
    done_ = true;
}

tt::Vec2 MonkeyBot::somewhere(tt::Engine& e, const std::vector<tt::Engine::Touchable>& all,
                              float aimed) {
    for (int tries = 0; tries < 8; ++tries) {
        tt::Vec2 p;
        if (!all.empty() && rng_.unit() < aimed) {
            const auto& t =
                all[static_cast<size_t>(rng_.range(0, static_cast<int32_t>(all.size())))];
            p = {t.x + t.w * (0.1f + 0.8f * rng_.unit()), t.y + t.h * (0.1f + 0.8f * rng_.unit())};
        } else {
            p = {rng_.unit() * tt::kStageWidth, rng_.unit() * tt::kStageHeight};
        }
        if (!quits(e.pointer_target(p))) return p;
    }
    return {1, 1};
}

void MonkeyBot::drag(tt::Vec2 from, tt::Vec2 to, int moves) {
    plan_.push_back({0, Type::Down, from});
    for (int i = 1; i <= moves; ++i)
        plan_.push_back({i, Type::Move, from + (to - from) * (float(i) / float(moves))});
    plan_.push_back({moves + 1, Type::Up, to});
}

bool MonkeyBot::play_along(tt::Engine& e) {
    view_.look(e);
    std::vector<tt::Vec2> pointed, areas;
    std::vector<const Seen*> copies;
    for (const Seen& s : view_.items) {
        if (!s.on_stage()) continue;
        if (s.sprite == "shop_hand") pointed.push_back(fingertip(s));
        if (auto* box = s.object->get_component<tt::BoxCollider2D>(); box && box->enabled()) {
            if (box->isTrigger)
                areas.push_back(s.centre());
            else if (s.name().find("(Clone)") != std::string::npos)
                copies.push_back(&s);
        }
    }
    if (!pointed.empty() && rng_.unit() < 0.5f) {
        const tt::Vec2 p =
            pointed[static_cast<size_t>(rng_.range(0, static_cast<int32_t>(pointed.size())))];
        if (quits(e.pointer_target(p))) return false;
        plan_.push_back({0, Type::Down, p});
        plan_.push_back({1, Type::Up, p});
        return true;
    }
    if (copies.empty() || areas.empty()) return false;
    const Seen* c = copies[static_cast<size_t>(rng_.range(0, static_cast<int32_t>(copies.size())))];
    drag(c->centre(), areas[static_cast<size_t>(rng_.range(0, static_cast<int32_t>(areas.size())))],
         rng_.range(3, 9));
    return true;
}

void MonkeyBot::invent(tt::Engine& e) {
    if (rng_.unit() < 0.15f && play_along(e)) return;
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
        for (int i = 1; i <= moves; ++i)
            plan_.push_back({i, Type::Move, from + (to - from) * (float(i) / float(moves))});
        // Now and then the finger lifts somewhere else than where it went.
        plan_.push_back({moves + rng_.range(0, 2), Type::Up,
                         rng_.unit() < 0.9f ? to : somewhere(e, all, 0.3f)});
    } else {
        // A tap: lifted in the same frame, or held a little.
        plan_.push_back({rng_.unit() < 0.5f ? 0 : rng_.range(1, 4), Type::Up, from});
    }
}

}  // namespace app::bots

/*
 * Keeps two lists of timed work, and run handles them in turn: named calls by due time, then step
 * sequences that use up the frame's dt. Each entry pairs a raw owner pointer with a weak token,
 * and run tests the token before it follows the pointer, so entries of a destroyed owner are
 * dropped. Actions and operations may add entries while run is looping, so it moves work out of
 * the lists before executing it.
 */
#include "Scheduler.h"

#include <algorithm>

#include "Engine.h"
#include "Object.h"

namespace tt {

Sequence& Sequence::wait(float seconds) {
    steps_.push_back({seconds < 0 ? 0 : seconds, {}});
    return *this;
}

Sequence& Sequence::then(std::function<void()> action) {
    steps_.push_back({0, std::move(action)});
    return *this;
}

bool Sequence::advance(float& dt, const std::function<bool()>& owner_alive) {
    while (next_ < steps_.size()) {
        Step& s = steps_[next_];
        if (s.action) {
            ++next_;
            // The index has moved on and the action sits in a local, so the step cannot run twice.
            auto action = std::move(s.action);
            action();
            if (!owner_alive()) return true;
            continue;
        }
        const float need = s.wait - waited_;
        // A hair of tolerance: 0.1 s made of six float frames must count as 0.1 s.
        if (dt + 1e-5f >= need) {
            // Left-over time goes to the next step: with 0.1 s still needed and dt at 0.25, 0.15
            // remains. A wait met only through the tolerance leaves 0, never a negative.
            dt = dt > need ? dt - need : 0;
            waited_ = 0;
            ++next_;
            continue;
        }
        waited_ += dt;
        dt = 0;
        return false;
    }
    return true;
}

void Scheduler::invoke(Component& owner, const std::string& op, float delay, double now) {
    calls_.push_back({&owner, owner.token(), op, now + (delay < 0 ? 0 : delay), ++order_});
}

void Scheduler::cancel(const Component& owner, const std::string& op) {
    std::erase_if(calls_, [&](const Call& c) { return c.owner == &owner && c.op == op; });
}

bool Scheduler::pending(const Component& owner, const std::string& op) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.owner == &owner && c.op == op && !c.life.expired();
    });
}

void Scheduler::start(Component& owner, Sequence seq, uint64_t frame) {
    auto life = owner.token();
    auto alive = [&] {
        return !life.expired() && !owner.destroy_pending_ && owner.object().active_in_hierarchy();
    };
    if (!alive()) return;
    // Like a coroutine, the sequence runs at once up to its first wait.
    float none = 0;
    // With no time to spend, this stops at the first real wait; a sequence that finishes here is
    // never stored.
    if (seq.advance(none, alive)) return;
    sequences_.push_back({&owner, life, std::move(seq), frame});
}

void Scheduler::end_sequences(const Component& owner) {
    for (auto& r : sequences_)
        if (r.owner == &owner) r.life.reset();
}

void Scheduler::run(double now, float dt, uint64_t frame) {
    // Delayed calls, earliest first; ties keep the order they were made in.
    for (int guard = 0; guard < 100000; ++guard) {
        auto best = calls_.end();
        for (auto it = calls_.begin(); it != calls_.end(); ++it) {
            if (it->due > now + 1e-7) continue;
            if (best == calls_.end() || it->due < best->due ||
                (it->due == best->due && it->order < best->order))
                best = it;
        }
        if (best == calls_.end()) break;
        // Copied out and erased first, because the operation may add calls and invalidate the
        // iterator.
        Call call = std::move(*best);
        calls_.erase(best);
        if (call.life.expired() || call.owner->destroy_pending_) continue;
        running_ = true;
        // Lets clock() report the due time: a call due at 1.00 but run at 1.03 can schedule 0.5
        // later for 1.50.
        running_due_ = call.due;
        call.owner->call(call.op);
        running_ = false;
    }
    // Sequences. Started this frame: they already ran up to their first wait.
    for (size_t i = 0; i < sequences_.size();) {
        Running& r = sequences_[i];
        if (r.started_frame == frame && dt > 0) {
            ++i;
            continue;
        }
        Component* owner = r.owner;
        auto life = r.life;
        auto alive = [&] {
            return !life.expired() && !owner->destroy_pending_ &&
                   owner->object().active_in_hierarchy();
        };
        bool done = !alive();
        if (!done) {
            float left = dt;
            // Moving the sequence out keeps it safe while its actions start new sequences.
            Sequence seq = std::move(r.seq);
            done = seq.advance(left, alive);
            // Indexed afresh, since a start() inside an action may have reallocated the vector and
            // left r dangling.
            if (!done) sequences_[i].seq = std::move(seq);
        }
        if (done)
            sequences_.erase(sequences_.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

}  // namespace tt

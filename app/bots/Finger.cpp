/*
 * Gestures are laid out ahead in a queue of frames, each holding the events due in it, and
 * before_frame plays one entry per call into the engine's input. A new gesture starts after the
 * last queued frame, so gestures play in call order and never overlap.
 */
#include "app/bots/Finger.h"

#include <algorithm>
#include <cmath>

namespace app::bots {

using Type = tt::PointerEvent::Type;

// Frames the resize skips over stay empty and play as waiting.
void Finger::at_frame(size_t n, Event ev) {
    if (frames_.size() <= n) frames_.resize(n + 1);
    frames_[n].push_back(ev);
}

void Finger::tap(tt::Vec2 at, int hold) {
    const size_t start = frames_.size();
    at_frame(start, {false, Type::Down, at});
    // With a hold of 0 both events share one frame, the press first.
    at_frame(start + static_cast<size_t>(std::max(hold, 0)), {false, Type::Up, at});
    ++gestures_;
}

void Finger::drag(tt::Vec2 from, tt::Vec2 to, float px_per_frame) {
    const size_t start = frames_.size();
    at_frame(start, {false, Type::Down, from});
    // A moment on the spot first: a held object is picked up before it is carried.
    size_t f = start + 3;
    const tt::Vec2 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // At 24 px per frame, 240 px takes 10 steps; 30 px would take 2, so the minimum of 4 applies.
    const int steps =
        std::max(4, static_cast<int>(std::ceil(length / std::max(px_per_frame, 1.f))));
    for (int i = 1; i <= steps; ++i)
        at_frame(f++, {false, Type::Move, from + d * (float(i) / float(steps))});
    // And a moment on the target, so it is seen to arrive before the finger lifts.
    for (int i = 0; i < 4; ++i) at_frame(f++, {false, Type::Move, to});
    at_frame(f, {false, Type::Up, to});
    ++gestures_;
}

void Finger::back() {
    at_frame(frames_.size(), {true, Type::Down, {}});
    ++gestures_;
}

void Finger::pause(int frames) {
    if (frames > 0) frames_.resize(frames_.size() + static_cast<size_t>(frames));
}

void Finger::before_frame(tt::Engine& e) {
    if (frames_.empty()) return;
    for (const Event& ev : frames_.front()) {
        if (ev.back) {
            e.input().push_back_key();
        } else {
            e.input().push_pointer({ev.type, 0, ev.at});
            // Set before measuring, so the press itself counts as distance 0.
            if (ev.type == Type::Down) down_at_ = ev.at;
            const tt::Vec2 d = ev.at - down_at_;
            longest_ = std::max(longest_, std::sqrt(d.x * d.x + d.y * d.y));
        }
        ++events_;
    }
    // Empty frames are popped too, which is how a pause runs out.
    frames_.pop_front();
}

}  // namespace app::bots

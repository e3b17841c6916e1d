/*
 * Moves objects over time: each step turns elapsed seconds into a progress value and writes the
 * resulting pose or sprite onto the component's own object. For a Tween, tween_step advances
 * factor_, apply_curve eases it, and the subclass's sample() in the header sets position, scale or
 * rotation. SpriteAnimation counts whole frames out of accumulated time. Animation adds an offset
 * to a rest pose that it captures on its first step and puts back when it ends, restarts or is
 * disabled.
 */
#include "Tween.h"

#include <algorithm>
#include <cmath>

#include "Engine.h"
#include "UI.h"

namespace tt {

namespace {
// Names stand in the order of the enum's numeric values, so index 4, "Back", belongs to
// Curve::Back. A new value needs its name at the same position, here and in the two lists below.
constexpr const char* kCurves[] = {"Linear", "EaseInOut", "EaseOut", "EaseIn", "Back", "Bounce"};
constexpr const char* kStyles[] = {"Once", "Loop", "PingPong"};
constexpr const char* kKinds[] = {"Wiggle", "Pulse", "Burst", "Bob", "Spin"};
constexpr float kPi = 3.14159265358979f;
}  // namespace

// The input is clamped, so callers may pass any progress. The result can still leave 0..1: Back at
// t = 0.5 gives about 1.09 before settling on 1, and sample() has to cope with that overshoot.
float apply_curve(Curve c, float t) {
    t = clamp01(t);
    switch (c) {
        case Curve::Linear:
            return t;
        case Curve::EaseInOut:
            return t * t * (3 - 2 * t);
        case Curve::EaseOut:
            return 1 - (1 - t) * (1 - t);
        case Curve::EaseIn:
            return t * t;
        case Curve::Back: {
            const float s = 1.70158f, u = t - 1;
            return 1 + u * u * ((s + 1) * u + s);
        }
        // Four parabolas of equal steepness, each shifted to its own centre and raised so that
        // neighbours meet. At t = 0.5 the second applies: u becomes about -0.045 and the result
        // about 0.766. The last ends at 1.
        case Curve::Bounce: {
            float u = t;
            if (u < 1 / 2.75f) return 7.5625f * u * u;
            if (u < 2 / 2.75f) return u -= 1.5f / 2.75f, 7.5625f * u * u + 0.75f;
            if (u < 2.5f / 2.75f) return u -= 2.25f / 2.75f, 7.5625f * u * u + 0.9375f;
            return u -= 2.625f / 2.75f, 7.5625f * u * u + 0.984375f;
        }
    }
    // Reached for a value outside the enum, which then behaves as Linear.
    return t;
}

// Keeps factor_, so reversing halfway turns back from where the object is. A Once tween already at
// the end it is sent towards finishes on its first step after the delay; call ResetToBeginning
// first to replay it forward.
void Tween::play(bool fwd) {
    direction_ = fwd ? 1.f : -1.f;
    delay_left_ = delay;
    set_enabled(true);
}

void Tween::ResetToBeginning() {
    // The beginning is always the start value, whichever way the tween last played.
    factor_ = 0;
    // Direction and enabled state stay as they are; only the progress and the delay start over.
    delay_left_ = delay;
    sample(apply_curve(curve, factor_));
}

void Tween::tween_step(float scaled_dt, float unscaled_dt) {
    float dt = ignoreTimeScale ? unscaled_dt : scaled_dt;
    // Time left over from the delay goes into the motion: with 0.1 left and a step of 0.25, the
    // tween advances by 0.15. Nothing is sampled while the delay runs.
    if (delay_left_ > 0) {
        delay_left_ -= dt;
        if (delay_left_ > 0) return;
        dt = -delay_left_;
        delay_left_ = 0;
    }
    // A duration of zero or less covers the whole way in one step and avoids dividing by zero.
    const float step = duration > 0 ? dt / duration : 1.f;
    factor_ += step * direction_;
    bool finished = false;
    switch (style) {
        case Style::Once:
            // Only the end it is heading for finishes it: a forward tween on a frame with no
            // time (a paused game) stays at its start, still playing.
            if ((direction_ > 0 && factor_ >= 1) || (direction_ < 0 && factor_ <= 0))
                finished = true;
            factor_ = clamp01(factor_);
            break;
        // Wraps by whole turns, so a long frame keeps its remainder: 1.3 becomes 0.3, and -0.3
        // becomes 0.7 in reverse. Exactly 1 is kept, which lets the end value show.
        case Style::Loop:
            if (factor_ > 1) factor_ -= std::floor(factor_);
            if (factor_ < 0) factor_ += std::ceil(-factor_);
            break;
        // Reflects at the ends: 1.2 becomes 0.8 and the direction flips. A step to 2.5 reflects
        // twice, to -0.5 and then 0.5; the clamp bounds still longer steps.
        case Style::PingPong:
            if (factor_ > 1) factor_ = 2 - factor_, direction_ = -direction_;
            if (factor_ < 0) factor_ = -factor_, direction_ = -direction_;
            factor_ = clamp01(factor_);
            break;
    }
    sample(apply_curve(curve, factor_));
    // Disabling comes before the callback, so a handler that plays this tween again leaves it
    // enabled.
    if (finished) {
        set_enabled(false);
        onFinished.invoke();
    }
}

void Tween::describe(Describer& d) {
    d("duration", duration)("delay", delay);
    d.enumeration("curve", curve, kCurves);
    d.enumeration("style", style, kStyles);
    d("ignoreTimeScale", ignoreTimeScale)("onFinished", onFinished);
    d.state("factor", factor_);
}

// The callbacks hold this object's raw pointer and must not be called after it is gone.
void Tween::operations(Ops& ops) {
    ops.add("PlayForward", [this] { PlayForward(); });
    ops.add("PlayReverse", [this] { PlayReverse(); });
    ops.add("ResetToBeginning", [this] { ResetToBeginning(); });
}

void TweenPosition::describe(Describer& d) {
    d("from", from)("to", to)("arc", arc);
    Tween::describe(d);
}
void TweenScale::describe(Describer& d) {
    d("from", from)("to", to);
    Tween::describe(d);
}
void TweenRotation::describe(Describer& d) {
    d("from", from)("to", to);
    Tween::describe(d);
}

// ---- frame animation ---------------------------------------------------------------------

void SpriteAnimation::ResetToBeginning() {
    frame_ = 0;
    time_ = 0;
    show();
}

// The remainder keeps the index valid if the list became shorter than frame_.
void SpriteAnimation::show() {
    if (frames.empty()) return;
    const SpriteRef s = frames[static_cast<size_t>(frame_) % frames.size()];
    if (auto* im = object().get_component<Image>()) im->sprite = s;
    if (auto* sr = object().get_component<SpriteRenderer>()) sr->sprite = s;
}

void SpriteAnimation::tween_step(float scaled_dt, float) {
    if (frames.empty() || framesPerSecond <= 0) return;
    time_ += scaled_dt;
    const float per = 1.f / framesPerSecond;
    // A rate read from data can be huge: count the frames due at once rather than spin a
    // step per frame (or forever, once a frame's time is below the float's precision).
    if (!(per > 0) || time_ / per > 1000) {
        // An endless rate shows the last frame, or stays where it is when looping.
        const double due = per > 0 ? std::floor(double(time_) / per) : HUGE_VAL;
        time_ = per > 0 ? std::fmod(time_, per) : 0;
        // Counting in double lets the number of frames due exceed int32_t; the cast follows the
        // cap or wrap. With 8 frames, looping from frame 3 with 2500 due gives 3 + 4 = 7.
        const auto count = static_cast<double>(frames.size());
        if (!loop)
            frame_ = static_cast<int32_t>(std::min(frame_ + due, count - 1));
        else if (std::isfinite(due))
            frame_ = static_cast<int32_t>(std::fmod(frame_ + std::fmod(due, count), count));
        show();
        return;
    }
    // At 8 frames a second, a step of 0.3 advances two frames and leaves 0.05 for the next call.
    while (time_ >= per) {
        time_ -= per;
        if (frame_ + 1 < static_cast<int32_t>(frames.size()))
            ++frame_;
        else if (loop)
            frame_ = 0;
    }
    show();
}

void SpriteAnimation::describe(Describer& d) {
    d("frames", frames)("framesPerSecond", framesPerSecond)("loop", loop);
    d.state("frame", frame_);
}

void SpriteAnimation::operations(Ops& ops) {
    ops.add("ResetToBeginning", [this] { ResetToBeginning(); });
}

// ---- restartable motion ------------------------------------------------------------------

void Animation::Restart() {
    // The pose must go back before it is forgotten, or the next step would capture a mid-swing
    // pose as the rest pose.
    if (have_rest_) apply(0);
    t_ = 0;
    have_rest_ = false;
}

// Sets rest plus offset rather than adding to the current pose, so steps never accumulate and an
// offset of 0 restores the rest exactly. Only the channel belonging to the kind is written.
void Animation::apply(float off) {
    Object& o = object();
    switch (kind) {
        case Kind::Wiggle:
        case Kind::Spin:
            o.set_local_rotation({rest_rotation_.x, rest_rotation_.y, rest_rotation_.z + off});
            break;
        case Kind::Pulse:
        case Kind::Burst:
            o.set_local_scale(rest_scale_ * (1 + off));
            break;
        case Kind::Bob:
            o.set_local_position({rest_position_.x, rest_position_.y + off, rest_position_.z});
            break;
    }
}

void Animation::tween_step(float scaled_dt, float) {
    Object& o = object();
    if (!have_rest_) {
        rest_scale_ = o.local_scale();
        rest_rotation_ = o.local_rotation();
        rest_position_ = o.local_position();
        have_rest_ = true;
    }
    t_ += scaled_dt;
    const float len = duration > 0 ? duration : 0.01f;
    if (t_ >= len) {
        if (!loop) {
            apply(0);
            set_enabled(false);
            return;
        }
        t_ = std::fmod(t_, len);
    }
    const float u = t_ / len;
    float off = 0;
    switch (kind) {
        case Kind::Wiggle:
            // A one-shot wiggle fades out: amplitude 10 gives 7.5 at a quarter of the way and -2.5
            // at three quarters. A looping one keeps full swing.
            off = amplitude * std::sin(u * 2 * kPi) * (loop ? 1 : 1 - u);
            break;
        case Kind::Spin:
            // Amplitude plays no part here; a full turn ends in the orientation it began with, so
            // loops join.
            off = -360.f * u;
            break;
        case Kind::Pulse:
            off = amplitude * std::sin(u * kPi);
            break;
        case Kind::Burst:
            off = amplitude * std::sin(u * kPi) * (1 - u);
            break;
        case Kind::Bob:
            off = amplitude * std::sin(u * 2 * kPi);
            break;
    }
    apply(off);
}

// Dropping the captured pose lets the object be moved while this is off; the next step takes the
// new pose as rest.
void Animation::on_disable() {
    if (have_rest_) apply(0);
    have_rest_ = false;
}

void Animation::describe(Describer& d) {
    d.enumeration("kind", kind, kKinds);
    d("duration", duration)("amplitude", amplitude)("loop", loop);
}

void Animation::operations(Ops& ops) {
    ops.add("Restart", [this] { Restart(); });
}

}  // namespace tt

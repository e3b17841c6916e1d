#pragma once
// Tweens: enabled means playing. PlayForward and PlayReverse switch a tween on in a direction;
// when a one-shot tween reaches its end it switches itself off and raises onFinished.
#include <string>
#include <vector>

#include "Fields.h"
#include "Object.h"

namespace tt {

enum class Curve : int32_t {
    Linear = 0,
    EaseInOut = 1,
    EaseOut = 2,
    EaseIn = 3,
    Back = 4,
    Bounce = 5
};
float apply_curve(Curve c, float t);

class Tween : public Component {
  public:
    enum class Style : int32_t { Once = 0, Loop = 1, PingPong = 2 };
    float duration = 1;
    float delay = 0;
    Curve curve = Curve::EaseInOut;
    Style style = Style::Once;
    bool ignoreTimeScale = false;
    Binding onFinished;

    void PlayForward() { play(true); }
    void PlayReverse() { play(false); }
    void play(bool forward);
    // Back to the start value (factor 0), applied at once.
    void ResetToBeginning();
    float factor() const { return factor_; }
    bool forward() const { return direction_ > 0; }

    bool is_tweener() const override { return true; }
    bool loops() const override { return style != Style::Once; }
    void tween_step(float scaled_dt, float unscaled_dt) override;
    void describe(Describer& d) override;
    void operations(Ops& ops) override;

  protected:
    virtual void sample(float eased) = 0;

  private:
    float factor_ = 0;
    float direction_ = 1;
    float delay_left_ = 0;
};

class TweenPosition : public Tween {
    TT_COMPONENT(TweenPosition)
  public:
    Vec3 from, to;  // local positions
    float arc = 0;  // the path bows up by this much at its middle, over what lies between
    bool loops_in_place() const override { return false; }
    void describe(Describer& d) override;

  protected:
    void sample(float t) override {
        Vec3 p = lerp(from, to, t);
        p.y += arc * 4 * t * (1 - t);
        object().set_local_position(p);
    }
};

class TweenScale : public Tween {
    TT_COMPONENT(TweenScale)
  public:
    Vec3 from{1, 1, 1}, to{1, 1, 1};
    void describe(Describer& d) override;

  protected:
    void sample(float t) override { object().set_local_scale(lerp(from, to, t)); }
};

class TweenRotation : public Tween {
    TT_COMPONENT(TweenRotation)
  public:
    Vec3 from, to;  // euler degrees
    void describe(Describer& d) override;

  protected:
    void sample(float t) override { object().set_local_rotation(lerp(from, to, t)); }
};

// Frames of sprites shown one after another on the object's Image or SpriteRenderer.
class SpriteAnimation : public Component {
    TT_COMPONENT(SpriteAnimation)
  public:
    std::vector<SpriteRef> frames;
    float framesPerSecond = 8;
    bool loop = true;
    void ResetToBeginning();
    int32_t frame() const { return frame_; }
    bool is_tweener() const override { return true; }
    bool loops() const override { return loop; }
    void tween_step(float scaled_dt, float unscaled_dt) override;
    void describe(Describer& d) override;
    void operations(Ops& ops) override;

  private:
    void show();
    int32_t frame_ = 0;
    float time_ = 0;
};

// A short restartable motion for bursts and wiggles, played on top of the object's rest pose.
class Animation : public Component {
    TT_COMPONENT(Animation)
  public:
    enum class Kind : int32_t { Wiggle = 0, Pulse = 1, Burst = 2, Bob = 3, Spin = 4 };
    Kind kind = Kind::Wiggle;
    float duration = 0.6f;
    float amplitude =
        10;  // degrees for wiggle/spin, scale fraction for pulse/burst, pixels for bob
    bool loop = true;
    void Restart();
    float elapsed() const { return t_; }
    bool is_tweener() const override { return true; }
    bool loops() const override { return loop; }
    void tween_step(float scaled_dt, float unscaled_dt) override;
    void on_disable() override;
    void describe(Describer& d) override;
    void operations(Ops& ops) override;

  private:
    void apply(float offset);
    float t_ = 0;
    bool have_rest_ = false;
    Vec3 rest_scale_{1, 1, 1}, rest_rotation_{}, rest_position_{};
};

}  // namespace tt

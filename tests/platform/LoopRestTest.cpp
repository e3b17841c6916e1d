// Looping motions rest after a while without a touch (where a game timer runs, held where they
// are) and wake at a touch; the loop may sleep only when nothing can move.
#include <gtest/gtest.h>

#include "app/LoopRest.h"
#include "engine/Tween.h"
#include "tests/engine/Recorder.h"

namespace tt::test {
namespace {

struct LoopRestFixture : ::testing::Test, EngineFixture {
    app::LoopRest rest;
    double now = 0;
    Animation* pulse = nullptr;
    TweenScale* pingpong = nullptr;
    Recorder* timer_owner = nullptr;

    LoopRestFixture() {
        Object* button = engine.create_object("Play");
        pulse = button->add_component<Animation>();
        pulse->kind = Animation::Kind::Pulse;
        pulse->amplitude = 0.2f;
        Object* lock = engine.create_object("Lock");
        pingpong = lock->add_component<TweenScale>();
        pingpong->to = {2, 2, 1};
        pingpong->style = Tween::Style::PingPong;
        pingpong->ignoreTimeScale = true;
        pingpong->PlayForward();
        timer_owner = engine.create_object("Shop")->add_component<Recorder>();
        timer_owner->label = "Shop";
    }
    bool ticking = false;  // a level in play: a patience tick every 0.2 s keeps a call pending
    // What the window loop does: the rest looks at the frame's input, then the frame runs.
    void run(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) {
            now += 1.0 / 60;
            rest.before_frame(engine, now);
            engine.step(1.f / 60);
            if (ticking && !engine.scheduler().pending(*timer_owner, "Ping"))
                timer_owner->invoke("Ping", 0.2f);
        }
    }
    void touch() { engine.input().push_pointer({PointerEvent::Type::Down, 0, {10, 10}}); }
    void lift() { engine.input().push_pointer({PointerEvent::Type::Up, 0, {10, 10}}); }
};

TEST_F(LoopRestFixture, LoopsRestAtTheirStartAfterAWhileWithoutATouchAndATouchWakesThem) {
    run(app::LoopRest::kAfterSeconds - 1);
    EXPECT_TRUE(pulse->enabled());
    EXPECT_FALSE(rest.still(engine));
    run(2);
    ASSERT_TRUE(rest.resting());
    EXPECT_FALSE(pulse->enabled());
    EXPECT_FALSE(pingpong->enabled());
    EXPECT_EQ(pulse->object().local_scale().x, 1) << "back to its rest pose";
    EXPECT_EQ(pingpong->object().local_scale().x, 1) << "back to its start";
    EXPECT_TRUE(rest.still(engine));

    touch();
    run(0.5);
    EXPECT_FALSE(rest.resting());
    EXPECT_TRUE(pulse->enabled());
    EXPECT_TRUE(pingpong->enabled());
    EXPECT_GT(pingpong->object().local_scale().x, 1) << "moving again";
    run(app::LoopRest::kAfterSeconds - 1);
    EXPECT_TRUE(pulse->enabled()) << "the touch counts from when it came";
}

// A level in play: its loops are held where they are, not switched off, so that what the game
// switches meanwhile (a wiggle stopped as its item lands) stays as the game left it.
TEST_F(LoopRestFixture, InALevelInPlayLoopsAreHeldAndWhatTheGameSwitchesIsKept) {
    ticking = true;
    const auto scale_after = [&](double s) {
        run(s);
        return pulse->object().local_scale().x;
    };
    run(app::LoopRest::kAfterSeconds - 1);
    EXPECT_FALSE(rest.resting());
    EXPECT_NE(scale_after(0.1), scale_after(0.1)) << "moving";
    run(2);
    ASSERT_TRUE(rest.resting());
    EXPECT_TRUE(pulse->enabled());
    EXPECT_EQ(scale_after(0.3), scale_after(0.5)) << "held";
    EXPECT_FALSE(rest.still(engine)) << "a game timer is counting";
    EXPECT_TRUE(engine.scheduler().pending(*timer_owner, "Ping")) << "the game's own timer is kept";
    pingpong->set_enabled(false);  // the game's own doing

    touch();
    run(0.5);
    lift();
    EXPECT_FALSE(rest.resting());
    EXPECT_NE(scale_after(0.1), scale_after(0.1)) << "moving again";
    EXPECT_FALSE(pingpong->enabled()) << "left off, as the game left it";

    // An item halfway along the belt, on game time.
    auto* ride = engine.create_object("Item")->add_component<TweenPosition>();
    ride->to = {500, 0, 0};
    ride->duration = 30;
    ride->PlayForward();
    run(app::LoopRest::kAfterSeconds + 1);
    engine.set_time_scale(
        0);  // paused: the tick and the ride wait, the screen is still but for its loops
    run(2);
    EXPECT_TRUE(rest.resting());
    EXPECT_FALSE(pulse->enabled());
    EXPECT_TRUE(rest.still(engine));
    EXPECT_TRUE(engine.scheduler().pending(*timer_owner, "Ping")) << "the game's own timer is kept";
    EXPECT_TRUE(ride->enabled()) << "and the ride, which goes on when the game does";

    engine.set_time_scale(1);  // resumed by something other than a touch: held again
    run(1.1);
    EXPECT_TRUE(pulse->enabled());
    EXPECT_EQ(scale_after(0.3), scale_after(0.5));
    EXPECT_FALSE(rest.still(engine));
}

TEST_F(LoopRestFixture, AOneShotMotionKeepsTheScreenFromBeingStill) {
    run(app::LoopRest::kAfterSeconds + 1);
    ASSERT_TRUE(rest.still(engine));
    auto* slide = engine.create_object("Banner")->add_component<TweenPosition>();
    slide->to = {100, 0, 0};
    slide->ignoreTimeScale = true;
    slide->PlayForward();
    run(0.1);
    EXPECT_TRUE(slide->enabled()) << "one-shots are never rested";
    EXPECT_FALSE(rest.still(engine));
    run(1);
    EXPECT_TRUE(rest.still(engine));
}

}  // namespace
}  // namespace tt::test

// The frame order, time, delayed calls and sequences.
#include <gtest/gtest.h>

#include <cmath>

#include "Recorder.h"
#include "engine/Tween.h"

namespace tt::test {
namespace {

// Each test drives the engine through this fixture and judges the outcome mostly from the journal,
// an ordered list of strings. add() gives the object and its Recorder the same label, so an entry
// such as "ping A" names the object it came from. The returned pointer belongs to a component of
// the engine's object, so tests do not delete it.
struct Frame : ::testing::Test, EngineFixture {
    Recorder* add(const std::string& label) {
        auto* o = engine.create_object(label);
        auto* r = o->add_component<Recorder>();
        r->label = label;
        return r;
    }
};

// Reports the phase it is called in.
class PhaseProbe : public Tween {
    TT_COMPONENT(PhaseProbe)
  public:
    // Left empty because the probe animates nothing; only the moment of tween_step matters.
    void sample(float) override {}
    void tween_step(float, float) override { journal().push_back("tween"); }
};

TEST_F(Frame, PhasesRunInTheDocumentedOrder) {
    auto* r = add("A");
    r->pointer = true;
    r->log_updates = true;
    engine.create_object("cam")->add_component<Camera>();
    auto* rect = r->object().add_component<Rect>();
    rect->SetSize(1000, 1000);
    auto* box = r->object().add_component<BoxCollider2D>();
    box->isTrigger = true;
    auto* other = engine.create_object("B");
    other->add_component<BoxCollider2D>()->size = {1, 1};
    // Far from A at first, so the two colliders do not meet during the warm-up frame and their
    // contact falls in the measured one.
    other->set_local_position({5000, 0, 0});
    // Enabled by hand, since nothing in this test calls PlayForward on the probe.
    r->object().add_component<PhaseProbe>()->set_enabled(true);
    frames(1);
    // Drops whatever the set-up and first frame reported, so the list below holds one frame only.
    journal().clear();

    engine.input().push_pointer(
        {PointerEvent::Type::Down, 0, {1260, 540}});  // beside B, which is on top
    r->invoke("Ping", 0);
    // The wait is far shorter than a frame of 1/60 s, so the step comes due within the single
    // frame that is measured.
    engine.scheduler().start(
        *r, Sequence().wait(0.001f).then([] { journal().push_back("sequence"); }), 0);
    // Moving B onto A now makes the overlap begin in the next frame, which gives "trigger B A" as
    // its last entry.
    other->set_local_position({0, 0, 0});
    frames(1);
    const List expected = {"down A", "update A", "ping A", "sequence", "tween", "trigger B A"};
    List got = journal();
    EXPECT_EQ(got, expected);
}

TEST_F(Frame, TimeScaleZeroHoldsCallsAndSequencesUntilResumed) {
    auto* r = add("A");
    frames(1);
    r->invoke("Ping", 1.0f);
    engine.scheduler().start(*r, Sequence().wait(1.0f).then([] { journal().push_back("step"); }),
                             engine.time().frame);
    journal().clear();
    engine.set_time_scale(0);
    // Five seconds at scale 0 use up none of the one-second waits. After resuming, 0.9 s is still
    // too short and a further 0.2 s brings the total to 1.1 s, past both.
    seconds(5);
    EXPECT_TRUE(journal().empty());
    engine.set_time_scale(1);
    seconds(0.9f);
    EXPECT_TRUE(journal().empty());
    seconds(0.2f);
    EXPECT_EQ(journal(), (List{"ping A", "step"}));
}

// Registers "Tick" by name, and each run invokes that name again until the 500th, which ends the
// chain. The clock is read inside the call, so last holds the scheduler's time for the final tick.
struct Ticker : Component {
    TT_COMPONENT(Ticker)
  public:
    int ticks = 0;
    double last = 0;
    void operations(Ops& ops) override {
        ops.add("Tick", [this] {
            ++ticks;
            last = engine().scheduler().clock(engine().time().time);
            if (ticks < 500) invoke("Tick", 0.2f);
        });
    }
};

TEST_F(Frame, ChainedDelayedCallsDoNotDrift) {
    // A call that schedules itself counts from its own due time, not from the frame it ran in.
    auto* t = engine.create_object("t")->add_component<Ticker>();
    frames(1);
    const double t0 = engine.time().time;
    t->invoke("Tick", 0.2f);
    // 500 ticks take 100 s, so one second is spare. Were each tick to count from the frame it ran
    // in, a delay of up to 1/60 s could add up 500 times, to about 8 s. The tolerance still covers
    // 0.2f not being exactly 0.2, which amounts to under 0.00001 s over the whole chain.
    seconds(101);
    EXPECT_EQ(t->ticks, 500);
    EXPECT_NEAR(t->last - t0, 100.0, 1e-4) << "500 ticks of 0.2 s end at exactly 100 s";
}

TEST_F(Frame, SequenceEndsWhenItsOwnerIsHiddenOrDestroyed) {
    auto* a = add("A");
    auto* b = add("B");
    frames(1);
    for (auto* r : {a, b})
        engine.scheduler().start(*r, Sequence().wait(0.5f).then([r] { r->note("late"); }),
                                 engine.time().frame);
    a->object().set_active(false);
    // Destruction is carried out later, when frames run: the journal is cleared after this call,
    // yet "disable B" and "destroy B" still appear in it.
    engine.destroy(&b->object());
    journal().clear();
    a->object().set_active(true);  // shown again: the sequence stays ended
    seconds(1);
    EXPECT_EQ(journal(), (List{"enable A", "disable B", "destroy B"})) << "no late step ran";
}

TEST_F(Frame, StepThatHidesItsOwnerCompletesButLaterStepsDoNot) {
    auto* a = add("A");
    frames(1);
    engine.scheduler().start(*a,
                             Sequence()
                                 .wait(0.1f)
                                 .then([a] {
                                     // Hiding reports "disable A" at once, inside the step, so it
                                     // precedes "after-hide A". The rest of the running step still
                                     // executes; only the following step is dropped.
                                     a->object().set_active(false);
                                     a->note("after-hide");
                                 })
                                 .then([a] { a->note("never"); }),
                             engine.time().frame);
    journal().clear();
    seconds(0.5f);
    EXPECT_EQ(journal(), (List{"disable A", "after-hide A"}));
}

TEST_F(Frame, DelayedCallForDestroyedComponentNeverRuns) {
    auto* a = add("A");
    frames(1);
    a->invoke("Ping", 0.5f);
    engine.destroy(a);
    // Lets the destruction take effect well before the call is due at 0.5 s. The count at the end
    // checks that the call has also left the queue.
    frames(1);
    journal().clear();
    seconds(1);
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(engine.scheduler().calls_pending(), 0u);
}

TEST_F(Frame, DelayedCallsKeepRunningOnHiddenObjectsAndCanBeCancelled) {
    auto* a = add("A");
    auto* b = add("B");
    frames(1);
    a->invoke("Ping", 0.2f);
    b->invoke("Ping", 0.2f);
    // Hiding leaves a delayed call alive, whereas it ends a sequence on the same owner.
    a->object().set_active(false);
    b->cancel_invoke("Ping");
    EXPECT_FALSE(b->is_invoking("Ping"));
    journal().clear();
    seconds(0.5f);
    EXPECT_EQ(journal(), (List{"ping A"}));
}

TEST_F(Frame, UnscaledTweenMovesAtScaleZeroAndScaledOneHolds) {
    auto* o1 = engine.create_object("unscaled");
    auto* t1 = o1->add_component<TweenPosition>();
    auto* o2 = engine.create_object("scaled");
    auto* t2 = o2->add_component<TweenPosition>();
    for (auto* t : {t1, t2}) {
        t->to = {100, 0, 0};
        t->duration = 1;
        t->curve = Curve::Linear;
    }
    t1->ignoreTimeScale = true;
    engine.set_time_scale(0);
    t1->PlayForward();
    t2->PlayForward();
    seconds(0.5f);
    // Half of a linear one-second move to 100 is 50; the margin of 1.5 is slightly less than one
    // frame's travel, 100/60.
    EXPECT_NEAR(o1->local_position().x, 50, 1.5);
    EXPECT_EQ(o2->local_position().x, 0);
    seconds(0.6f);
    EXPECT_FALSE(t1->enabled()) << "a finished tween switches itself off";
    EXPECT_EQ(o1->local_position().x, 100);
}

// A frame rate read from data may be absurd: a huge or endless one must neither hang a frame
// nor leave the frame number outside the frames.
TEST_F(Frame, SpriteAnimationAtAnyRateKeepsItsFrameInRangeAndReturns) {
    // At 7 frames per second, half a second gives 3.5, so three whole steps: looping goes 0, 1, 2,
    // 0, while a single run stops on 2.
    struct Case {
        float rate;
        bool loop;
        int32_t after_half_second;  // -1: any frame in range
    } cases[] = {
        {7, true, 0},     {7, false, 2},        {1e9f, true, -1},
        {1e9f, false, 2}, {INFINITY, true, -1}, {INFINITY, false, 2},
    };
    for (const auto& c : cases) {
        auto* a = engine.create_object("belt")->add_component<SpriteAnimation>();
        a->frames = {SpriteRef{0}, SpriteRef{1}, SpriteRef{2}};
        a->framesPerSecond = c.rate;
        a->loop = c.loop;
        seconds(0.5f);
        if (c.after_half_second >= 0) {
            EXPECT_EQ(a->frame(), c.after_half_second) << c.rate << (c.loop ? " looping" : "");
        }
        EXPECT_TRUE(a->frame() >= 0 && a->frame() < 3) << c.rate;
        engine.destroy(&a->object());
    }
}

// A window ticks the loops that stay in place at a low rate, each tick with all the time since,
// so they keep their pace; a loop along a path and every one-shot tick every frame; held loops
// do not move at all.
TEST_F(Frame, LoopsInPlaceTickAtTheLowRateAndHeldLoopsStand) {
    auto* bob = engine.create_object("hand")->add_component<TweenScale>();
    auto* path = engine.create_object("path")->add_component<TweenPosition>();
    auto* ride = engine.create_object("item")->add_component<TweenPosition>();
    // The list type is spelled out because the pointers have different classes, from which no
    // common type would be deduced.
    for (Tween* t : std::initializer_list<Tween*>{bob, path, ride}) {
        t->curve = Curve::Linear;
        t->duration = 10;
        t->PlayForward();
    }
    bob->to = {11, 11, 1};
    path->to = ride->to = {1000, 0, 0};
    bob->style = Tween::Style::PingPong;
    path->style = Tween::Style::Loop;
    // Twenty ticks a second is one per 0.05 s, or three frames of 1/60 s. The scale grows by 1 per
    // second, so it stays at 1 for two frames and then jumps to 1.05.
    engine.set_loop_rate(20);
    frames(2);
    EXPECT_EQ(bob->object().local_scale().x, 1) << "no tick yet";
    EXPECT_NEAR(path->object().local_position().x, 100.f / 30, 1e-3);
    EXPECT_NEAR(ride->object().local_position().x, 100.f / 30, 1e-3);
    frames(1);
    EXPECT_NEAR(bob->object().local_scale().x, 1.05f, 1e-4) << "the three frames at once";
    frames(57);
    EXPECT_NEAR(bob->object().local_scale().x, 2, 1e-3) << "at the pace of every frame";

    engine.hold_loops(true);
    // Half a second more takes the one-shot from 100 to 150, while both loops stay where the first
    // 60 frames left them.
    frames(30);
    EXPECT_NEAR(bob->object().local_scale().x, 2, 1e-3);
    EXPECT_NEAR(path->object().local_position().x, 100, 0.1);
    EXPECT_NEAR(ride->object().local_position().x, 150, 0.1) << "one-shots are never held";
}

TEST_F(Frame, TweenStartedWhileTimeStandsStillWaitsForTime) {
    auto* o = engine.create_object("walker");
    auto* t = o->add_component<TweenPosition>();
    t->to = {100, 0, 0};
    t->duration = 1;
    engine.set_time_scale(0);
    t->ResetToBeginning();
    t->PlayForward();
    frames(3);
    EXPECT_TRUE(t->enabled()) << "a frame without time does not end a tween at its start";
    engine.set_time_scale(1);
    seconds(1.1f);
    EXPECT_FALSE(t->enabled());
    EXPECT_EQ(o->local_position().x, 100);
}

TEST_F(Frame, TweenReverseResetAndEndEvent) {
    auto* r = add("A");
    auto* t = r->object().add_component<TweenScale>();
    t->from = {1, 1, 1};
    t->to = {2, 2, 2};
    t->duration = 0.5f;
    // The end event finds its target by object, component name and operation name, so "Ping" runs
    // on A's Recorder. It fires at the end of either direction, hence two pings below.
    t->onFinished.calls.push_back(
        {Ref<Object>(&r->object()), "Recorder", "Ping", BoundCall::Arg::None, {}, {}});
    frames(1);
    journal().clear();
    t->PlayForward();
    seconds(0.6f);
    EXPECT_EQ(r->object().local_scale().x, 2);
    t->PlayReverse();
    seconds(0.6f);
    EXPECT_EQ(r->object().local_scale().x, 1);
    EXPECT_EQ(journal(), (List{"ping A", "ping A"}));
    t->PlayForward();
    // Stops halfway through the 0.5 s run, so the reset acts on a moving tween. It restores the
    // start value without waiting for a frame and leaves the tween enabled.
    seconds(0.25f);
    t->ResetToBeginning();
    EXPECT_EQ(r->object().local_scale().x, 1);
    EXPECT_TRUE(t->enabled());
}

}  // namespace
}  // namespace tt::test

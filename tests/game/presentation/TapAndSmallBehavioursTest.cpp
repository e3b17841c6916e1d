// Taps that start tweens, the collision speed line, ads on show and hide, and the field-only
// classes.
#include "Fixture.h"
#include "engine/Physics.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "game/presentation/FloatText.h"
#include "game/presentation/OnTapItem.h"

namespace game::test {
namespace {

// Checks several small behaviours: taps that start one tween out of several on an object, float
// text, a log line with the speed of a collision, ad requests on show and hide, and components
// that only carry fields. The tap stage builds an item with a chosen number of tweens, and the
// operations pick theirs by position in that list. The collision stage places two boxes at a
// chosen distance. Tests move objects or switch them on and off, step frames, then read component
// state, the log or the recorded service events.
struct TapStage : Stage {
    // An item with `tweens` position tweens (each 1 s, Linear) and a button switched off.
    void item(int tweens) {
        std::string comps =
            R"({"type": "OnTapItem"}, {"type": "Button", "fields": {"interactable": false}})";
        // Tween i ends at x = i + 1, so the targets differ. The order of adding matters, since the
        // tests and the taps refer to tweens by index.
        for (int i = 0; i < tweens; ++i)
            comps +=
                R"(, {"type": "TweenPosition", "fields": {"duration": 1, "curve": "Linear", "to": [)" +
                std::to_string(i + 1) + ", 0, 0]}}";
        build(R"({"name": "Item", "components": [)" + comps + "]}");
    }
    std::vector<tt::TweenPosition*> tweens() {
        return at("/Item").get_components<tt::TweenPosition>();
    }
    bool interactable() { return at("/Item").get_component<tt::Button>()->interactable; }
    // Calls the operation by name on the component itself. A pointer press would not do, because
    // the button is switched off.
    void tap(const char* op) { at("/Item").get_component<OnTapItem>()->call(op); }
};
using Tap = On<TapStage>;

TEST_F(Tap, EachTapStartsItsOwnTweenAndNothingElse) {
    struct Case {
        const char* op;
        size_t tween;
    };
    // The operations use indexes 1, 2 and 3. Index 0 is started by none of them, so four tweens
    // are the least that give each tap its target.
    for (const Case c : {Case{"OnTapMoney", 1}, Case{"OnTapSweet", 2}, Case{"OnTap", 3}}) {
        SCOPED_TRACE(c.op);
        // A new stage for each operation keeps a tween started by the previous one from counting
        // as enabled.
        TapStage t;
        t.item(4);
        t.frames(1);
        t.tap(c.op);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(t.tweens()[i]->enabled(), i == c.tween) << "tween " << i;
        EXPECT_FALSE(t.interactable());
    }
}

TEST_F(Tap, ATapOnAnObjectWithoutThatTweenDoesNothing) {
    // Two tweens have indexes 0 and 1. OnTapSweet wants 2, just past the end, and OnTap wants 3,
    // so both must check the count before they index.
    item(2);
    frames(1);
    tap("OnTap");
    tap("OnTapSweet");
    frames(1);
    EXPECT_FALSE(tweens()[0]->enabled());
    EXPECT_FALSE(tweens()[1]->enabled());
    EXPECT_EQ(at("/Item").local_position(), (tt::Vec3{0, 0, 0}));
}

TEST_F(Tap, TheButtonBecomesPressableSixSecondsAfterTheFirstTweenStopped) {
    item(1);
    frames(1);
    tweens()[0]->PlayForward();  // runs 1 s
    seconds(1.1f);
    ASSERT_FALSE(tweens()[0]->enabled());
    seconds(4.8f);
    EXPECT_FALSE(interactable()) << "not yet 6 s after the tween stopped";
    seconds(0.3f);
    EXPECT_TRUE(interactable());
}

TEST_F(Tap, NoTweenPlayingMeansTheButtonStaysAsItIs) {
    item(1);
    // Eight seconds is longer than the 6.2 seconds after which the button has come on in the test
    // above. Without a tween that has played, time alone must not switch it on.
    seconds(8);
    EXPECT_FALSE(interactable());
}

TEST(FloatText, ShortestDigitsThatReadBackAsTheSameFloat) {
    struct Case {
        float v;
        const char* text;
    };
    // The cases cover both limits of plain notation: 0.0001 is written out but 0.00001 becomes
    // 1E-05, and nine digits are written out but 1e9 becomes 1E+09. 123456789 is stored as
    // 123456792, and eight digits are enough to find that float again, so the ninth is filled with
    // 0.
    const Case cases[] = {
        {12.5f, "12.5"},
        {3.f, "3"},
        {0.1f, "0.1"},
        {1.f / 3, "0.33333334"},
        {100.f, "100"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {123456789.f, "123456790"},
        {1e9f, "1E+09"},
        {2.5e10f, "2.5E+10"},
        {-7.25f, "-7.25"},
        {0.f, "0"},
        {16777216.f, "16777216"},
    };
    for (const Case& c : cases) EXPECT_EQ(float_text(c.v), c.text) << c.text;
}

struct CollisionStage : Stage {
    // The gap is measured between centres. With boxes one unit wide, 4 leaves three units between
    // the edges, and 0.5 makes them overlap from the start.
    void two_boxes(float gap) {
        build(R"({"name": "Ball", "position": [0, 0, 0], "components": [
                    {"type": "BoxCollider2D", "fields": {"size": [1, 1]}}, {"type": "TstCollision"}]},
                 {"name": "Wall", "position": [)" +
              std::to_string(gap) + R"(, 0, 0], "components": [
                    {"type": "BoxCollider2D", "fields": {"size": [1, 1]}}]})");
    }
};
using Collisions = On<CollisionStage>;

TEST_F(Collisions, AStrongHitLogsItsSpeed) {
    two_boxes(4);
    frames(1, 0.125f);
    tt::Object& ball = at("/Ball");
    // 1.5625 units per 0.125 s: 12.5 units a second, exact in binary.
    for (int i = 0; i < 3; ++i) {
        // The ball's centre goes to 1.5625, 3.125 and 4.6875. Its right edge passes the wall's
        // left edge at 3.5 on the second move, and on the third the boxes still overlap, so there
        // is one new contact.
        ball.set_local_position(ball.local_position() + tt::Vec3{1.5625f, 0, 0});
        frames(1, 0.125f);
    }
    EXPECT_EQ(log_count("yAHOOO12.5"), 1u);
    frames(3, 0.125f);
    EXPECT_EQ(log_count("yAHOOO12.5"), 1u) << "once per new contact";
}

TEST_F(Collisions, AContactAtRestIsNotAboveTheThresholdOfZero) {
    // The boxes touch without having moved, so the speed is 0. The comparison must be strictly
    // greater than the threshold, or this would log a line.
    two_boxes(0.5f);
    frames(3);
    bool any = false;
    // rfind with position 0 tests whether the line starts with the text, so a line with any speed
    // after it is caught.
    for (auto& l : engine.log().lines()) any |= l.text.rfind("yAHOOO", 0) == 0;
    EXPECT_FALSE(any);
}

TEST_F(SceneFixture, ShowingAndHidingTheAdsObjectTwiceAsksTwice) {
    build(R"({"name": "Panel", "active": false, "components": [{"type": "onenabledisable"}]})");
    frames(1);
    for (int i = 0; i < 2; ++i) {
        at("/Panel").set_active(true);
        frames(1);
        at("/Panel").set_active(false);
        frames(1);
    }
    // Showing asks for two ads and hiding takes the banner away. The whole list is compared in
    // order, so a request made while the panel was still inactive at load would fail too.
    const std::vector<std::string> once = {"ads interstitial", "ads rect-banner bottom-right",
                                           "ads hide rect-banner"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(engine.services().events.lines(), twice);
}

TEST_F(SceneFixture, FieldOnlyClassesLoadAndDoNothing) {
    build(
        R"({"name": "Bits", "components": [{"type": "onenabledisable1"}, {"type": "CustomerSpriteHandler"},
                                            {"type": "TweenMadeByMe"}, {"type": "AdsController"}]})");
    seconds(1);
    EXPECT_EQ(at("/Bits").local_position(), (tt::Vec3{0, 0, 0}));
    EXPECT_TRUE(engine.services().events.lines().empty());
    const auto d = engine.dump();
    // The dump is read by position: index 2 is TweenMadeByMe, the third component in the JSON
    // above. A component put before it would move the index.
    const auto& comps = d["scenes"][0]["objects"][1]["components"];
    EXPECT_EQ(comps[2]["fields"]["once"], true) << "TweenMadeByMe starts with once set";
}

}  // namespace
}  // namespace game::test

// Dragging, clamping and the pull-back home, driven by real pointer input.
#include <cmath>

#include "Fixture.h"
#include "engine/Physics.h"
#include "game/presentation/UIDragObject.h"

namespace game::test {
namespace {

// The extra text is spliced in after the drag behaviour, inside the component list that the
// closing text ends. It can add further components, or close that list itself and open another one
// for the closing text to end.
struct DragStage : Stage {
    // A one-unit coin at `pos` with a collider and a drag behaviour configured by `fields`.
    void coin(const std::string& drag_fields, const std::string& pos = "[0, 0, 0]",
              const std::string& extra = "") {
        build(R"({"name": "Coin", "position": )" + pos + R"(, "components": [
            {"type": "Rect", "fields": {"width": 1, "height": 1}},
            {"type": "Image"},
            {"type": "BoxCollider2D", "fields": {"size": [1, 1]}},
            {"type": "UIDragObject", "fields": )" +
              drag_fields + "}" + extra + "]}");
    }
    tt::Vec3 local() { return at("/Coin").local_position(); }
};
using Drag = On<DragStage>;

TEST_F(Drag, FollowsThePointerThatPressedTheColliderUntilReleased) {
    coin(R"({"UseOffset": true, "offset": [0.5, -0.25]})", "[0, 0, 3]");
    frames(1);
    down(0, 0);
    move(2, 1);
    frames(1);
    // The offset is added to the pointer's place: 2 + 0.5 = 2.5 and 1 - 0.25 = 0.75. Where on the
    // coin the press landed does not matter.
    EXPECT_FLOAT_EQ(local().x, 2.5f);
    EXPECT_FLOAT_EQ(local().y, 0.75f);
    EXPECT_FLOAT_EQ(local().z, 3.f) << "the drag keeps the world z";
    up(2, 1);
    move(-3, -3);
    frames(2);
    EXPECT_FLOAT_EQ(local().x, 2.5f) << "a released pointer drags nothing";
}

TEST_F(Drag, ADisabledColliderMeansNoDragEvenWithThePointerOverTheObject) {
    coin("{}");
    // The image stays enabled and still receives the press, so this separates being hit by the
    // pointer from being draggable, which needs the collider.
    at("/Coin").get_component<tt::BoxCollider2D>()->set_enabled(false);
    frames(1);
    down(0, 0);  // lands on the coin's image
    move(2, 2);
    frames(2);
    EXPECT_EQ(local(), (tt::Vec3{0, 0, 0}));

    // Switched off in the middle of a drag (the money tray does this): it stops where it is.
    up(2, 2);
    // The earlier press has been released and the collider is back, so the next press starts a new
    // drag that can be cut off halfway.
    at("/Coin").get_component<tt::BoxCollider2D>()->set_enabled(true);
    frames(1);
    down(0, 0);
    move(1, 1);
    frames(1);
    EXPECT_FLOAT_EQ(local().x, 1.f);
    at("/Coin").get_component<tt::BoxCollider2D>()->set_enabled(false);
    move(3, 3);
    frames(1);
    EXPECT_FLOAT_EQ(local().x, 1.f);
}

TEST_F(Drag, APressOnAChildThatBubbledUpIsNoPressOnTheCollider) {
    // The extra text closes the component list and opens a child list instead. Label stands three
    // units from the coin, well outside its one-unit collider, so a press on it reaches the coin
    // only by passing up from the child.
    coin("{}", "[0, 0, 0]",
         R"(], "children": [{"name": "Label", "position": [3, 0, 0], "components": [
            {"type": "Rect", "fields": {"width": 1, "height": 1}}, {"type": "Image"}]})");
    frames(1);
    down(3, 0);
    move(4, 2);
    frames(2);
    EXPECT_EQ(local(), (tt::Vec3{0, 0, 0}));
}

TEST_F(Drag, ClampKeepsTheLocalPositionInsideTheLimitsAndZeroesZ) {
    struct Case {
        const char* type;
        float min_x, max_x, min_y, max_y;
        tt::Vec3 placed, expected;
    };
    // The clamp type picks the axes that are limited, while z becomes 0 in every row. In the first
    // row x goes from 3 to 1, y stays 3 and z drops from 7 to 0. With crossed limits the minimum
    // wins from either side: x = 0 rises to 2, and y = 9 drops to 4, not to the maximum of 3.
    const Case cases[] = {
        {"X", -1, 1, -1, 1, {3, 3, 7}, {1, 3, 0}},
        {"X", -1, 1, -1, 1, {-3, -3, 0}, {-1, -3, 0}},
        {"Y", -1, 1, -1, 1, {3, 3, 7}, {3, 1, 0}},
        {"XY", -1, 1, -2, 2, {-5, -5, 1}, {-1, -2, 0}},
        {"XY", -1, 1, -2, 2, {0.5f, 0.5f, 1}, {0.5f, 0.5f, 0}},
        {"XY", 2, 1, 4, 3, {0, 9, 0}, {2, 4, 0}},  // crossed limits: always the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " placed at " + std::to_string(c.placed.x) + "," +
                     std::to_string(c.placed.y));
        // A new engine for each row, so no coin or setting from one case reaches the next.
        DragStage t;
        char fields[256];
        std::snprintf(
            fields, sizeof fields,
            R"({"isClamped": true, "clampType": "%s", "Min_X": %g, "Max_X": %g, "Min_Y": %g, "Max_Y": %g})",
            c.type, c.min_x, c.max_x, c.min_y, c.max_y);
        t.coin(fields);
        t.at("/Coin").set_local_position(c.placed);
        t.frames(1);
        EXPECT_EQ(t.local(), c.expected);
    }
}

TEST_F(Drag, ClampedToABandTheDragFollowsFreelyAlongTheOtherAxis) {
    coin(R"({"isClamped": true, "clampType": "Y", "Min_Y": -1, "Max_Y": 1})", "[0, 0, 4]");
    frames(1);
    down(0, 0);
    move(2.5f, 3);
    frames(1);
    // The pointer is at (2.5, 3): x is not limited, y is cut to 1, and z goes from 4 to 0 because
    // clamping resets it, where a plain drag would keep it.
    EXPECT_EQ(local(), (tt::Vec3{2.5f, 1, 0}))
        << "the clamp runs after the drag, in the same frame";
}

TEST_F(Drag, AnUnclampedObjectIsLeftWhereverItIs) {
    // The limits are all zero and would force the coin to the origin if they were used. It stays
    // put because isClamped is not set, and z is kept as well.
    coin(R"({"clampType": "XY", "Min_X": 0, "Max_X": 0, "Min_Y": 0, "Max_Y": 0})", "[5, 5, 2]");
    frames(2);
    EXPECT_EQ(local(), (tt::Vec3{5, 5, 2}));
}

// Puts the coin at (1, 2, 5) with the pull-back behaviour beside the drag. Without a delay that
// starting place is its home, and the odd z shows that the pull works on x and y only.
struct PullBackStage : DragStage {
    void coin_at_home(const std::string& tool_fields) {
        coin("{}", "[1, 2, 5]", R"(, {"type": "ToolController", "fields": )" + tool_fields + "}");
    }
};
using PullBack = On<PullBackStage>;

TEST_F(PullBack, AfterALetGoTheDistanceShrinksByEightPercentEveryFrameEvenWhenPaused) {
    coin_at_home("{}");
    frames(1);
    down(1, 2);
    move(5, 5);
    frames(1);
    // Dragged then pulled 8 % of the way home within the same frame: it trails the finger.
    EXPECT_NEAR(local().x, 5 + (1 - 5) * 0.08f, 1e-5);
    EXPECT_NEAR(local().y, 5 + (2 - 5) * 0.08f, 1e-5);
    EXPECT_FLOAT_EQ(local().z, 5.f);
    const tt::Vec3 let_go = local();
    // The coin is let go at (4.68, 4.76), so d is the length of (3.68, 2.76), which is 4.6. One
    // frame later 4.232 is left, and after 30 frames about 0.38.
    const double d = std::hypot(let_go.x - 1, let_go.y - 2);
    up(5, 5);
    engine.set_time_scale(0);  // the pull-back counts frames, not seconds
    for (int n = 1; n <= 30; ++n) {
        frames(1);
        const tt::Vec3 p = local();
        ASSERT_NEAR(std::hypot(p.x - 1, p.y - 2), std::pow(0.92, n) * d, 1e-4) << n << " frames";
        ASSERT_FLOAT_EQ(p.z, 5.f);
    }
}

TEST_F(PullBack, DelayedStartPositionIsTakenWhenTheDelayEnds) {
    coin_at_home(R"({"Delayed_Position": true, "Delay_Timer": 1})");
    frames(1);
    // Moved before the delay ends, and again halfway through it, so the home taken at the end can
    // be told apart from both the starting place and the first move.
    at("/Coin").set_local_position({3, 3, 0});
    seconds(0.5f);
    EXPECT_EQ(local(), (tt::Vec3{3, 3, 0})) << "no pull-back before the delay";
    at("/Coin").set_local_position({4, 4, 0});
    seconds(0.6f);
    EXPECT_EQ(local(), (tt::Vec3{4, 4, 0})) << "home is where it stood when the delay ended";
    at("/Coin").set_local_position({0, 4, 0});
    frames(1);
    // Home is (4, 4), so one frame covers 8 % of the 4 units in x: 0.32. There is no distance in y
    // and so no movement.
    EXPECT_NEAR(local().x, 0.32f, 1e-5);
    EXPECT_FLOAT_EQ(local().y, 4.f);
}

TEST_F(PullBack, TheDelayCountsScaledTime) {
    coin_at_home(R"({"Delayed_Position": true, "Delay_Timer": 0.5})");
    engine.set_time_scale(0);
    // Two seconds of frames at time scale 0 must use up none of the 0.5 s delay. Otherwise home
    // would be the starting place (1, 2), and the last step would give x = 0.08 instead of 0.24.
    seconds(2);
    at("/Coin").set_local_position({3, 3, 0});
    engine.set_time_scale(1);
    seconds(0.6f);
    at("/Coin").set_local_position({0, 0, 0});
    frames(1);
    EXPECT_NEAR(local().x, 0.24f, 1e-5) << "home is (3, 3), taken after the paused time";
}

}  // namespace
}  // namespace game::test

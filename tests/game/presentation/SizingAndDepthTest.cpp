// Sprite sizing in pixels, the companion helpers and the panel depth shift.
#include "Fixture.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "game/presentation/CustomSprite.h"
#include "game/presentation/ExtensionMethods.h"
#include "game/presentation/PanelDepthManager.h"

namespace game::test {
namespace {

// Checks how a sprite object is scaled to a wanted pixel size, how small helpers change scale and
// restart a tween, and how a panel moves the sorting order of what lies below it. The sizing tests
// share one stage with a 200 by 50 sprite on three objects at scale 3: one with a live
// CustomSprite, one with it disabled, one without. Scale follows from wanted pixels divided by
// sprite pixels. Measuring and depth shifting happen while frames run, so a test builds its scene,
// steps a frame and then reads the result. The depth tests build their own panels.
struct SpriteStage : Stage {
    SpriteStage() {
        tt::SpriteDef d;
        d.name = "box";
        d.size = {200, 50};
        engine.sprites().add(d);
        build(R"({"name": "Box", "scale": [3, 3, 1], "components": [
                    {"type": "SpriteRenderer", "fields": {"sprite": "box"}}, {"type": "CustomSprite"}]},
                 {"name": "Off", "scale": [3, 3, 1], "components": [
                    {"type": "SpriteRenderer", "fields": {"sprite": "box"}}, {"type": "CustomSprite", "enabled": false}]},
                 {"name": "Bare", "scale": [3, 3, 1], "components": [{"type": "SpriteRenderer", "fields": {"sprite": "box"}}]})");
    }
    CustomSprite& cs() { return *at("/Box").get_component<CustomSprite>(); }
    tt::SpriteRenderer* sr(const char* path) {
        return at(path).get_component<tt::SpriteRenderer>();
    }
};
using Sizing = On<SpriteStage>;

TEST_F(Sizing, PixelPerfectIsExactlyOneOnceMeasuredAndLeavesTheScaleBeforeThat) {
    // No frame has run, so there is no size to work from, and the call has to leave the scale at 3
    // instead of writing a meaningless one.
    cs().PixelPerfect();  // nothing measured yet
    EXPECT_EQ(at("/Box").local_scale(), (tt::Vec3{3, 3, 1}));
    frames(1);
    cs().PixelPerfect();
    EXPECT_EQ(at("/Box").local_scale(), (tt::Vec3{1, 1, 1}));
    EXPECT_EQ(cs().width, 200.f);
    EXPECT_EQ(cs().height, 50.f);
    EXPECT_EQ(cs().customPixelVector, (tt::Vec2{200, 50}));

    // The scale is spoiled again so that CustomPixel has something to correct. The measuring left
    // customPixelVector at (200, 50), which gives 200/200 and 50/50, hence a scale of 1.
    at("/Box").set_local_scale({3, 3, 1});
    cs().CustomPixel();  // the measured size again
    EXPECT_EQ(at("/Box").local_scale(), (tt::Vec3{1, 1, 1}));
    // A wish of 100 by 100 on a 200 by 50 sprite gives x = 100/200 = 0.5 and y = 100/50 = 2. The
    // axes are scaled apart, so the aspect ratio is not kept, and z stays 1.
    cs().customPixelVector = {100, 100};
    cs().CustomPixel();
    EXPECT_EQ(at("/Box").local_scale(), (tt::Vec3{0.5f, 2, 1}));
}

TEST_F(Sizing, CompanionsNeedAnEnabledCustomSprite) {
    frames(1);
    // The wanted size is passed in here: 400/200 = 2 and 150/50 = 3. The frame before it is needed
    // for the sprite to be measured.
    ExtensionMethods::MakeCustomPixel(sr("/Box"), 400, 150);
    EXPECT_EQ(at("/Box").local_scale(), (tt::Vec3{2, 3, 1}));
    ExtensionMethods::MakePixelPerfect(sr("/Box"));
    EXPECT_EQ(at("/Box").local_scale(), (tt::Vec3{1, 1, 1}));
    EXPECT_EQ(log_count("No Custom Sprite Component Found.."), 0u);

    // A disabled CustomSprite counts the same as a missing one: the scale stays at 3 and the call
    // logs an error. Two objects with two calls each make the four entries counted below.
    for (const char* path : {"/Off", "/Bare"}) {
        ExtensionMethods::MakePixelPerfect(sr(path));
        ExtensionMethods::MakeCustomPixel(sr(path), 10, 10);
        EXPECT_EQ(at(path).local_scale(), (tt::Vec3{3, 3, 1})) << path;
    }
    EXPECT_EQ(log_count("No Custom Sprite Component Found.."), 4u);
    EXPECT_TRUE(engine.log().contains("No Custom Sprite Component Found..", tt::LogKind::Error));
}

TEST_F(SceneFixture, ScaleHelpersTouchOneAxisAndResetAndPlayRestartsATween) {
    build(R"({"name": "Note", "scale": [2, 3, 4], "components": [
                {"type": "TweenPosition", "fields": {"from": [0, 0, 0], "to": [10, 0, 0], "duration": 1, "curve": "Linear"}}]})");
    tt::Object& o = at("/Note");
    // The start scale has three different values, so a helper that wrote the wrong axis would
    // show. Only x and y change here, and z keeps its 4.
    ExtensionMethods::XScaleSetter(o, 5);
    ExtensionMethods::YScaleSetter(o, 6);
    EXPECT_EQ(o.local_scale(), (tt::Vec3{5, 6, 4}));
    EXPECT_EQ(ExtensionMethods::XScaleGetter(o), 5.f);
    EXPECT_EQ(ExtensionMethods::YScaleGetter(o), 6.f);

    auto* tw = o.get_component<tt::TweenPosition>();
    tw->PlayForward();
    seconds(0.5f);
    // Half a second into a linear move from 0 to 10 the object is near x = 5. The restart must put
    // it back at 0 at once, since the position is read before another frame runs.
    ExtensionMethods::ResetAndPlay(tw);
    EXPECT_EQ(o.local_position().x, 0.f);
    EXPECT_TRUE(tw->enabled());
    // A quarter of the one second move covers 2.5 of the 10 units. The tolerance absorbs rounding
    // from adding up frame times.
    seconds(0.25f);
    EXPECT_NEAR(o.local_position().x, 2.5f, 0.01f);
}

TEST_F(SceneFixture, PanelDepthShiftsEverySpriteAndCanvasBelowOnce) {
    struct Case {
        const char* fields;
        int32_t sprite_shift, canvas_shift;
    };
    // With inHundreds the offsets count in steps of 100, so 2 becomes 200 and 5 becomes 500.
    // Without it they are used as given, and a negative one lowers the order.
    const Case cases[] = {
        {R"({"SpriteRenderer_Depth_Offset": 2, "Canvas_Depth_Offset": 5, "inHundreds": true})", 200,
         500},
        {R"({"SpriteRenderer_Depth_Offset": -3, "Canvas_Depth_Offset": 7})", -3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Each case gets its own stage, because a shift changes the sorting orders for good and
        // would add to the next case.
        Stage t;
        t.build(
            R"({"name": "Panel", "components": [{"type": "SpriteRenderer", "fields": {"sortingOrder": 1}},
                      {"type": "PanelDepthManager", "fields": )" +
            std::string(c.fields) + R"(}], "children": [
                    {"name": "Hidden", "active": false, "components": [{"type": "SpriteRenderer", "fields": {"sortingOrder": 4}}],
                     "children": [{"name": "Inner", "components": [{"type": "Canvas", "fields": {"sortingOrder": 10}}]}]},
                    {"name": "Card", "components": [{"type": "Canvas"}, {"type": "SpriteRenderer"}]}]},
                 {"name": "Elsewhere", "components": [{"type": "SpriteRenderer", "fields": {"sortingOrder": 9}}]})");
        // The shift is applied within this first frame, so the orders must be read after it.
        t.frames(1);
        auto order = [&](const char* path) {
            return t.at(path).get_component<tt::SpriteRenderer>()->sortingOrder;
        };
        auto canvas = [&](const char* path) {
            return t.at(path).get_component<tt::Canvas>()->sortingOrder;
        };
        EXPECT_EQ(order("/Panel"), 1 + c.sprite_shift);
        EXPECT_EQ(order("/Panel/Hidden"), 4 + c.sprite_shift) << "inactive ones too";
        // Card sets no sortingOrder, so it starts from 0 and ends at exactly the shift.
        EXPECT_EQ(order("/Panel/Card"), c.sprite_shift);
        EXPECT_EQ(canvas("/Panel/Hidden/Inner"), 10 + c.canvas_shift);
        EXPECT_EQ(canvas("/Panel/Card"), c.canvas_shift);
        EXPECT_EQ(order("/Elsewhere"), 9);
        // Once only: a later child, and later frames, are not shifted.
        tt::Object* late = t.engine.create_object("Late", &t.at("/Panel"));
        late->add_component<tt::SpriteRenderer>();
        t.frames(2);
        EXPECT_EQ(order("/Panel/Late"), 0);
        EXPECT_EQ(order("/Panel"), 1 + c.sprite_shift);
        // The manager's own field ends up holding the offset after the hundreds are applied: 2
        // reads back as 200. Code that reads the field later must not multiply it again.
        EXPECT_EQ(t.at("/Panel").get_component<PanelDepthManager>()->SpriteRenderer_Depth_Offset,
                  c.sprite_shift);
    }
}

TEST_F(SceneFixture, PanelDepthOffsetsThatWouldOverflowStopAtTheLimit) {
    build(
        R"({"name": "Panel", "components": [{"type": "SpriteRenderer", "fields": {"sortingOrder": 5}},
                {"type": "PanelDepthManager", "fields": {"SpriteRenderer_Depth_Offset": 2000000000, "inHundreds": true}}]})");
    frames(1);
    // 2000000000 times 100 is far above the 32-bit limit of 2147483647, and the sprite's own 5
    // still has to be added. Both the product and the sum must stop at the limit, or the order
    // would wrap to a negative number.
    EXPECT_EQ(at("/Panel").get_component<tt::SpriteRenderer>()->sortingOrder, INT32_MAX);
}

}  // namespace
}  // namespace game::test

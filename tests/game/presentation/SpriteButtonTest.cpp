// Press and release tints, the pressed sprite and the click, on world sprites and on images.
#include "Fixture.h"
#include "engine/UI.h"
#include "game/presentation/SpriteButton.h"

namespace game::test {
namespace {

// Drives a SpriteButton with pointer presses and releases and checks the tint, the shown sprite
// and the click it raises. A stage registers three sprites and builds one button named Key as a
// world sprite, as an image in a canvas, or with no graphic. Each test builds the button, which
// also runs its first frame, then queues a pointer event and steps a frame so that it takes
// effect. Colour and sprite are read from whichever graphic Key has, so the same checks serve
// both.
constexpr tt::Color kWhite{1, 1, 1, 1};
// This and kWarm must match the onPress and onRelease arrays in kFields, since the tests compare
// the colours exactly.
constexpr tt::Color kDim{0.7f, 0.7f, 0.7f, 1};
constexpr tt::Color kWarm{1, 0.9f, 0.8f, 1};

struct ButtonStage : Stage {
    // The ids belong to this stage's own engine. A test that makes a stage `t` must compare with
    // t.normal and t.pressed, not with the fixture's members.
    int32_t normal = -1, pressed = -1, other = -1;
    ButtonStage() {
        for (auto [name, id] :
             {std::pair{"normal", &normal}, {"pressed", &pressed}, {"other", &other}}) {
            tt::SpriteDef d;
            d.name = name;
            *id = engine.sprites().add(d);
        }
    }
    // One button at the origin: a world sprite with a collider, an image in a canvas, or neither.
    void button(const std::string& kind, const std::string& fields) {
        // The SpriteButton part is the same for the three kinds; only the graphic and the collider
        // around it differ.
        const std::string sb = R"({"type": "SpriteButton", "fields": )" + fields + "}";
        if (kind == "sprite")
            build(
                R"({"name": "Key", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "normal"}},
                      {"type": "BoxCollider2D", "fields": {"size": [1, 1]}}, )" +
                sb + "]}");
        else if (kind == "image")
            build(R"({"name": "UI", "components": [{"type": "Canvas"}], "children": [
                      {"name": "Key", "components": [{"type": "Rect"}, {"type": "Image", "fields": {"sprite": "normal"}}, )" +
                  sb + "]}]}");
        else
            build(
                R"({"name": "Key", "components": [{"type": "BoxCollider2D", "fields": {"size": [1, 1]}}, )" +
                sb + "]}");
        // The button takes its normal sprite at start, so this frame has to run before a test
        // changes the sprite or presses.
        frames(1);
    }
    // An image button sits under the canvas object UI, the others at the root. One of the paths
    // must exist, so button() has to run first.
    tt::Object& key() {
        return *(engine.find_path("/Key") ? engine.find_path("/Key") : engine.find_path("/UI/Key"));
    }
    // The world sprite is looked up first, then the image. A button of kind "none" has neither, so
    // this and sprite() must not be called for it.
    tt::Color color() {
        if (auto* sr = key().get_component<tt::SpriteRenderer>()) return sr->color;
        return key().get_component<tt::Image>()->color;
    }
    int32_t sprite() {
        if (auto* sr = key().get_component<tt::SpriteRenderer>()) return sr->sprite.id;
        return key().get_component<tt::Image>()->sprite.id;
    }
    // The event is only queued by the push; the frame after it delivers it to the button under
    // that point.
    void press() {
        engine.input().push_pointer({tt::PointerEvent::Type::Down, 0, {960, 540}});
        frames(1);
    }
    void release(tt::Vec2 at = {960, 540}) {
        engine.input().push_pointer({tt::PointerEvent::Type::Up, 0, at});
        frames(1);
    }
};
using SpriteButtons = On<ButtonStage>;

// This is a printf format: the %s takes the value of SpriteHovers, and a literal percent sign
// added here would have to be doubled.
const char* kFields =
    R"({"onPress": [0.7, 0.7, 0.7, 1], "onRelease": [1, 0.9, 0.8, 1], "SpriteHovers": %s,
    "onPressSprite": "pressed", "onClick": [{"target": ".", "op": "TestClick"}]})";

std::string fields(bool hovers) {
    // The filled text must stay under 512 bytes, because snprintf cuts a longer one and the JSON
    // would end too early.
    char buf[512];
    std::snprintf(buf, sizeof buf, kFields, hovers ? "true" : "false");
    return buf;
}

TEST_F(SpriteButtons, PressAndReleaseTintAndSwapTheSpriteOnEitherGraphic) {
    struct Case {
        const char* kind;
        bool hovers;
        const char* press_log;  // written on a press, or ""
    };
    const Case cases[] = {
        {"sprite", true, "Coming here"},
        {"sprite", false, ""},
        {"image", true, ""},
        {"image", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.hovers ? " hovers" : " tint only"));
        ButtonStage t;
        t.button(c.kind, fields(c.hovers));
        t.press();
        EXPECT_EQ(t.color(), kDim);
        EXPECT_EQ(t.sprite(), c.hovers ? t.pressed : t.normal);
        // An empty press_log has the terminating zero as its first character, so the line is
        // expected 0 times. It appears only for a world sprite with SpriteHovers on.
        EXPECT_EQ(t.log_count("Coming here"), *c.press_log ? 1u : 0u);
        EXPECT_EQ(t.log_count("Key is Showing Click Debug"), 0u)
            << "the click waits for the release";
        t.release();
        EXPECT_EQ(t.color(), kWarm);
        EXPECT_EQ(t.sprite(), t.normal);
        EXPECT_EQ(t.log_count("Key is Showing Click Debug"), 1u);
    }
}

TEST_F(SpriteButtons, AReleaseOutsideRestoresTheGraphicButRaisesNoClick) {
    button("image", fields(true));
    press();
    // The pointer comes up away from the image. The button that took the press must still get the
    // release, or it would stay dimmed with the pressed sprite.
    release({100, 100});
    EXPECT_EQ(color(), kWarm);
    EXPECT_EQ(sprite(), normal);
    EXPECT_EQ(log_count("Key is Showing Click Debug"), 0u);
}

TEST_F(SpriteButtons, TheNormalSpriteIsTheOneAtStart) {
    button("sprite", fields(true));
    // The sprite is changed after the start frame. If the button took its normal sprite at the
    // press, the release would bring back `other` instead.
    key().get_component<tt::SpriteRenderer>()->sprite.id = other;
    press();
    release();
    EXPECT_EQ(sprite(), normal);
}

TEST_F(SpriteButtons, DefaultColoursChangeNothingVisible) {
    // With no fields given, both tints are white and no pressed sprite is set, so a press must not
    // blank the sprite.
    button("sprite", "{}");
    press();
    EXPECT_EQ(color(), kWhite);
    EXPECT_EQ(sprite(), normal);
    release();
    EXPECT_EQ(color(), kWhite);
}

TEST_F(SpriteButtons, WithoutAGraphicPressAndReleaseOnlyWarnButTheClickStillRaises) {
    for (bool hovers : {false, true}) {
        SCOPED_TRACE(hovers ? "hovers" : "tint only");
        ButtonStage t;
        t.button("none", fields(hovers));
        t.press();
        t.release();
        // Press and release together warn twice for the tint alone, and four times when
        // SpriteHovers asks for a sprite swap as well.
        EXPECT_EQ(t.log_count("No Sprite Renderer or UI Image Component Found"), hovers ? 4u : 2u);
        // The collider still receives the pointer, so a missing graphic must not end the handling
        // before the click.
        EXPECT_EQ(t.log_count("Key is Showing Click Debug"), 1u);
        EXPECT_EQ(t.log_count("Coming here"), 0u);
    }
}

}  // namespace
}  // namespace game::test

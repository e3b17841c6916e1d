// The focus ring drawn around the control in focus as that control is drawn: turned with a
// panel that turns, and square again once it stands straight.
#include "Fixture.h"
#include "engine/Input.h"
#include "engine/UI.h"

namespace game::test {
namespace {

TEST(FocusRingLook, TurnsWithATurnedKeyAndFitsItsSize) {
    Stage s;
    s.build(R"({"name": "Canvas", "components": [{"type": "Canvas"},
        {"type": "Rect", "fields": {"width": 1920, "height": 1080}}], "children": [
        {"name": "Panel", "position": [300, 100], "rotation": -25, "children": [
            {"name": "Key", "position": [100, 0], "components": [
                {"type": "Rect", "fields": {"width": 150, "height": 120}}, {"type": "Image"},
                {"type": "Button"}]}]}]},
      {"name": "Front", "components": [{"type": "Canvas", "fields": {"sortingOrder": 500}},
        {"type": "Rect", "fields": {"width": 1920, "height": 1080}},
        {"type": "FocusRing", "fields": {"ring": "Ring", "margin": 14}}], "children": [
        {"name": "Ring", "active": false, "components": [
            {"type": "Rect", "fields": {"width": 200, "height": 200}}, {"type": "Image"}],
         "children": [{"name": "Inner", "components": [
            {"type": "Rect", "fields": {"width": 180, "height": 180}}, {"type": "Image"}]}]}]})");
    s.frames(1);
    s.engine.input().push_key({tt::KeyEvent::Key::Right, true});
    s.frames(1);
    tt::Object& ring = s.at("/Front/Ring");
    ASSERT_TRUE(ring.active_self()) << "an arrow shows the ring";
    auto* rect = ring.get_component<tt::Rect>();
    // The key's middle: turned -25 degrees about the panel's place, 100 px out.
    const float a = -25 * 3.14159265f / 180;
    EXPECT_NEAR(ring.local_position().x, 300 + 100 * std::cos(a), 0.01f);
    EXPECT_NEAR(ring.local_position().y, 100 + 100 * std::sin(a), 0.01f);
    EXPECT_NEAR(ring.local_rotation().z, -25, 0.01f);
    EXPECT_NEAR(rect->width, 150 + 28, 0.01f);
    EXPECT_NEAR(rect->height, 120 + 28, 0.01f);
    EXPECT_NEAR(s.at("/Front/Ring/Inner").get_component<tt::Rect>()->width, 158, 0.01f);

    s.at("/Canvas/Panel").set_local_rotation({});
    s.frames(5);  // looked at again every few frames
    EXPECT_NEAR(ring.local_rotation().z, 0, 0.01f);
    EXPECT_NEAR(ring.local_position().x, 400, 0.01f);
    EXPECT_NEAR(rect->width, 178, 0.01f);
}

}  // namespace
}  // namespace game::test

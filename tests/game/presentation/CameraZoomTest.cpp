// The camera zoom through real frames: its interpolation from saved values, its self-removal,
// and the canvases that zoom with it.
#include <cmath>

#include "Fixture.h"
#include "engine/UI.h"
#include "game/presentation/CameraZoom.h"
#include "game/presentation/ExtensionMethods.h"
#include "game/presentation/ZoomSpot.h"

namespace game::test {
namespace {

using Mode = tt::Canvas::RenderMode;
constexpr float kDt = 1.f / 60;
// One frame adds 0.8 / 60, about 0.0133, so 75 steps make up a full progress of 1, which is 1.25 s
// at 60 frames a second.
constexpr float kStep = kDt * 0.04f * 20;  // progress per frame

// One canvas of each render mode plus an inactive one, so a test can tell which canvases a zoom
// converts and what each returns to. The Tray is a zoom target at (2, -1), and the TrayButton
// reaches it through a scene binding.
struct ZoomStage : Stage {
    ZoomStage() {
        build(R"({"name": "Shop", "components": [{"type": "Canvas"}]},
                 {"name": "Camera2", "components": [{"type": "Canvas", "fields": {"renderMode": "ScreenSpaceCamera"}}]},
                 {"name": "Sign", "components": [{"type": "Canvas", "fields": {"renderMode": "WorldSpace"}}]},
                 {"name": "Dialog", "active": false, "components": [{"type": "Canvas"}]},
                 {"name": "Tray", "position": [2, -1, 0], "components": [{"type": "ZoomSpot", "fields": {"value": 3, "holdSeconds": 2}}]},
                 {"name": "TrayButton", "position": [-5, -3, 0], "components": [
                    {"type": "Rect", "fields": {"width": 1, "height": 1}}, {"type": "Image"},
                    {"type": "Button", "fields": {"onClick": [{"target": "/Tray", "op": "ZoomIn"}]}}]})");
        frames(1);
    }
    tt::Camera& cam() { return *at("/Camera").get_component<tt::Camera>(); }
    tt::Vec3 where() { return at("/Camera").world_position(); }
    // Null means that no zoom is under way. The tests use this as the sign that the camera has
    // come to rest, since the behaviour removes itself there.
    CameraZoom* zoom() { return at("/Camera").get_component<CameraZoom>(); }
    Mode mode(const char* path) { return at(path).get_component<tt::Canvas>()->renderMode; }
};
using Zoom = On<ZoomStage>;

TEST_F(Zoom, MovesLinearlyFromTheSavedPlaceAndSizeAndArrivesAfterOnePointTwoFiveSeconds) {
    ExtensionMethods::ZoomIn(&cam(), {2, 1, 7}, 3);
    ASSERT_NE(zoom(), nullptr);
    EXPECT_TRUE(zoom()->zooming_in()) << "zoomed in before its first frame";
    int moves = 0;
    // The log line of asterisks marks the arrival. The limit of 200 frames ends the loop if it
    // never appears, and the count of moves then fails the test.
    for (int n = 1; n <= 200 && engine.log().count("***********") == 0; ++n) {
        frames(1, kDt);
        // The arrival frame does not move the camera, so it has to leave the loop before it is
        // counted as a move.
        if (engine.log().count("***********")) break;
        ++moves;
        // The first move happens at progress 0, hence n - 1. On frame 16, p is 15 * 0.0133 = 0.2,
        // which puts the camera at (0.4, 0.2) with a size of 5.4 - 2.4 * 0.2 = 4.92.
        const float p = std::min(1.f, (n - 1) * kStep);
        ASSERT_NEAR(where().x, 2 * p, 1e-4) << "frame " << n;
        ASSERT_NEAR(where().y, 1 * p, 1e-4) << "frame " << n;
        // The target was given with z = 7, yet the camera keeps its own depth.
        ASSERT_EQ(where().z, -10.f);
        ASSERT_NEAR(cam().orthographicSize, 5.4f + (3 - 5.4f) * p, 1e-4) << "frame " << n;
        // The checks on frame 21 pass only if the place is worked out from the saved start and the
        // progress, not from where the camera stands at that moment.
        if (n == 20)
            at("/Camera").set_world_position(
                {9, 9, -10});  // pushed aside: back on its path next frame
    }
    // 1.25 s of progress, reached on the 76th move, and the arrival the frame after.
    EXPECT_EQ(moves, 76);
    // The line of plus signs is logged once for each move, so its count has to agree with the 76
    // counted above.
    EXPECT_EQ(engine.log().count("++++++++++"), 76u);
    EXPECT_NEAR(cam().orthographicSize, 3.f, 1e-5);
    ASSERT_NE(zoom(), nullptr) << "a zoomed-in camera keeps its zoom";

    ExtensionMethods::ZoomOut(&cam());
    for (int n = 0; n < 200 && zoom(); ++n) frames(1, kDt);
    EXPECT_EQ(zoom(), nullptr) << "removed itself at rest";
    EXPECT_NEAR(where().x, 0, 1e-5);
    EXPECT_NEAR(where().y, 0, 1e-5);
    EXPECT_NEAR(cam().orthographicSize, 5.4f, 1e-5);
}

// A zoom-out that interrupts a zoom-in does not travel back. The next frame puts the camera
// exactly at rest, and the one after it logs the arrival and removes the behaviour.
TEST_F(Zoom, ZoomOutDuringAZoomInReturnsAtOnceAndRemovesItselfTheFrameAfter) {
    ExtensionMethods::ZoomIn(&cam(), {2, 1, 0}, 3);
    frames(30, kDt);
    ASSERT_GT(where().x, 0.5f);
    ExtensionMethods::ZoomOut(&cam());
    // Drops the lines of the 30 zoom-in frames, so the counts below cover the return alone.
    engine.log().clear();
    frames(1, kDt);
    EXPECT_EQ(where(), (tt::Vec3{0, 0, -10})) << "lastPosition is the rest place";
    EXPECT_EQ(cam().orthographicSize, 5.4f) << "the size saved when the zoom-in began";
    EXPECT_NE(zoom(), nullptr);
    EXPECT_EQ(engine.log().count("++++++++++"), 1u);
    frames(1, kDt);
    EXPECT_EQ(engine.log().count("***********"), 1u);
    EXPECT_EQ(zoom(), nullptr);
}

TEST_F(Zoom, ASecondZoomInRestartsOnlyTheSizeWhileThePlaceRunsOn) {
    ExtensionMethods::ZoomIn(&cam(), {2, 0, 0}, 3);
    frames(31, kDt);  // 31 steps of progress (the first move is at 0)
    ExtensionMethods::ZoomIn(&cam(), {0, 4, 0}, 2);
    frames(1, kDt);
    // The place keeps its progress across the second call: 31 steps give about 0.413, so y is
    // about 1.65 on the way to 4. The size has progress of its own, which starts again at 0.
    const float p = 31 * kStep;
    EXPECT_NEAR(where().x, 0, 1e-4) << "from the rest place towards the new target";
    EXPECT_NEAR(where().y, 4 * p, 1e-4);
    EXPECT_NEAR(cam().orthographicSize, 5.4f, 1e-5) << "the size starts over from the saved one";
}

TEST_F(Zoom, ACameraZoomInTheDataArrivesAtRestOnItsFirstFrameAndGoes) {
    // Has an engine of its own, apart from the fixture's, so the camera and canvases of ZoomStage
    // play no part here.
    Stage s;  // a camera that carries the behaviour from the start
    s.build(
        R"({"name": "Cam2", "components": [{"type": "CameraZoom", "fields": {"toPosition": [1, 1, -10], "value": 2}}]})");
    // The data holds only the zoom behaviour, so the camera it works on is added before the first
    // frame runs.
    s.engine.find_path("/Cam2")->add_component<tt::Camera>();
    s.frames(1);
    EXPECT_EQ(s.engine.find_path("/Cam2")->get_component<CameraZoom>(), nullptr);
    EXPECT_EQ(s.log_count("***********"), 1u);
    EXPECT_EQ(s.log_count("++++++++++"), 0u);
}

TEST_F(Zoom, CanvasesZoomWithTheCameraAndGetTheirOwnRenderingBackAtRest) {
    ExtensionMethods::ZoomIn(&cam(), {2, 1, 0}, 3);
    EXPECT_EQ(mode("/Shop"), Mode::WorldSpace);
    EXPECT_EQ(mode("/Camera2"), Mode::WorldSpace);
    EXPECT_EQ(mode("/Sign"), Mode::WorldSpace);
    EXPECT_EQ(mode("/Dialog"), Mode::ScreenSpaceOverlay) << "inactive canvases are left alone";
    // The indexes rest on order: the fixture puts the main camera first in the scene, and the zoom
    // was added after its Camera component.
    const auto dumped = engine.dump()["scenes"][0]["objects"][0]["components"][1];
    EXPECT_EQ(dumped["type"], "CameraZoom");
    // Three canvases were active when the zoom began. Sign counts among them although it was in
    // world space already, and Dialog is missing because it was inactive.
    EXPECT_EQ(dumped["fields"]["savedCanvases"].size(), 3u) << dumped.dump();
    frames(100, kDt);
    const tt::Vec3 shop_at = at("/Shop").world_position();
    EXPECT_EQ(shop_at, (tt::Vec3{0, 0, 0}))
        << "a world-space interface stays put while the camera moves";
    at("/Dialog").set_active(true);  // shown while zoomed in
    ExtensionMethods::ZoomOut(&cam());
    // The zoom-out also takes in canvases that appeared since the zoom began, so Dialog follows
    // the camera home and must get its overlay mode back like the rest.
    EXPECT_EQ(mode("/Dialog"), Mode::WorldSpace);
    for (int n = 0; n < 200 && zoom(); ++n) {
        frames(1, kDt);
        // The frame that removes the zoom also restores the canvases, so world space can be
        // expected only while the behaviour is still there.
        if (zoom()) {
            ASSERT_EQ(mode("/Shop"), Mode::WorldSpace) << "until the camera is back at rest";
        }
    }
    ASSERT_EQ(zoom(), nullptr);
    EXPECT_EQ(mode("/Shop"), Mode::ScreenSpaceOverlay);
    EXPECT_EQ(mode("/Camera2"), Mode::ScreenSpaceCamera);
    EXPECT_EQ(mode("/Sign"), Mode::WorldSpace);
    EXPECT_EQ(mode("/Dialog"), Mode::ScreenSpaceOverlay);
}

TEST_F(Zoom, TheNextZoomRestsWhereTheCameraStoodWhenItBegan) {
    ExtensionMethods::ZoomIn(&cam(), {2, 1, 0}, 3);
    frames(10, kDt);
    ExtensionMethods::ZoomOut(&cam());
    frames(3, kDt);
    // The first zoom must be gone before the camera is moved, so that the second one starts fresh
    // and saves the new place and size instead of reusing (0, 0) and 5.4.
    ASSERT_EQ(zoom(), nullptr);
    at("/Camera").set_world_position({-1, 0.5f, -10});
    cam().orthographicSize = 6;
    ExtensionMethods::ZoomIn(&cam(), {1, 1, 0}, 3);
    frames(50, kDt);
    ExtensionMethods::ZoomOut(&cam());
    for (int n = 0; n < 200 && zoom(); ++n) frames(1, kDt);
    EXPECT_NEAR(where().x, -1, 1e-5);
    EXPECT_NEAR(where().y, 0.5f, 1e-5);
    EXPECT_NEAR(cam().orthographicSize, 6, 1e-5);
}

// A zoom-out must not add the behaviour or convert a canvas when there is no zoom to end.
TEST_F(Zoom, AZoomOutWithNoZoomUnderWayChangesNothing) {
    ExtensionMethods::ZoomOut(&cam());
    frames(2, kDt);
    EXPECT_EQ(zoom(), nullptr);
    EXPECT_EQ(mode("/Shop"), Mode::ScreenSpaceOverlay);
}

TEST_F(Zoom, AZoomSpotBoundToAButtonZoomsOntoItselfForItsHoldTime) {
    const tt::Vec2 s = stage_of(-5, -3);
    // Press and release are queued together and handled in a single frame, which is enough for the
    // click to run the binding and add the zoom.
    engine.input().push_pointer({tt::PointerEvent::Type::Down, 0, s});
    engine.input().push_pointer({tt::PointerEvent::Type::Up, 0, s});
    frames(1, kDt);
    ASSERT_NE(zoom(), nullptr);
    // Longer than the 1.25 s of travel but within the 2 s hold, so the camera stands still on the
    // Tray at the size given by its value field.
    seconds(1.5f, kDt);
    EXPECT_NEAR(where().x, 2, 1e-4);
    EXPECT_NEAR(where().y, -1, 1e-4);
    EXPECT_NEAR(cam().orthographicSize, 3, 1e-4);
    seconds(2.0f, kDt);
    EXPECT_EQ(zoom(), nullptr) << "back at rest after the hold and the way back";
    EXPECT_NEAR(where().x, 0, 1e-5);
    EXPECT_EQ(mode("/Shop"), Mode::ScreenSpaceOverlay);
}

TEST_F(Zoom, HidingAZoomSpotMidZoomBringsTheCameraHome) {
    at("/Tray").get_component<ZoomSpot>()->ZoomIn();
    frames(40, kDt);
    at("/Tray").set_active(false);  // its screen went away
    for (int n = 0; n < 200 && zoom(); ++n) frames(1, kDt);
    EXPECT_EQ(zoom(), nullptr);
    EXPECT_NEAR(where().x, 0, 1e-5);
    EXPECT_EQ(mode("/Shop"), Mode::ScreenSpaceOverlay);
    // The spot must work again after being hidden. The zoom is then left unfinished on purpose:
    // the test ends by tearing down the engine while the zoom, its saved canvases and the spot's
    // hold are still live.
    at("/Tray").set_active(true);
    at("/Tray").get_component<ZoomSpot>()->ZoomIn();
    frames(10, kDt);  // the engine goes away mid-zoom
}

}  // namespace
}  // namespace game::test

#pragma once
// A headless engine with every game behaviour registered, a camera at rest on the origin and a
// small scene built from text.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "game/Game.h"

namespace game::test {

struct Stage {
    tt::Engine engine;
    tt::SceneLoader loader{engine};

    Stage() {
        register_all(engine.registry());
        engine.log().keep_in_memory(true);
        engine.services().events.keep_in_memory(true);
    }

    // `objects` is the body of the scene's object list; a main camera comes first.
    void build(const std::string& objects) {
        const std::string text = R"({"name": "Fixture", "objects": [
            {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]})" +
                                 std::string(objects.empty() ? "" : ",\n") + objects + "]}";
        std::string error;
        ASSERT_TRUE(loader.build_scene_text("scene.json", text, error)) << error;
    }
    tt::Object& at(const std::string& path) {
        tt::Object* o = engine.find_path(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    void frames(int n, float dt = 1.f / 60) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    void seconds(float s, float dt = 1.f / 60) {
        const int n = static_cast<int>(s / dt + 0.5f);
        frames(n, dt);
    }

    // Pointer input in world units (the camera at rest: 100 px a unit, origin at the centre).
    static tt::Vec2 stage_of(float x, float y) { return {960 + 100 * x, 540 - 100 * y}; }
    void down(float x, float y) {
        engine.input().push_pointer({tt::PointerEvent::Type::Down, 0, stage_of(x, y)});
    }
    void move(float x, float y) {
        engine.input().push_pointer({tt::PointerEvent::Type::Move, 0, stage_of(x, y)});
    }
    void up(float x, float y) {
        engine.input().push_pointer({tt::PointerEvent::Type::Up, 0, stage_of(x, y)});
    }

    size_t log_count(const std::string& line) { return engine.log().count(line); }
    size_t event_count(const std::string& line) { return engine.services().events.count(line); }
};

// A test case on a stage; table-driven cases make a fresh `Stage` (or a derived one) per row.
template <class S = Stage>
struct On : ::testing::Test, S {};
using SceneFixture = On<>;

}  // namespace game::test

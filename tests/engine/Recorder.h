/*
 * Gives tests one process-wide journal of what the engine did and in what order: the hooks and
 * operations of a Recorder append the event, a space and the recorder's label. EngineFixture
 * registers the component on a new engine and empties the journal, so making a second fixture also
 * wipes what the first one logged. Tests step the engine through it and then compare the journal.
 */
#pragma once
// A component that writes down every hook it gets, for lifecycle and frame-order tests.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/UI.h"

namespace tt::test {

using List = std::vector<std::string>;

// A static inside an inline function is a single object for the whole program, so all test files
// share it; the reference lets them clear it.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Component {
    TT_COMPONENT(Recorder)
  public:
    std::string label = "A";
    Ref<Object> other;
    Ref<Recorder> peer;
    int32_t counter = 0;
    int32_t working = 0;
    // The split matters: entries passed to d are scene data that can be loaded and cloned, while
    // d.state entries show up only in dumps.
    void describe(Describer& d) override {
        d("label", label)("other", other)("peer", peer)("counter", counter);
        d.state("working", working);
    }
    void operations(Ops& ops) override {
        ops.add("Ping", [this] { note("ping"); });
        ops.add_object(
            "Take", [this](Object* o) { note(std::string("take ") + (o ? o->name() : "none")); });
        ops.add_string("Say", [this](const std::string& s) { note("say " + s); });
        ops.add("DestroySelf", [this] {
            // Noting after destroy works because the object lives until the end of the frame.
            engine().destroy(&object());
            note("destroy-self");
        });
        ops.add("HideSelf", [this] {
            object().set_active(false);
            note("hide-self");
        });
    }
    void note(const std::string& what) { journal().push_back(what + " " + label); }
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        if (log_updates) note("update");
    }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
    void on_trigger_enter(BoxCollider2D& o) override { note("trigger " + o.object().name()); }
    void on_collision_enter(const Collision2D& c) override {
        note("collision " + c.collider->object().name());
    }
    bool handles_pointer() const override { return pointer; }
    void on_pointer_down(const PointerData&) override { note("down"); }
    void on_pointer_up(const PointerData&) override { note("up"); }
    void on_pointer_click(const PointerData&) override { note("click"); }
    void on_drag(const PointerData& p) override {
        if (drag_moves) object().set_world_position(p.world);
        if (log_drags) note("drag");
    }
    bool log_updates = false;
    bool pointer = false;
    bool drag_moves = false;
    bool log_drags = false;
};

// An engine with the recorder registered and the journal empty.
struct EngineFixture {
    Engine engine;
    EngineFixture() {
        engine.registry().add<Recorder>();
        engine.log().keep_in_memory(true);
        journal().clear();
    }
    void frames(int n, float dt = 1.f / 60) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    // Adding 0.5 rounds to the nearest frame count, so a quotient of 29.9999 still gives 30
    // frames.
    void seconds(float s, float dt = 1.f / 60) { frames(static_cast<int>(s / dt + 0.5f), dt); }
};

}  // namespace tt::test

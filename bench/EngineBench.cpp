// The engine's own costs: one frame of a busy scene and a clone of a large subtree.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Tween.h"
#include "engine/UI.h"

namespace {

// Changes its object's rotation on every step in which time passes, so the scene never settles
// into an idle one.
class Spinner : public tt::Component {
    TT_COMPONENT(Spinner)
  public:
    float speed = 1;
    tt::Ref<tt::Object> target;
    // The target is the object's own group, so a clone of the canvas meets references that point
    // inside the copied subtree.
    void describe(tt::Describer& d) override { d("speed", speed)("target", target); }
    void update() override {
        auto r = object().local_rotation();
        r.z += speed * engine().time().delta;
        object().set_local_rotation(r);
    }
};

// 1,000 objects in groups of ten, each with a rectangle, an image and a behaviour; every tenth
// also has a looping tween and a collider.
void build(tt::Engine& e, int objects) {
    e.create_object("Main Camera")->add_component<tt::Camera>();
    tt::Object* canvas = e.create_object("Canvas");
    canvas->add_component<tt::Canvas>();
    tt::Object* group = nullptr;
    for (int i = 0; i < objects; ++i) {
        // Groups come on top of the count asked for: 1,000 objects bring 100 groups, besides the
        // canvas and the camera.
        if (i % 10 == 0) group = e.create_object("group" + std::to_string(i), canvas);
        tt::Object* o = e.create_object("o" + std::to_string(i), group);
        // Forty to a row, 40 apart, rows 30 apart: object 0 is at (-800, -400), 39 at (760, -400)
        // and 40 at (-800, -370).
        o->set_local_position({float(i % 40) * 40 - 800, float(i / 40) * 30 - 400, 0});
        o->add_component<tt::Rect>()->SetSize(30, 30);
        o->add_component<tt::Image>();
        o->add_component<Spinner>()->target = tt::Ref<tt::Object>(group);
        if (i % 10 == 0) {
            auto* t = o->add_component<tt::TweenScale>();
            t->to = {1.2f, 1.2f, 1};
            t->style = tt::Tween::Style::PingPong;
            o->add_component<tt::BoxCollider2D>()->isTrigger = true;
        }
    }
}

void BM_Frame1000Objects(benchmark::State& state) {
    tt::Engine e;
    build(e, 1000);
    // The first frame runs before the timer, so whatever it does once isn't measured.
    e.step(1.f / 60);
    for (auto _ : state) e.step(1.f / 60);
    state.counters["objects"] = double(e.live_object_count());
}
BENCHMARK(BM_Frame1000Objects)->Unit(benchmark::kMicrosecond);

void BM_DrawList1000Objects(benchmark::State& state) {
    tt::Engine e;
    build(e, 1000);
    e.step(1.f / 60);
    // One list serves every pass, so its storage can be reused as it would be from frame to frame.
    tt::DrawList list;
    for (auto _ : state) e.build_draw_list(list);
    state.counters["items"] = double(list.items.size());
}
BENCHMARK(BM_DrawList1000Objects)->Unit(benchmark::kMicrosecond);

void BM_Clone200ObjectSubtree(benchmark::State& state) {
    tt::Engine e;
    e.registry().add<Spinner>();
    build(e, 200);
    e.step(1.f / 60);
    // The canvas holds 200 objects in 20 groups, so each clone makes 221 objects with the canvas
    // itself.
    tt::Object* canvas = e.find_path("/Canvas");
    for (auto _ : state) {
        tt::Object* copy = e.instantiate(*canvas);
        // Only the clone is timed. The copy is destroyed off the clock, with a step of no game
        // time, or each pass would add another canvas to the scene.
        state.PauseTiming();
        e.destroy(copy);
        e.step(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Clone200ObjectSubtree)->Unit(benchmark::kMicrosecond);

}  // namespace

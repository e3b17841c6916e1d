// Cloning, lookups, contacts and pointer routing on small scenes.
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/UI.h"

namespace tt::test {
namespace {

struct Objects : ::testing::Test, EngineFixture {};

// Two references stay within the item subtree (top to label and its Recorder) and two leave it
// (label to outside), one Object and one component reference on each side. That covers both kinds
// of Ref across the boundary of what gets copied.
TEST_F(Objects, CloneRemapsInnerReferencesAndKeepsOuterOnes) {
    Object* outside = engine.create_object("outside");
    auto* out_rec = outside->add_component<Recorder>();
    Object* root = engine.create_object("item");
    Object* child = engine.create_object("label", root);
    auto* top = root->add_component<Recorder>();
    auto* inner = child->add_component<Recorder>();
    top->other = Ref<Object>(child);
    top->peer = Ref<Recorder>(inner);
    inner->other = Ref<Object>(outside);
    inner->peer = Ref<Recorder>(out_rec);
    top->counter = 7;
    // Recorder::describe lists counter as scene data but working through d.state, so cloning must
    // carry over the 7 and leave the copy's working at its initial 0.
    top->working = 99;
    frames(1);

    Object* copy = engine.instantiate(*root);
    ASSERT_EQ(copy->name(), "item(Clone)");
    Object* copy_child = copy->find("label");
    ASSERT_NE(copy_child, nullptr);
    EXPECT_EQ(copy_child->name(), "label") << "only the top of the copy is renamed";
    auto* ctop = copy->get_component<Recorder>();
    auto* cinner = copy_child->get_component<Recorder>();
    EXPECT_EQ(ctop->other.get(), copy_child);
    EXPECT_EQ(ctop->peer.get(), cinner);
    EXPECT_EQ(cinner->other.get(), outside);
    EXPECT_EQ(cinner->peer.get(), out_rec);
    EXPECT_EQ(ctop->counter, 7) << "scene data is copied";
    EXPECT_EQ(ctop->working, 0) << "working state is not";
}

TEST_F(Objects, ReferencesSeeTheirTargetDie) {
    Object* a = engine.create_object("a");
    auto* r = engine.create_object("b")->add_component<Recorder>();
    r->other = Ref<Object>(a);
    // destroy only marks the object for now: the Ref still resolves until the step has run, and
    // reads null afterwards. Code may therefore go on using the object for the rest of the frame.
    engine.destroy(a);
    EXPECT_EQ(r->other.get(), a) << "destruction waits for the end of the frame";
    frames(1);
    EXPECT_EQ(r->other.get(), nullptr);
}

TEST_F(Objects, LookupsFindActiveObjectsOnly) {
    // The tag is on a and b, the Recorder on b and c. With c inactive, the component count is 1,
    // and the tag lookup for a single object gives the earlier of its two matches.
    Object* a = engine.create_object("a");
    a->set_tag("Clone");
    Object* b = engine.create_object("b");
    b->set_tag("Clone");
    b->add_component<Recorder>();
    Object* c = engine.create_object("c");
    c->add_component<Recorder>();
    c->set_active(false);
    EXPECT_EQ(engine.find_with_tag("Clone"), a);
    EXPECT_EQ(engine.find_all_with_tag("Clone").size(), 2u);
    EXPECT_EQ(engine.count_active<Recorder>(), 1u);
    EXPECT_EQ(&engine.find_first<Recorder>()->object(), b);
    EXPECT_EQ(engine.find_path("/b"), b);
}

TEST_F(Objects, ReparentingKeepsWorldPlacement) {
    Object* p = engine.create_object("p");
    p->set_local_position({10, 5, 0});
    p->set_local_scale({2, 2, 1});
    Object* o = engine.create_object("o");
    o->set_local_position({30, 25, 0});
    // The world position must survive the new parent, so the local one is recomputed as (world -
    // parent position) / parent scale: x is (30 - 10) / 2 = 10 and y is (25 - 5) / 2 = 10.
    o->set_parent(p);
    EXPECT_NEAR(o->local_position().x, 10, 1e-4);
    EXPECT_NEAR(o->local_position().y, 10, 1e-4);
    EXPECT_NEAR(o->world_position().x, 30, 1e-4);
}

// Overlap table: boxes of 2 x 2 at the origin and at an offset.
TEST_F(Objects, TriggerEnterOncePerNewOverlap) {
    struct Case {
        float dx;
        bool overlaps;
    };
    // Each box reaches 1 from its centre, so they overlap while dx is below 1 + 1 = 2. At exactly
    // 2 the edges only touch, which does not count.
    const Case cases[] = {{0, true}, {1.99f, true}, {2.0f, false}, {3, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.dx);
        // A new fixture for each case empties the shared journal too, so the count below belongs
        // to this case alone.
        EngineFixture t;
        Object* a = t.engine.create_object("a");
        a->add_component<BoxCollider2D>()->size = {2, 2};
        a->get_component<BoxCollider2D>()->isTrigger = true;
        auto* rec = a->add_component<Recorder>();
        Object* b = t.engine.create_object("b");
        b->add_component<BoxCollider2D>()->size = {2, 2};
        b->set_local_position({c.dx, 0, 0});
        // The overlap lasts through all three frames, yet one entry at most may appear: the hook
        // tells of the start of an overlap, not of its presence.
        t.frames(3);
        EXPECT_EQ(std::count(journal().begin(), journal().end(), "trigger b A"),
                  c.overlaps ? 1 : 0);
        (void)rec;
    }
    // Leaving and coming back is a new overlap.
    EngineFixture t;
    // Neither box is a trigger here, so the contact arrives as a collision. Only a has a Recorder,
    // hence entries name b first and then the label A.
    Object* a = t.engine.create_object("a");
    a->add_component<BoxCollider2D>()->size = {2, 2};
    a->add_component<Recorder>();
    Object* b = t.engine.create_object("b");
    b->add_component<BoxCollider2D>()->size = {2, 2};
    t.frames(1);
    b->set_local_position({10, 0, 0});
    // This frame lets the engine see the boxes apart, 10 against a reach of 2. Without it the
    // return to the origin would look like one unbroken overlap.
    t.frames(1);
    b->set_local_position({0, 0, 0});
    t.frames(1);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "collision b A"), 2);
    // Switching the collider off ends the contact just as moving away does, so switching it on
    // again over the same spot makes the third entry.
    b->get_component<BoxCollider2D>()->set_enabled(false);
    t.frames(1);
    b->get_component<BoxCollider2D>()->set_enabled(true);
    t.frames(1);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "collision b A"), 3);
}

struct Pointer : ::testing::Test, EngineFixture {
    Object* canvas;
    // The boxes need a canvas to hang from and a camera, so both are made and stepped once before
    // a test adds anything.
    Pointer() {
        engine.create_object("Main Camera")->add_component<Camera>();
        canvas = engine.create_object("Canvas");
        canvas->add_component<Canvas>();
        frames(1);
    }
    // A 200 x 200 button-like box at stage pixels (cx, cy) measured from the stage centre.
    Recorder* box(const std::string& name, float x, float y, Object* parent = nullptr) {
        Object* o = engine.create_object(name, parent ? parent : canvas);
        o->set_local_position({x, y, 0});
        o->add_component<Rect>()->SetSize(200, 200);
        o->add_component<Image>();
        auto* r = o->add_component<Recorder>();
        // The label makes journal entries name the box, and pointer = true makes handles_pointer
        // accept events that would otherwise pass this object by.
        r->label = name;
        r->pointer = true;
        return r;
    }
    // These helpers only queue an event; a test has to run a frame before it looks for the effect.
    void press(Vec2 s) { engine.input().push_pointer({PointerEvent::Type::Down, 1, s}); }
    void move(Vec2 s) { engine.input().push_pointer({PointerEvent::Type::Move, 1, s}); }
    void release(Vec2 s) { engine.input().push_pointer({PointerEvent::Type::Up, 1, s}); }
};

TEST_F(Pointer, ClickOnlyWhenPressAndReleaseHitTheSameObject) {
    box("left", -400, 0);
    box("right", 400, 0);
    frames(1);
    // Creating the boxes has already logged their lifecycle hooks, which would spoil the exact
    // comparison below.
    journal().clear();
    // The stage centre is (960, 540), so the left box is centred on 960 - 400 = 560 and the right
    // one on 1360.
    press({560, 540});
    release({560, 540});
    frames(1);
    EXPECT_EQ(journal(), (List{"down left", "up left", "click left"}));
    journal().clear();
    press({560, 540});
    // The object that was pressed gets the up even when the pointer is elsewhere by then; the
    // click alone depends on where the release lands.
    release({1360, 540});
    frames(1);
    EXPECT_EQ(journal(), (List{"down left", "up left"}))
        << "released over another object: no click";
    journal().clear();
    // The boxes span 440 to 640 in y, so 100 misses both.
    press({960, 100});
    release({960, 100});
    frames(1);
    EXPECT_TRUE(journal().empty()) << "nothing there";
}

TEST_F(Pointer, TopmostWinsAndPressesBubbleToTheHandler) {
    auto* under = box("under", 0, 0);
    auto* over = box("over", 0, 0);
    frames(1);
    journal().clear();
    press({960, 540});
    release({960, 540});
    frames(1);
    EXPECT_EQ(journal().front(), "down over") << "later in the hierarchy is drawn on top";
    // A child picture without a handler of its own passes the press to its parent.
    Object* hand = engine.create_object("Hand", &under->object());
    // Hand lies over the middle of its parent and has an Image but no Recorder, so the hit must
    // climb to under to find a handler.
    hand->add_component<Rect>()->SetSize(50, 50);
    hand->add_component<Image>();
    // The box on top would otherwise take the press before Hand or under could.
    over->object().set_active(false);
    journal().clear();
    press({960, 540});
    frames(1);
    EXPECT_EQ(journal(), (List{"down under"}));
}

TEST_F(Pointer, DragFollowsThePointerThatPressed) {
    auto* r = box("note", 0, 0);
    // on_drag then puts the object at the pointer's world position with no grab offset, so its
    // centre must land exactly on the pointer.
    r->drag_moves = true;
    frames(1);
    press({960, 540});
    frames(1);
    move({1160, 440});
    frames(1);
    const Vec2 s = engine.world_to_stage(r->object().world_position());
    EXPECT_NEAR(s.x, 1160, 0.01);
    EXPECT_NEAR(s.y, 440, 0.01);
    release({1160, 440});
    // Queued in the same frame as the release but after it, so this move must find the drag
    // already ended.
    move({200, 200});
    frames(2);
    const Vec2 after = engine.world_to_stage(r->object().world_position());
    EXPECT_NEAR(after.x, 1160, 0.01) << "released: the drag is over";
}

}  // namespace
}  // namespace tt::test

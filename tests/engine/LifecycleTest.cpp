/*
 * Checks the order in which component hooks reach the journal as objects are attached, shown,
 * hidden, switched off and destroyed. make() builds an object with a Recorder and hands it to a
 * parent or to the engine, after which the Recorder logs its hooks. The first test walks a table
 * in which each case acts on its own engine and has its journal compared with a written list. The
 * journal outlives those engines, so it is emptied between cases. The last test has a component
 * destroy its own object.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

namespace tt::test {
namespace {

// Built detached, then attached, as the loader and the cloner do.
Recorder* make(Engine& engine, const std::string& label, Object* parent = nullptr,
               bool active = true) {
    auto o = std::make_unique<Object>(engine, label);
    // Done before attaching, so that joining the engine wakes nothing and the hooks wait for
    // set_active(true).
    if (!active) o->set_active(false);
    auto* r = o->add_component<Recorder>();
    r->label = label;
    if (parent)
        parent->adopt_child(std::move(o));
    else
        engine.add_root(std::move(o));
    // Moving the unique_ptr does not move the object, so r stays valid. The parent or the engine
    // owns it now, and the pointer dangles once the object is destroyed.
    return r;
}

struct Lifecycle : ::testing::Test, EngineFixture {
    Recorder* make(const std::string& label, Object* parent = nullptr, bool active = true) {
        // This member hides the free function of the same name, so the call needs test:: to reach
        // it.
        return test::make(engine, label, parent, active);
    }
};

TEST_F(Lifecycle, HooksComeInTheWrittenOrder) {
    struct Case {
        const char* name;
        std::function<void(EngineFixture&)> act;
        List expected;
    };
    const std::vector<Case> cases = {
        {"attach then two frames",
         [](EngineFixture& t) {
             test::make(t.engine, "A")->log_updates = true;
             t.frames(2);
         },
         {"awake A", "enable A", "start A", "update A", "update A"}},
        {"parent before child on activation",
         [](EngineFixture& t) {
             auto* a = test::make(t.engine, "A", nullptr, false);
             // B is active itself but sleeps under its hidden parent. Showing A wakes both with no
             // frame run, and A gets awake and enable before B gets either.
             test::make(t.engine, "B", &a->object());
             a->object().set_active(true);
         },
         {"awake A", "enable A", "awake B", "enable B"}},
        {"inactive object is not awoken until shown",
         [](EngineFixture& t) {
             auto* a = test::make(t.engine, "A", nullptr, false);
             t.frames(1);
             a->object().set_active(true);
             t.frames(1);
         },
         {"awake A", "enable A", "start A"}},
        {"hide and show again: start only once",
         [](EngineFixture& t) {
             auto* a = test::make(t.engine, "A");
             t.frames(1);
             a->object().set_active(false);
             a->object().set_active(true);
             t.frames(1);
         },
         {"awake A", "enable A", "start A", "disable A", "enable A"}},
        {"destroy takes effect at the end of the frame, children first",
         [](EngineFixture& t) {
             auto* a = test::make(t.engine, "A");
             test::make(t.engine, "B", &a->object());
             t.frames(1);
             t.engine.destroy(&a->object());
             // Stands between the request and the frame that carries it out: a hook run directly
             // by destroy() would land before it.
             journal().push_back("marked");
             t.frames(1);
         },
         {"awake A", "enable A", "awake B", "enable B", "start A", "start B", "marked", "disable B",
          "destroy B", "disable A", "destroy A"}},
        {"disabled component: awake but no enable, start or update",
         [](EngineFixture& t) {
             auto o = std::make_unique<Object>(t.engine, "A");
             auto* r = o->add_component<Recorder>();
             r->log_updates = true;
             // Set directly and before attaching, so the first frame leaves just the awake line.
             // The single update in the list comes from the second frame.
             r->enabled_ = false;
             t.engine.add_root(std::move(o));
             t.frames(1);
             r->set_enabled(true);
             t.frames(1);
         },
         {"awake A", "enable A", "start A", "update A"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        List got;
        {
            EngineFixture t;  // each case on a clean engine
            c.act(t);
            // Copied while the engine still lives, so lines logged by its teardown stay out of the
            // comparison; the clear after the block removes them before the next case.
            got = journal();
        }
        journal().clear();
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(Lifecycle, BehaviourMayDestroyItsOwnObjectFromItsHandler) {
    auto* a = make("A");
    frames(1);
    ASSERT_TRUE(a->call("DestroySelf"));
    // The component's own handler has just run, so freeing the object at once would have pulled it
    // from under that call.
    EXPECT_EQ(engine.live_object_count(), 1u) << "still there until the frame ends";
    frames(1);
    EXPECT_EQ(engine.live_object_count(), 0u);
    EXPECT_EQ(journal().back(), "destroy A");
}

}  // namespace
}  // namespace tt::test

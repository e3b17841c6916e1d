// Effects shown for a while: the object itself (reuse) or a clone, with their lifetime sequences.
#include "Fixture.h"
#include "engine/UI.h"
#include "game/presentation/ParticleManager.h"

namespace game::test {
namespace {

// Sparkle is at once the object to reuse and the template to clone. Star names no effect of its
// own and falls back on the manager's, reusing the object for 0.5 s. Pay asks for a clone that
// lives 2 s, half a unit above itself.
struct ParticleStage : Stage {
    ParticleStage() {
        build(
            R"({"name": "Particles", "components": [{"type": "ParticleManager", "fields": {"Appreciation": "/Sparkle"}}]},
                 {"name": "Sparkle", "active": false, "position": [-4, -4, 0], "components": [{"type": "SpriteRenderer"}]},
                 {"name": "Star", "active": false, "position": [3, 2, 0], "components": [
                    {"type": "ParticleSpot", "fields": {"onEnable": true, "lifetime": 0.5}}]},
                 {"name": "Pay", "position": [-2, 1, 0], "components": [
                    {"type": "Rect", "fields": {"width": 1, "height": 1}}, {"type": "Image"},
                    {"type": "ParticleSpot", "fields": {"particle": "/Sparkle", "Instance": true, "lifetime": 2,
                                                        "offset": [0, 0.5, 0]}},
                    {"type": "PointerEvents", "fields": {"onClick": [{"target": ".", "op": "Show"}]}}]})");
        frames(1);
    }
    ParticleManager& pm() { return *ParticleManager::Instance(); }
    tt::Object& sparkle() { return at("/Sparkle"); }
    // Clones are found by name among the scene's root objects. Destroyed ones can still be listed
    // there, so they are left out.
    std::vector<tt::Object*> clones() {
        std::vector<tt::Object*> out;
        for (auto& r : engine.active_scene().roots)
            if (r->name() == "Sparkle(Clone)" && !r->destroyed()) out.push_back(r.get());
        return out;
    }
};
using Particles = On<ParticleStage>;

TEST_F(Particles, TheFirstReuseCallHidesTheObjectWhenItsOwnLifetimeRunsOut) {
    pm().ShowParticle(&sparkle(), 1, {1, 1, 0}, false);
    EXPECT_TRUE(sparkle().active_self());
    EXPECT_EQ(sparkle().world_position(), (tt::Vec3{1, 1, 0}));
    seconds(0.5f);
    // A second call moves the object but does not cancel the first call's countdown. The checks at
    // 0.95 s and 1.05 s lie on either side of the first lifetime's end, long before the second one
    // would run out at 1.5 s.
    pm().ShowParticle(&sparkle(), 1, {2, 2, 0}, false);
    EXPECT_EQ(sparkle().world_position(), (tt::Vec3{2, 2, 0}));
    seconds(0.45f);
    EXPECT_TRUE(sparkle().active_self());
    seconds(0.1f);
    EXPECT_FALSE(sparkle().active_self())
        << "hidden by the first call, half way through the second lifetime";
    EXPECT_EQ(sparkle().world_position(), (tt::Vec3{2, 2, 0}))
        << "it stays in the scene for the next call";
    EXPECT_TRUE(clones().empty());
}

TEST_F(Particles, ClonesLiveTheirOwnLifetimesAndNeverTouchTheTemplate) {
    pm().ShowParticle(&sparkle(), 0.5f, {1, 0, 0}, true);
    pm().ShowParticle(&sparkle(), 1.0f, {0, 1, 0}, true);
    // The checks below count on the clones being listed in the order they were made, so c[0] is
    // the one with the short lifetime.
    auto c = clones();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_TRUE(c[0]->active_self());
    EXPECT_EQ(c[0]->world_position(), (tt::Vec3{1, 0, 0}));
    EXPECT_EQ(c[1]->world_position(), (tt::Vec3{0, 1, 0}));
    EXPECT_EQ(c[0]->parent(), nullptr);
    seconds(0.6f);
    // The list is read again after the wait, because the earlier pointer to the expired clone must
    // not be used any more.
    c = clones();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0]->world_position(), (tt::Vec3{0, 1, 0}));
    seconds(0.5f);
    EXPECT_TRUE(clones().empty());
    // Showing clones leaves the template inactive and in its own place, ready to be copied again.
    EXPECT_FALSE(sparkle().active_self());
    EXPECT_EQ(sparkle().world_position(), (tt::Vec3{-4, -4, 0}));
}

TEST_F(Particles, APauseHoldsTheEffectAndAManagerThatGoesAwayLeavesItShown) {
    pm().ShowParticle(&sparkle(), 0.5f, {1, 1, 0}, false);
    engine.set_time_scale(0);
    // Three seconds of frames at time scale 0 take nothing from the 0.5 s lifetime.
    seconds(3);
    EXPECT_TRUE(sparkle().active_self());
    engine.set_time_scale(1);
    // The countdown ends with the manager that runs it. Nothing is left to hide the effect, so it
    // is still shown a second later, twice its lifetime.
    engine.destroy(&at("/Particles"));
    seconds(1);
    EXPECT_TRUE(sparkle().active_self());
}

TEST_F(Particles, SpotsShowTheEffectWhereTheyStandWhenShownOrTapped) {
    at("/Star").set_active(true);  // a star revealed
    // No frame runs between activating the star and this check: the effect appears during the
    // activation itself.
    EXPECT_TRUE(sparkle().active_self());
    EXPECT_EQ(sparkle().world_position(), (tt::Vec3{3, 2, 0}))
        << "the manager's Appreciation effect by default";
    const tt::Vec2 s = stage_of(-2, 1);
    engine.input().push_pointer({tt::PointerEvent::Type::Down, 0, s});
    engine.input().push_pointer({tt::PointerEvent::Type::Up, 0, s});
    frames(1);
    auto c = clones();
    ASSERT_EQ(c.size(), 1u);
    // Pay stands at (-2, 1), and its offset of 0.5 in y puts the clone at 1.5.
    EXPECT_EQ(c[0]->world_position(), (tt::Vec3{-2, 1.5f, 0}));
    // This outlasts Star's 0.5 s but not Pay's 2 s, so the reused object is hidden while the clone
    // lives on.
    seconds(0.6f);
    EXPECT_FALSE(sparkle().active_self());
    EXPECT_EQ(clones().size(), 1u);
}

TEST(SpotData, OutOfRangeTimesAndSizesAreRefusedAtLoad) {
    struct Case {
        const char* component;
        const char* fragment;
    };
    const Case cases[] = {
        {R"({"type": "ParticleSpot", "fields": {"lifetime": -1}})",
         "lifetime: expected 0..60 seconds"},
        {R"({"type": "ZoomSpot", "fields": {"value": 0}})",
         "value: expected a camera size of 1..20"},
        {R"({"type": "ZoomSpot", "fields": {"holdSeconds": 1000}})",
         "holdSeconds: expected 0..60 seconds"},
    };
    for (const Case& c : cases) {
        Stage t;
        std::string error;
        // Calls the loader directly, because Stage::build asserts that the scene loads and these
        // must be refused.
        EXPECT_FALSE(t.loader.build_scene_text(
            "scene.json",
            std::string(R"({"objects": [{"name": "a", "components": [)") + c.component + "]}]}",
            error));
        // Looks for a fragment only, so the message may carry more text around it, such as where
        // the bad value was found.
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace game::test

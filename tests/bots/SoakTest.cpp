// A hundred levels in a row in one process: every time the child is back at a level list, about
// to press the next level, the game holds the same number of live objects, and the heap has
// grown by less than 2 MB over the whole run.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/bots/ChildBot.h"
#include "app/bots/Harness.h"
#include "tests/game/LevelData.h"

namespace bots_test {
namespace {

TEST(Soak, HundredLevels) {
    app::bots::Harness h(TT_DATA_DIR, 17);
    std::string error;
    ASSERT_TRUE(h.start(error)) << error;
    // A finished game, so that every shop is open and the run cycles through them all.
    tt::ProgressStore& store = h.engine().store();
    for (const game::ShopRow& row : game::shop_table()) {
        const game::ShopTraits& t = row.traits;
        store.set(t.unlockedKey, game::test_data::all_passed(row));
        for (int n = 1; n <= game::test_data::levels_in_data(row.name); ++n)
            store.set(t.unlockMarker + std::to_string(n), 0);
        if (t.nextShopFirstTime) store.set(t.nextShopFirstTime, 2);
    }
    store.set("TermsShown", 1);
    store.set("userConsent", 1);

    struct Mark {
        size_t objects, components, heap;
    };
    std::vector<Mark> marks;
    app::bots::ChildOptions o;
    o.speak = false;
    o.replay_up_to = 3;  // the short levels, 2 or 3 customers each
    o.levels = 100;
    o.before_level = [&](tt::Engine& e) {
        marks.push_back(
            {e.live_object_count(), e.live_component_count(), app::bots::heap_in_use()});
    };
    app::bots::ChildBot child(o);
    h.run(child, 40000, 1.f / 30);

    ASSERT_TRUE(child.done());
    ASSERT_EQ(child.status(), 0);
    EXPECT_EQ(child.levels_ended(), 100);
    EXPECT_EQ(child.failures(), 0);
    ASSERT_EQ(marks.size(), 100u);
    for (size_t i = 1; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].objects, marks[0].objects) << "after level " << i;
        EXPECT_EQ(marks[i].components, marks[0].components) << "after level " << i;
    }
    // Measured from the level list before the second level: the first level fills the caches
    // that last (label texts, sprite lookups) once.
    const long long growth =
        static_cast<long long>(marks.back().heap) - static_cast<long long>(marks[1].heap);
    EXPECT_LT(growth, 2 << 20) << "heap " << marks[1].heap << " -> " << marks.back().heap;
    RecordProperty("heap_growth_bytes", std::to_string(growth));
    std::printf(
        "soak: 100 levels, %zu live objects at every level list, heap %zu -> %zu bytes (%+lld)\n",
        marks[0].objects, marks[1].heap, marks.back().heap, growth);
}

}  // namespace
}  // namespace bots_test

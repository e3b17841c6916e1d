// The rules the monkey checks, each broken on purpose in a real level: the watch must name it.
#include <gtest/gtest.h>

#include "app/bots/Harness.h"
#include "engine/UI.h"
#include "game/Invariants.h"
#include "game/checkout/Shops.h"
#include "game/framework/MenuManager.h"
#include "game/screens/LevelStart.h"

namespace bots_test {
namespace {

// Plays a real beverage level 1 through the bots' harness and checks that the watch reports each
// rule broken by hand. SetUp starts the game, enters the level and requires a first check with no
// report, so a later one comes from what the test did. Tests then change the shop, engine or menu
// state directly and compare the text from the check, where empty means nothing is broken. One
// watch serves all checks of a test.
class Invariants : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(h.start(error, 1)) << error;
        h.engine().step(dt);
        ASSERT_TRUE(game::start_level(h.engine(), "beverage", 1, error)) << error;
        step();
        shop = game::BeverageScene::Instance();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
        // without checking it.
        ASSERT_NE(shop, nullptr);
        ASSERT_EQ(broken(), "");
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) h.engine().step(dt);
    }
    std::string broken() { return watch.check(h.engine()); }
    // Steps until the watch reports something or `seconds` pass.
    std::string run(float seconds) {
        // At 60 frames a second, run(3) checks after each of about 180 frames, so a break that
        // would clear later is still caught.
        for (int n = int(seconds / dt); n > 0; --n) {
            step();
            if (std::string b = broken(); !b.empty()) return b;
        }
        return {};
    }

    app::bots::Harness h{TT_DATA_DIR, 3};
    game::InvariantWatch watch;
    game::ShopController* shop = nullptr;
    float dt = 1.f / 60;
};

TEST_F(Invariants, PlayingALevelBreaksNothing) {
    shop->Play();
    EXPECT_EQ(run(30), "");
}

TEST_F(Invariants, TimeScaleOtherThanZeroOrOne) {
    h.engine().set_time_scale(0.5f);
    EXPECT_NE(broken().find("time scale is 0.5"), std::string::npos);
}

TEST_F(Invariants, NotesPendingBelowZero) {
    shop->noteCount = -1;
    EXPECT_EQ(broken(), "notes pending is -1, below 0");
}

TEST_F(Invariants, LabelsThatHoldNumbers) {
    // In turn: a trailing letter, no text, a sign without digits, a fraction, and a number beyond
    // 32 bits.
    const std::pair<tt::Ref<tt::Text>*, const char*> cases[] = {{&shop->totalCoins, "12a"},
                                                                {&shop->billTotal, ""},
                                                                {&shop->remainingAmount, "-"},
                                                                {&shop->servedCustomers, "1.5"},
                                                                {&shop->itemPrice, "99999999999"}};
    for (auto& [label, text] : cases) {
        const std::string kept = (*label)->text;
        (*label)->text = text;
        EXPECT_NE(broken().find(std::string("holds \"") + text + "\", not \""), std::string::npos)
            << text;
        (*label)->text = kept;
        // With the old text back the watch must fall silent, or this case would spill into the
        // next.
        EXPECT_EQ(broken(), "");
    }
}

TEST_F(Invariants, NavigationStackEmpty) {
    game::MenuManager::Existing()->navigationStack.clear();
    EXPECT_EQ(broken(), "navigation stack is empty");
}

TEST_F(Invariants, BillCreditedTwice) {
    shop->Play();
    ASSERT_EQ(run(3), "");
    shop->GiveCoins();
    EXPECT_EQ(broken(), "");
    // No frame passes between the two calls, so the same bill is credited again.
    shop->GiveCoins();
    EXPECT_NE(broken().find("credited 2 times"), std::string::npos);
}

TEST_F(Invariants, CustomerHandedOverTwice) {
    shop->Play();
    ASSERT_EQ(run(3), "");
    const int32_t first = shop->customersCalled;
    shop->ResetItems();
    ASSERT_EQ(broken(), "");
    // The hand-over calls the next customer; as if the game had not counted that call, the
    // count is set back, and the same customer is handed over again.
    for (int n = 0; n < 600 && shop->customer_leaving(); ++n) step();
    // The loop gives up after 600 frames, 10 s of game time; a customer still leaving then fails
    // here.
    ASSERT_FALSE(shop->customer_leaving());
    shop->customersCalled = first;
    // The label goes back with the count so the two agree and only the repeated hand-over is left
    // to report.
    shop->servedCustomers->text = std::to_string(first);
    ASSERT_EQ(broken(), "");
    shop->ResetItems();
    EXPECT_NE(broken().find("customer " + std::to_string(first) + " handed over 2 times"),
              std::string::npos);
}

}  // namespace
}  // namespace bots_test

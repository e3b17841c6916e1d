// The hands show every move of the payment, and only moves the game takes. A tap is the move
// (the piece glides to its place), so a hand taps on the spot where the piece lies.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <numeric>

#include "ShopDriver.h"
#include "game/checkout/LevelProperties.h"
#include "game/presentation/HandPulse.h"

namespace checkout_test {
namespace {

using game::GameState;

// Up to the tapped wallet, with the notes fanned out and the tray grown.
void pay(ShopDriver& d) {
    ASSERT_TRUE(d.serve_until_wallet());
    d.press(d.wallet_to_tap());
    d.run(1);
}

// Follows the money hand once: a tap where it taps. The note moved.
tt::Object* follow_money_hand(ShopDriver& d) {
    tt::Vec2 a, b;
    if (!d.hand_path("HandMoney", a, b)) return nullptr;
    tt::Object* note = d.under(a);
    if (note) d.tap_point(a);
    return note;
}

// The live scene as the dump writes it: the object at this path under the shop screen.
nlohmann::json dumped(ShopDriver& d, const nlohmann::json& scene,
                      const std::vector<std::string>& path) {
    const std::string shop = d.shop()->object().name();
    std::function<const nlohmann::json*(const nlohmann::json&)> find =
        [&](const nlohmann::json& o) -> const nlohmann::json* {
        if (o.value("name", "") == shop) {
            const nlohmann::json* at = &o;
            for (const std::string& name : path) {
                const nlohmann::json* next = nullptr;
                for (auto& c : (*at)["children"])
                    if (c.value("name", "") == name) next = &c;
                if (!next) return nullptr;
                at = next;
            }
            return at;
        }
        if (o.contains("children"))
            for (auto& c : o["children"])
                if (auto* r = find(c)) return r;
        return nullptr;
    };
    for (auto& sc : scene["scenes"])
        for (auto& o : sc["objects"])
            if (auto* r = find(o)) return *r;
    return {};
}
std::vector<float> field(const nlohmann::json& o, const char* type, const char* name) {
    for (auto& c : o["components"])
        if (c["type"] == type) return c["fields"][name].get<std::vector<float>>();
    return {};
}

// Beverage prices: item 3 is 7, 7 is 12, 9 is 20.
TEST(Guidance, TheMoneyHandComesBackForEveryNote) {
    ShopDriver d;
    auto* s = level_of(d, {{3, 7, 9, 9, 9}});  // 79: a 50, a 20 and a 10, change 1
    pay(d);
    for (const char* value : {"50", "20", "10"}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(d.hands_shown(), std::vector<std::string>{"HandMoney"});
        tt::Vec2 a, b;
        ASSERT_TRUE(d.hand_path("HandMoney", a, b));
        tt::Object* note = d.under(a);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->name(), std::string(value) + "Note(Clone)");
        EXPECT_EQ(a, b) << "a tap, not a path";
        // The dump says the same: the hand taps on the note's place in the fan.
        const nlohmann::json scene = d.e.dump();
        const nlohmann::json hand = dumped(d, scene, {"HandMoney"});
        const nlohmann::json wallet = dumped(d, scene, {"wallet"});
        const nlohmann::json shown = dumped(d, scene, {"wallet", note->name()});
        ASSERT_TRUE(hand.value("active", false));
        const auto from = field(hand, "TweenPosition", "from");
        const auto to = field(hand, "TweenPosition", "to");
        const auto fan = field(shown, "TweenPosition", "to");
        ASSERT_EQ(from.size(), 3u);
        EXPECT_FLOAT_EQ(from[0], wallet["position"][0].get<float>() + fan[0]);
        EXPECT_FLOAT_EQ(from[1], wallet["position"][1].get<float>() + fan[1]);
        EXPECT_EQ(to, from);
        const int before = s->noteCount;
        d.tap_point(a);
        EXPECT_EQ(s->noteCount, before - 1) << "the move shown is one the game takes";
    }
    EXPECT_EQ(d.hands_shown(), std::vector<std::string>{"HandMoneyReturn"});
}

TEST(Guidance, ANoteDroppedWrongKeepsItsHand) {
    ShopDriver d;
    auto* s = level_of(d, {{9, 9}});  // 40: two 20s
    pay(d);
    tt::Vec2 a, b;
    ASSERT_TRUE(d.hand_path("HandMoney", a, b));
    tt::Object* note = d.under(a);
    d.drag(note, d.at("MoneyTray/10"));
    EXPECT_EQ(s->noteCount, 2);
    d.run(1.5f);  // it drifts home
    tt::Vec2 a2, b2;
    ASSERT_TRUE(d.hand_path("HandMoney", a2, b2));
    EXPECT_EQ(d.under(a2), note);
    EXPECT_EQ(a2, b2);
}

TEST(Guidance, AHandLeftWaitingPulsesUntilItsMoveChanges) {
    ShopDriver d;
    level_of(d, {{9, 9}});
    pay(d);
    auto* pulse = d.at("HandMoney")->get_component<game::HandPulse>();
    ASSERT_NE(pulse, nullptr);
    EXPECT_FALSE(pulse->pulsing());
    d.press(d.at("HUD/CoinsBox"));  // something else
    d.run(3.2f);
    EXPECT_TRUE(pulse->pulsing());
    follow_money_hand(d);
    d.step();
    EXPECT_FALSE(pulse->pulsing()) << "a new note to place";
    EXPECT_EQ(d.at("HandMoney")->local_scale().x, 1.f);
}

// The change hand starts on the pile of the coin to give next, largest useful coin first, and
// comes back until the change is complete; with no change owed there is none. The box above the
// purse counts up from the price to the amount paid, as the voice does, and says its count.
TEST(Guidance, TheChangeHandCountsUpToWhatWasPaid) {
    struct Case {
        std::vector<int32_t> basket;
        std::vector<int> coins;  // the piles the hand starts on, in turn
    };
    const Case cases[] = {
        {{3, 7, 9, 9, 9}, {1}},  // 79 of 80
        {{4}, {2}},              // 8 of 10
        {{3}, {2, 1}},           // 7 of 10
        {{2}, {5}},              // 5 of 10
        {{1}, {5, 2}},           // 3 of 10
        {{6}, {5, 2, 2}},        // 11 of 20
        {{5}, {}},               // 10 of 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.basket));
        ShopDriver d;
        auto* s = level_of(d, {c.basket});
        pay(d);
        while (follow_money_hand(d)) {
        }
        ASSERT_EQ(s->noteCount, 0);
        for (int v : c.coins) {
            ASSERT_EQ(d.hands_shown(), std::vector<std::string>{"HandMoneyReturn"});
            tt::Vec2 a, b;
            ASSERT_TRUE(d.hand_path("HandMoneyReturn", a, b));
            tt::Object* coin = d.under(a);
            ASSERT_NE(coin, nullptr);
            EXPECT_EQ(coin->name(), std::to_string(v) + "(Clone)");
            EXPECT_EQ(a, b);
            const int owed = s->remainingAmountForTempUse;
            const int paid = s->paid;
            EXPECT_EQ(d.label("HUD/OwedBox/Amount"), std::to_string(paid - owed));
            d.tap_point(a);
            EXPECT_EQ(d.label("HUD/OwedBox/Amount"), std::to_string(paid - owed + v));
            if (!s->customer_leaving()) {
                d.run(4);  // the voice has had its say
                auto& said = static_cast<tt::HeadlessAudio&>(d.e.audio()).said;
                said.clear();
                d.press(d.at("HUD/OwedBox"));
                EXPECT_EQ(said, std::vector<std::string>{
                                    "voice/en/" + std::to_string(paid - owed + v) + ".opus"});
            }
            if (s->customer_leaving()) continue;
            EXPECT_EQ(s->remainingAmountForTempUse, owed - v);
        }
        EXPECT_TRUE(s->customer_leaving());
        EXPECT_TRUE(d.hands_shown().empty());
        EXPECT_EQ(d.shown("HUD/OwedBox"), !c.coins.empty());
        EXPECT_EQ(d.label("HUD/ChangeBox/Amount"),
                  std::to_string(std::accumulate(c.coins.begin(), c.coins.end(), 0)))
            << "the change label keeps the whole change";
        // The coins given stay in a row until the customer walks off, 2 s after the last was
        // taken (on its way, some of the tap's glide ago).
        EXPECT_EQ(d.at("HUD/OwedBox/Given")->child_count(), c.coins.size());
        d.run(1.2f);
        EXPECT_EQ(d.shown("HUD/OwedBox"), !c.coins.empty());
        d.run(0.8f);
        EXPECT_FALSE(d.shown("HUD/OwedBox"));
    }
}

TEST(Guidance, PatienceShowsInTheBarsColourAndTheCustomersMood) {
    ShopDriver d;
    auto* s = level_of(d, {{9}});
    tt::Object* c = s->CustomersArray[0].get();
    auto* bar = c->find("ProgressBar/CustomerBar")->get_component<tt::Image>();
    auto* mood = c->find("Mood")->get_component<tt::Image>();
    const struct {
        float fill;
        const char* bar;
        const char* mood;
    } cases[] = {{1, "shop_bar_fill", "shop_mood_content"},
                 {0.5f, "shop_bar_fill", "shop_mood_content"},
                 {0.49f, "shop_bar_fill_yellow", "shop_mood_content"},
                 {0.25f, "shop_bar_fill_yellow", "shop_mood_content"},
                 {0.24f, "shop_bar_fill_red", "shop_mood_impatient"},
                 {0.002f, "shop_bar_fill_red", "shop_mood_impatient"}};
    auto name = [&](tt::SpriteRef r) { return r ? d.e.sprites().at(r.id).name : std::string(); };
    for (auto& k : cases) {
        SCOPED_TRACE(k.fill);
        bar->set_fillAmount(k.fill);
        d.step();
        EXPECT_EQ(name(bar->sprite), k.bar);
        EXPECT_EQ(name(mood->sprite), k.mood);
    }
}

TEST(Guidance, ANoteHeldWhenTheCustomerLeavesSlipsFromTheFinger) {
    ShopDriver d;
    auto* s = level_of(d, {{8, 9}});  // 35: change is owed, so the patience still runs
    pay(d);
    tt::Object* note = d.note_to_place();
    tt::Vec2 a;
    ASSERT_TRUE(d.centre(note, a));
    const tt::Vec3 home = note->local_position();
    d.e.input().push_pointer({tt::PointerEvent::Type::Down, 0, a});
    d.step();
    tt::Vec2 finger = a;
    auto move = [&](float dx) {
        finger.x += dx;
        d.e.input().push_pointer({tt::PointerEvent::Type::Move, 0, finger});
        d.step();
    };
    move(-60);
    ASSERT_GT((note->local_position() - home).sqr_length(), 100.f) << "it follows the finger";
    s->CustomersArray[0]
        ->find("ProgressBar/CustomerBar")
        ->get_component<tt::Image>()
        ->set_fillAmount(0.002f);
    ASSERT_TRUE(d.run_until([&] { return s->customer_leaving(); }, 1));
    for (int i = 0; i < 60; ++i) move(-2);
    EXPECT_FALSE(note->destroyed());
    EXPECT_LT((note->local_position() - home).sqr_length(), 25.f) << "it drifted home";
    d.e.input().push_pointer({tt::PointerEvent::Type::Up, 0, finger});
    d.step();
}

bool shaking(tt::Object* o) {
    for (auto* a : o->get_components<tt::Animation>())
        if (a->kind == tt::Animation::Kind::Wiggle && a->enabled()) return true;
    return false;
}

// A try the game does not take shakes and changes nothing: no log line, and no sound unless a
// parent chose the soft sound for it ("RefusedSound"); a move it takes gets a small happy sound.
// With "SoundOn" 0 the shake stays and the sounds go.
TEST(Guidance, EveryTouchIsAnswered) {
    struct Case {
        int sound_on, refused_sound;  // stored; -1: left to its default
        bool heard_refused;
    };
    for (const Case c :
         {Case{1, -1, false}, Case{1, 1, true}, Case{0, 1, false}, Case{0, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << c.sound_on << " " << c.refused_sound);
        ShopDriver d;
        d.e.store().set("SoundOn", c.sound_on);
        if (c.refused_sound >= 0) d.e.store().set("RefusedSound", c.refused_sound);
        const size_t heard = c.heard_refused ? 1 : 0;
        auto* s = level_of(d, {{1, 7}});  // 12 first, then 3: 15, change 5
        ASSERT_TRUE(d.run_until([&] { return d.key_to_press() != nullptr; }, 20));
        size_t lines = d.e.log().lines().size();
        tt::Object* two = d.at("calculator/2");
        d.press(two);  // the second digit first
        EXPECT_TRUE(shaking(two));
        EXPECT_EQ(d.label("calculator/Display"), "");
        EXPECT_EQ(d.played("refused"), heard);
        EXPECT_EQ(d.played("right"), 0u);
        tt::Object* nine = d.at("calculator/9");
        d.press(nine);  // a grey key
        EXPECT_TRUE(shaking(nine));
        EXPECT_EQ(d.played("refused"), 2 * heard);
        EXPECT_EQ(d.e.log().lines().size(), lines) << "a wrong press writes no line";
        d.press(d.at("calculator/1"));
        EXPECT_EQ(d.played("right"), c.sound_on ? 1u : 0u);
        EXPECT_EQ(d.played("refused"), 2 * heard) << "a key taken is not also refused";
        EXPECT_FALSE(shaking(d.at("calculator/1")));

        ASSERT_TRUE(d.serve_until_wallet());
        d.press(d.wallet_to_tap());
        d.run(1);
        tt::Object* note = d.note_to_place();
        const size_t refused = d.played("refused");
        lines = d.e.log().lines().size();
        d.drag(note, d.at("MoneyTray/10"));  // a 20
        EXPECT_TRUE(shaking(note));
        d.run(0.5f);
        EXPECT_EQ(d.e.log().lines().size(), lines) << "a note refused writes no line";
        EXPECT_EQ(d.played("refused"), refused + heard);
        EXPECT_EQ(s->noteCount, 1);
        d.run(1.5f);
        d.drag(note, d.at("MoneyTray/20"));
        EXPECT_EQ(s->noteCount, 0);

        d.drag(d.coin(5), d.at("wallet"));  // exactly the 5 owed
        EXPECT_TRUE(s->customer_leaving());
    }
}

// The change hand lifts over the piles on its way to the purse: no still frame shows it resting on
// a coin of another pile.
TEST(Guidance, TheChangeHandNeverRestsOnAnotherPile) {
    for (int32_t item : {6, 3, 1}) {  // 11 of 20 (a 5 first), 7 of 10 (a 2), 3 of 10 (a 5)
        SCOPED_TRACE(item);
        ShopDriver d;
        level_of(d, {{item}});
        pay(d);
        while (follow_money_hand(d)) {
        }
        tt::Object* hand = d.at("HandMoneyReturn");
        tt::Vec2 a, b;
        ASSERT_TRUE(d.hand_path("HandMoneyReturn", a, b));
        const std::string pile = d.under(a)->name();
        int frames_over_a_coin = 0;
        for (int n = 0; n < 2 * 60; ++n) {  // a whole sweep of the hand and more
            d.step();
            const tt::Vec2 at =
                d.e.world_to_stage(hand->parent()->world_matrix().apply(hand->local_position()));
            tt::Object* o = d.under(at);
            if (!o || o->tag() != "Clone" || o->parent() != d.at("MoneyTray")) continue;
            ++frames_over_a_coin;
            EXPECT_EQ(o->name(), pile) << "at frame " << n;
        }
        EXPECT_GT(frames_over_a_coin, 0) << "it starts on its own pile";
    }
}

// For a price of 12 with more items to come, 1, 2 and Plus may all be pressed, but only the key
// under the hand looks lit; the others look like any key that is not.
TEST(Guidance, OnlyTheKeyUnderTheHandLooksLit) {
    ShopDriver d;
    level_of(d, {{1, 7}});  // 12 first
    ASSERT_TRUE(d.run_until([&] { return d.key_to_press() != nullptr; }, 20));
    auto button = [&](const char* k) {
        return d.at(std::string("calculator/") + k)->get_component<tt::Button>();
    };
    auto lit = [&](const char* k) { return button(k)->tint() == button(k)->normalColor; };
    for (const char* k : {"1", "2", "Plus"}) EXPECT_TRUE(button(k)->interactable) << k;
    struct Step {
        const char* press;  // then
        const char* lit;    // the one key that looks lit
    };
    for (const Step s : {Step{nullptr, "1"}, Step{"1", "2"}, Step{"2", "Plus"}}) {
        SCOPED_TRACE(s.lit);
        if (s.press) d.press(d.at(std::string("calculator/") + s.press));
        for (const char* k : {"0", "1", "2", "3", "7", "9", "Plus", "Total"})
            EXPECT_EQ(lit(k), std::string(k) == s.lit) << k;
        EXPECT_TRUE(d.at(std::string("calculator/") + s.lit + "/Hand")->active_self());
    }
}

TEST(Guidance, ACoinTooBigShakesAndStaysRefused) {
    ShopDriver d;
    auto* s = level_of(d, {{2, 7, 9}});  // 37: change 3
    pay(d);
    while (follow_money_hand(d)) {
    }
    tt::Object* five = d.coin(5);
    const size_t lines = d.e.log().lines().size();
    d.drag(five, d.at("wallet"));
    EXPECT_EQ(d.e.log().lines().size(), lines) << "a coin refused writes no line";
    EXPECT_TRUE(shaking(five));
    EXPECT_FALSE(five->destroyed());
    EXPECT_EQ(s->remainingAmountForTempUse, 3);
    EXPECT_EQ(d.label("HUD/OwedBox/Amount"), "37") << "still at the price";
    EXPECT_TRUE(d.at("HandMoneyReturn")->get_component<game::HandPulse>()->pulsing())
        << "the hand calls again at once";
}

// A whole level: at every frame with a move to make exactly one hand shows, and never two. The
// wallet's hand comes a second after the wallet, as it always has; the wallet grows into view
// meanwhile.
TEST(Guidance, OneHandAtEveryMoment) {
    ShopDriver d(3);
    d.start_level(GameState::BeverageScene, 4);
    ASSERT_TRUE(d.play());
    int frames_with_a_move = 0;
    double wallet_since = -1;
    for (int n = 0; n < 60 * 600 && !d.level_over(); ++n) {
        const auto shown = d.hands_shown();
        ASSERT_LE(shown.size(), 1u) << ::testing::PrintToString(shown);
        game::ShopController* s = d.shop();
        const double now = d.e.time().time;
        if (!d.wallet_to_tap())
            wallet_since = -1;
        else if (wallet_since < 0)
            wallet_since = now;
        const bool wallet_due = wallet_since >= 0 && now - wallet_since > 1.0;
        const bool move =
            !s->customer_leaving() &&
            (d.key_to_press() || d.item_to_pack() || wallet_due || d.note_to_place() ||
             (s->noteCount == 0 && s->remainingAmountForTempUse > 0 &&
              d.at("MoneyTray")->active_in_hierarchy()));
        if (move) {
            ++frames_with_a_move;
            ASSERT_EQ(shown.size(), 1u)
                << "a move is due and no hand shows it: key " << !!d.key_to_press() << " item "
                << !!d.item_to_pack() << " wallet " << !!d.wallet_to_tap() << " note "
                << !!d.note_to_place() << " at " << d.e.time().time;
        }
        if (!d.act()) d.step();
    }
    EXPECT_TRUE(d.level_over());
    EXPECT_GT(frames_with_a_move, 0);
}

}  // namespace
}  // namespace checkout_test

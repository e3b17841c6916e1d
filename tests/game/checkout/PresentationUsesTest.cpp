// What the shops' data borrows from the presentation helpers: a sparkle on each revealed star
// and on a paid bill, a warm tint on the shop's own buttons while held. They are for the eye
// only: a level plays exactly as it does without them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "ShopDriver.h"
#include "engine/Render.h"
#include "game/checkout/LevelProperties.h"
#include "game/presentation/ParticleManager.h"
#include "game/presentation/ParticleSpot.h"
#include "game/presentation/SpriteButton.h"

namespace checkout_test {
namespace {

using game::GameState;

constexpr tt::Color kWarm{1, 0.9f, 0.65f, 1};
constexpr tt::Color kWhite{1, 1, 1, 1};

const GameState kShops[] = {GameState::BeverageScene, GameState::BakeryScene,
                            GameState::FastFoodScene};

// The buttons of a shop screen that tint while held. Calculator keys and the wallet do not: they
// are often switched off, and a tint would invite a press that does nothing.
const char* const kTinted[] = {"HUD/PauseButton",
                               "Briefing/PlayButton",
                               "BlackBG/PauseDialog/Home",
                               "BlackBG/PauseDialog/Replay",
                               "BlackBG/PauseDialog/Resume",
                               "CompleteDialog/Home",
                               "CompleteDialog/Replay",
                               "CompleteDialog/Next",
                               "FailDialog/Home",
                               "FailDialog/Replay",
                               "RateUsDialog/Yes",
                               "RateUsDialog/No"};

// The checkout fixture carries the main scene's particle service, as the game does.
void add_particle_service(ShopDriver& d) {
    d.step();
    ASSERT_EQ(&game::ParticleManager::Instance()->object(), d.e.find_path("/ParticleManager"));
}

// The tray's sparkle is on in the data.
void switch_on_tray_sparkle(ShopDriver& d) {
    tt::Object* spot = d.at("HUD/CoinsBox/CoinAnimation/TraySparkle");
    ASSERT_NE(spot, nullptr);
    ASSERT_TRUE(spot->get_component<game::ParticleSpot>()->enabled());
}

tt::Object* template_of(ShopDriver& d, GameState shop) {
    return d.e.find_path(shop == GameState::BeverageScene ? "/Templates/Beverage"
                         : shop == GameState::BakeryScene ? "/Templates/Bakery"
                                                          : "/Templates/FastFood");
}

void each_object(tt::Object& o, const std::function<void(tt::Object&)>& fn) {
    fn(o);
    for (auto& c : o.children()) each_object(*c, fn);
}

// A level of the given baskets in a shop, played up to its first customer.
game::ShopController* level_of(ShopDriver& d, GameState shop,
                               const std::vector<std::vector<int32_t>>& baskets) {
    const int n = static_cast<int>(baskets.size());
    tt::Object* button =
        shop == GameState::BeverageScene ? d.make_level<game::LevelPropertiesBeverage>(1, 1, 5, n)
        : shop == GameState::BakeryScene ? d.make_level<game::LevelPropertiesBakery>(1, 1, 5, n)
                                         : d.make_level<game::LevelPropertiesFastFood>(1, 1, 5, n);
    auto* s = d.start_made_level(shop, button, 1);
    d.force_baskets(baskets);
    d.play();
    return s;
}

// ---- what is drawn ----
struct Drawn {
    int index = -1;
    tt::Color color;
};
// The item drawn for an object's image: the same picture in the same place.
Drawn drawn(ShopDriver& d, const tt::Object* o) {
    tt::DrawList list;
    d.e.build_draw_list(list);
    auto* im = o->get_component<tt::Image>();
    float x, y, w, h;
    if (!im || !d.e.stage_box(*o, x, y, w, h)) return {};
    for (int i = 0; i < static_cast<int>(list.items.size()); ++i) {
        const tt::DrawItem& it = list.items[static_cast<size_t>(i)];
        if (it.sprite == im->sprite.id && std::abs(it.x + it.w / 2 - (x + w / 2)) < 1 &&
            std::abs(it.y + it.h / 2 - (y + h / 2)) < 1)
            return {i, it.color};
    }
    return {};
}
size_t drawn_sparkle_parts(ShopDriver& d) {
    tt::DrawList list;
    d.e.build_draw_list(list);
    const int32_t glow = *d.e.sprites().find("pres_glow");
    const int32_t star = *d.e.sprites().find("pres_sparkle");
    size_t n = 0;
    for (auto& it : list.items) n += it.sprite == glow || it.sprite == star;
    return n;
}
// The sparkle clones the service would leave at the scene's top: none, the shop's are its own.
size_t loose_sparkles(ShopDriver& d) {
    size_t n = 0;
    for (auto& r : d.e.active_scene().roots) n += r->name() == "Sparkle(Clone)" && !r->destroyed();
    return n;
}
void expect_at(const tt::Object* o, tt::Vec3 where) {
    EXPECT_NEAR(o->world_position().x, where.x, 1e-4);
    EXPECT_NEAR(o->world_position().y, where.y, 1e-4);
}

// ---- input ----
tt::Vec2 centre(ShopDriver& d, const tt::Object* o) {
    tt::Vec2 c{-1, -1};
    EXPECT_TRUE(d.centre(o, c)) << o->name();
    return c;
}
void hold(ShopDriver& d, const tt::Object* o) {
    d.e.input().push_pointer({tt::PointerEvent::Type::Down, 0, centre(d, o)});
    d.step();
}
void release(ShopDriver& d, tt::Vec2 at) {
    d.e.input().push_pointer({tt::PointerEvent::Type::Up, 0, at});
    d.step();
}

TEST(PresentationUses, EveryShopTintsItsOwnButtonsAndNeitherItsKeysNorItsWallet) {
    ShopDriver d;
    ASSERT_TRUE(d.ok) << d.error;
    for (GameState shop : kShops) {
        SCOPED_TRACE(game::to_string(shop));
        tt::Object* screen = template_of(d, shop);
        ASSERT_NE(screen, nullptr);
        std::set<const tt::Object*> tinted;
        for (const char* path : kTinted) {
            SCOPED_TRACE(path);
            tt::Object* o = screen->find(path);
            ASSERT_NE(o, nullptr);
            auto* sb = o->get_component<game::SpriteButton>();
            ASSERT_NE(sb, nullptr);
            EXPECT_EQ(sb->onPress, kWarm);
            EXPECT_EQ(sb->onRelease, kWhite);
            EXPECT_EQ(o->get_component<tt::Button>()->pressedColor, kWhite)
                << "one tint while held, not the warm one and the grey one together";
            tinted.insert(o);
        }
        each_object(*screen, [&](tt::Object& o) {
            if (o.get_component<game::SpriteButton>()) {
                EXPECT_TRUE(tinted.count(&o)) << o.name() << " under " << o.parent()->name();
            }
        });
    }
}

TEST(PresentationUses, AHeldButtonShowsOneWarmTintAndStillDoesItsWork) {
    for (GameState shop : kShops) {
        SCOPED_TRACE(game::to_string(shop));
        ShopDriver d;
        add_particle_service(d);
        d.start_level(shop, 1);
        d.run(1.0f);  // the briefing is down

        tt::Object* play = d.at("Briefing/PlayButton");
        hold(d, play);
        EXPECT_EQ(drawn(d, play).color, kWarm);
        EXPECT_EQ(d.e.time_scale(), 0.f) << "nothing happens before the release";
        release(d, centre(d, play));
        EXPECT_EQ(play->get_component<tt::Image>()->color, kWhite);
        EXPECT_EQ(d.e.time_scale(), 1.f);
        EXPECT_FALSE(d.shown("BlackBG"));
        ASSERT_TRUE(d.run_until([&] { return !d.shown("LoadingPanel"); }, 10));

        // A press that slides off is let go untinted, and does nothing.
        tt::Object* pause = d.at("HUD/PauseButton");
        hold(d, pause);
        EXPECT_EQ(drawn(d, pause).color, kWarm);
        release(d, {960, 700});
        EXPECT_EQ(drawn(d, pause).color, kWhite);
        EXPECT_FALSE(d.shown("BlackBG/PauseDialog"));

        hold(d, pause);
        release(d, centre(d, pause));
        EXPECT_TRUE(d.shown("BlackBG/PauseDialog"));
        EXPECT_EQ(d.e.time_scale(), 0.f);
        tt::Object* resume = d.at("BlackBG/PauseDialog/Resume");
        hold(d, resume);
        EXPECT_EQ(drawn(d, resume).color, kWarm) << "presses are not held up by the pause";
        release(d, centre(d, resume));
        EXPECT_EQ(drawn(d, pause).color, kWhite);
        EXPECT_FALSE(d.shown("BlackBG/PauseDialog"));
        EXPECT_EQ(d.e.time_scale(), 1.f);
    }
}

TEST(PresentationUses, CalculatorKeysKeepTheirOwnGreyAndDimTints) {
    ShopDriver d;
    add_particle_service(d);
    level_of(d, GameState::BeverageScene, {{3}});  // 7
    ASSERT_TRUE(d.run_until([&] { return d.key_to_press() != nullptr; }, 20));
    tt::Object* key = d.key_to_press();
    tt::Object* shut = d.at("calculator/9");
    ASSERT_FALSE(d.pressable("9"));
    const auto* keyb = key->get_component<tt::Button>();
    hold(d, shut);
    EXPECT_EQ(drawn(d, shut).color, shut->get_component<tt::Button>()->disabledColor);
    release(d, centre(d, shut));
    hold(d, key);
    EXPECT_EQ(drawn(d, key).color, keyb->pressedColor);
    release(d, centre(d, key));
    EXPECT_EQ(d.label("calculator/Display"), key->name());
}

TEST(PresentationUses, EachStarSparklesAsItIsRevealedAndTheSparklesGoWithTheScreen) {
    for (GameState shop : kShops) {
        SCOPED_TRACE(game::to_string(shop));
        ShopDriver d;
        add_particle_service(d);
        level_of(d, shop, {{1}});  // the objective is what the one customer brings
        ASSERT_TRUE(d.run_until(
            [&] {
                if (!d.act()) d.step();
                return d.level_over();
            },
            120));
        ASSERT_TRUE(d.shown("CompleteDialog"));
        const char* stars[] = {"starOne", "starTwo", "starThree"};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(stars[i]);
            tt::Object* star = d.at(std::string("CompleteDialog/Stars/") + stars[i]);
            tt::Object* sparkle = d.at("CompleteDialog/Sparkle" + std::to_string(i + 1));
            ASSERT_FALSE(sparkle->active_self());
            ASSERT_TRUE(d.run_until([&] { return star->active_self(); }, 3));
            EXPECT_TRUE(sparkle->active_self()) << "in the frame the star shows";
            expect_at(sparkle, star->world_position());
            EXPECT_GT(drawn(d, sparkle->find("Glow")).index, drawn(d, star).index)
                << "drawn over its star";
            tt::Object* hit = nullptr;
            d.e.pointer_target(centre(d, star), &hit);
            EXPECT_FALSE(hit && hit->is_descendant_of(sparkle)) << "it takes no presses";
        }
        d.run(0.3f);
        EXPECT_FALSE(d.at("CompleteDialog/Sparkle1")->active_self())
            << "the first sparkle is over 1.2 s after its star";
        EXPECT_TRUE(d.at("CompleteDialog/Sparkle3")->active_self());
        EXPECT_EQ(loose_sparkles(d), 0u);
        EXPECT_FALSE(d.e.find_path("/ParticleManager/Sparkle")->active_self());

        // Next while the last sparkle shows: it leaves with the dialog.
        ASSERT_GT(drawn_sparkle_parts(d), 0u);
        d.press(d.at("CompleteDialog/Next"));
        EXPECT_EQ(d.shop(), nullptr);
        EXPECT_EQ(drawn_sparkle_parts(d), 0u);
        d.run(2);
        for (auto& l : d.e.log().lines()) EXPECT_NE(l.kind, tt::LogKind::Error) << l.text;
    }
}

// The coins of a bill are counted as it is paid: with the wallet's tap when no change is owed,
// with the last change coin otherwise. The tray sparkles with the count, and only then: a
// customer who leaves unpaid gets none.
TEST(PresentationUses, APaidBillSparklesOverTheTrayAsItsCoinsAreCounted) {
    struct Case {
        GameState shop;
        std::vector<std::vector<int32_t>> baskets;
        bool pays;
    };
    // In each shop a bill with change (7, 7, 8) and then one without (40, 30, 10).
    const Case cases[] = {{GameState::BeverageScene, {{3}, {9, 9}}, true},
                          {GameState::BakeryScene, {{6}, {10, 9}}, true},
                          {GameState::FastFoodScene, {{3}, {5}}, true},
                          {GameState::BeverageScene, {{3}}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(game::to_string(c.shop)) + (c.pays ? "" : ", unpaid"));
        ShopDriver d;
        add_particle_service(d);
        auto* s = level_of(d, c.shop, c.baskets);
        switch_on_tray_sparkle(d);
        tt::Object* sparkle = d.at("MoneyTray/PaidSparkle");
        ASSERT_NE(sparkle, nullptr);
        if (!c.pays) {
            ASSERT_TRUE(d.serve_until_wallet());
            s->CustomersArray[0]
                ->find("ProgressBar/CustomerBar")
                ->get_component<tt::Image>()
                ->set_fillAmount(0.002f);
        }
        std::string coins = d.label("HUD/CoinsBox/Coins");
        bool was_shown = false;
        int counted = 0, sparkled = 0;
        while (!d.level_over() && d.e.time().time < 300) {
            if (!c.pays || !d.act()) d.step();
            const bool count = d.label("HUD/CoinsBox/Coins") != coins;
            coins = d.label("HUD/CoinsBox/Coins");
            const bool shows = sparkle->active_self() && !was_shown;
            was_shown = sparkle->active_self();
            counted += count;
            sparkled += shows;
            EXPECT_EQ(shows, count) << "at " << d.e.time().time;
            if (shows) {
                expect_at(sparkle, d.at("MoneyTray")->world_position());
                EXPECT_GT(drawn(d, sparkle->find("Glow")).index,
                          drawn(d, d.at("MoneyTray/20")).index)
                    << "over the slots";
            }
        }
        ASSERT_TRUE(d.level_over());
        EXPECT_EQ(counted, c.pays ? static_cast<int>(c.baskets.size()) : 0);
        EXPECT_EQ(sparkled, counted);
        EXPECT_EQ(loose_sparkles(d), 0u);
    }
}

TEST(PresentationUses, ABillPaidWithoutChangeSparklesAtTheWalletsTap) {
    ShopDriver d;
    add_particle_service(d);
    level_of(d, GameState::BeverageScene, {{9, 9}});  // 40: two 20s, nothing back
    switch_on_tray_sparkle(d);
    ASSERT_TRUE(d.serve_until_wallet());
    tt::Object* sparkle = d.at("MoneyTray/PaidSparkle");
    EXPECT_FALSE(sparkle->active_self());
    d.press(d.wallet_to_tap());
    EXPECT_EQ(d.label("HUD/CoinsBox/Coins"), "40");
    EXPECT_TRUE(sparkle->active_self());
    d.run(0.2f);
    expect_at(sparkle, d.at("MoneyTray")->world_position());
    d.run(1.1f);
    EXPECT_FALSE(sparkle->active_self());
}

// A pause right after paying holds the sparkle still, under the pause panel like the rest of
// the shop; leaving from the pause takes it along (time stays stopped on the way out, so a
// sparkle of the service's own would stay behind on the next screen).
TEST(PresentationUses, APauseRightAfterPayingKeepsTheSparkleUnderThePanel) {
    ShopDriver d;
    add_particle_service(d);
    auto* s = level_of(d, GameState::BeverageScene, {{3}, {3}});
    switch_on_tray_sparkle(d);
    ASSERT_TRUE(d.run_until(
        [&] {
            if (!d.act()) d.step();
            return s->customer_leaving();
        },
        60));
    tt::Object* sparkle = d.at("MoneyTray/PaidSparkle");
    ASSERT_TRUE(sparkle->active_self());
    d.press(d.at("HUD/PauseButton"));
    ASSERT_TRUE(d.shown("BlackBG/PauseDialog"));
    d.run(3);
    EXPECT_TRUE(sparkle->active_self());
    EXPECT_LT(drawn(d, sparkle->find("Glow")).index, drawn(d, d.at("BlackBG")).index);
    d.press(d.at("BlackBG/PauseDialog/Replay"));
    EXPECT_EQ(d.shop(), nullptr);
    d.run(2);
    EXPECT_EQ(drawn_sparkle_parts(d), 0u);
    EXPECT_EQ(loose_sparkles(d), 0u);
}

// The same level twice, once with every sparkle spot and press tint of the screen switched off:
// the same log, line for line and frame for frame, the same events and the same progress.
TEST(PresentationUses, ALevelPlaysTheSameWithOrWithoutThem) {
    struct Run {
        std::vector<std::string> log;
        std::vector<std::string> events;
        int32_t stars = 0;
    };
    auto play = [](GameState shop, int level, bool with) {
        ShopDriver d(21);
        add_particle_service(d);
        d.start_level(shop, level);
        if (with) switch_on_tray_sparkle(d);
        if (!with)
            each_object(d.shop()->object(), [](tt::Object& o) {
                for (auto& c : o.components())
                    if (dynamic_cast<game::ParticleSpot*>(c.get()) ||
                        dynamic_cast<game::SpriteButton*>(c.get()))
                        c->set_enabled(false);
            });
        EXPECT_TRUE(d.play_level());
        // A moment later, as a child's press comes: one in the very frame the dialog shows
        // reaches the tint before it has found its image, and it warns.
        d.run(0.5f);
        d.press(d.at("CompleteDialog/Next"));
        Run r;
        for (auto& l : d.e.log().lines()) r.log.push_back(std::to_string(l.time) + " " + l.text);
        r.events = d.e.services().events.lines();
        r.stars = d.e.store().get("StarB1", 0) + d.e.store().get("StarS6", 0) +
                  d.e.store().get("StarF9", 0);
        return r;
    };
    struct Case {
        GameState shop;
        int level;
    };
    for (const Case c : {Case{GameState::BeverageScene, 1}, Case{GameState::BakeryScene, 6},
                         Case{GameState::FastFoodScene, 9}}) {
        SCOPED_TRACE(game::to_string(c.shop));
        const Run with = play(c.shop, c.level, true), without = play(c.shop, c.level, false);
        EXPECT_EQ(with.log, without.log);
        EXPECT_EQ(with.events, without.events);
        EXPECT_EQ(with.stars, 3);
        EXPECT_EQ(without.stars, 3);
    }
}

}  // namespace
}  // namespace checkout_test

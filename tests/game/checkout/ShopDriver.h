#pragma once
// Plays the shops headless through the real input path: presses on the centres of stage boxes
// and drags of items, notes and coins. Used by the checkout tests and by bench/ShopBench.cpp, so
// it depends on nothing but the engine and the game.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/SceneLoader.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "game/Game.h"
#include "game/checkout/ItemPrice.h"
#include "game/checkout/LevelProperties.h"
#include "game/checkout/Shops.h"
#include "game/framework/BaseMenu.h"
#include "game/framework/GameManager.h"
#include "game/framework/MenuManager.h"
#include "game/framework/ShopTable.h"

namespace checkout_test {

// The menu and the selection screen, as far as a shop needs them: something to push.
class CheckoutStandIn : public game::BaseMenu {
    TT_COMPONENT(CheckoutStandIn)
};

inline std::string fixture_path() {
#ifdef TT_SOURCE_DIR
    return std::string(TT_SOURCE_DIR) + "/tests/game/checkout/fixtures/main.json";
#else
    return std::string(TT_DATA_DIR) + "/../tests/game/checkout/fixtures/main.json";
#endif
}

// The fixture with every shop of the shop table: its screen (prefabs/shop/<name>.json) among the
// menus, and its level list under /LevelLists.
inline std::string fixture_with_every_shop() {
    std::ifstream in(fixture_path());
    auto scene = nlohmann::json::parse(in, nullptr, false);
    if (!scene.is_object()) return "";
    for (auto& o : scene["objects"]) {
        const std::string name = o.value("name", "");
        for (const game::ShopRow& row : game::shop_table()) {
            const std::string shop = row.name;
            if (name == "Templates")
                o["children"].push_back(
                    {{"prefab", "prefabs/shop/" + shop + ".json"}, {"name", row.object}});
            else if (name == "LevelLists")
                o["children"].push_back(
                    {{"prefab", "prefabs/levels/" + shop + ".json"}, {"name", shop}});
            else if (name == "MenuManager")
                o["components"][0]["fields"]["menus"].push_back("/Templates/" +
                                                                std::string(row.object));
        }
    }
    return scene.dump(1);
}

class ShopDriver {
  public:
    explicit ShopDriver(uint64_t seed = 7) {
        game::register_all(e.registry());
        e.registry().add<CheckoutStandIn>();
        e.log().keep_in_memory(true);
        e.audio_log().keep_in_memory(true);
        e.random().reseed(seed);
        ok = loader.load_data(TT_DATA_DIR, error) &&
             loader.build_scene_text("fixtures/main.json", fixture_with_every_shop(), error);
        if (ok) step();  // the game manager writes the progress defaults
    }

    tt::Engine e;
    tt::SceneLoader loader{e};
    bool ok = false;
    std::string error;
    float dt = 1.f / 60;
    // Pieces are tapped instead of dragged (tap to place).
    bool taps = false;

    // ---- time ----
    void step() { e.step(dt); }
    void run(float seconds) {
        for (int n = static_cast<int>(std::lround(seconds / dt)); n > 0; --n) step();
    }
    // Steps until `done` holds (checked before each frame); false after `seconds` of unscaled time.
    bool run_until(const std::function<bool()>& done, float seconds) {
        for (int n = static_cast<int>(seconds / dt); n > 0; --n) {
            if (done()) return true;
            step();
        }
        return done();
    }

    // ---- the level button ----
    tt::Object* level_button(const std::string& shop, int n) {
        return e.find_path("/LevelLists/" + shop + "/" + std::to_string(n));
    }

    // As a level button does: the chosen level in the game manager, then the shop's state.
    game::ShopController* start_level(game::GameState state, int n) {
        const char* list = game::shop_row(state)->name;
        auto* gm = game::GameManager::Instance();
        gm->SelectedLevel = level_button(list, n);
        gm->currentLevel = n;
        game::MenuManager::Instance()->PushMenu(state);
        step();
        return shop();
    }
    game::ShopController* shop() {
        auto* mm = game::MenuManager::Instance();
        for (const game::ShopRow& row : game::shop_table())
            if (auto* b = mm->ShownMenu(row.traits.state))
                return dynamic_cast<game::ShopController*>(b);
        return nullptr;
    }
    tt::Object* at(const std::string& path) {
        auto* s = shop();
        return s ? s->object().find(path) : nullptr;
    }
    // Briefing down, then the play button.
    bool play() {
        run(1.0f);
        return press(at("Briefing/PlayButton"));
    }

    // A level button made for a test, under the inactive level lists so that it never starts.
    template <class Props>
    tt::Object* make_level(int number, int min_items, int max_items, int customers) {
        tt::Object* o = e.create_object(std::to_string(number), e.find_path("/LevelLists"));
        auto* p = o->add_component<Props>();
        p->levelNumber = number;
        p->minNo_Ofitems = min_items;
        p->maxNo_OfItems = max_items;
        p->totalCustomers = customers;
        return o;
    }
    game::ShopController* start_made_level(game::GameState state, tt::Object* button, int number) {
        auto* gm = game::GameManager::Instance();
        gm->SelectedLevel = button;
        gm->currentLevel = number;
        game::MenuManager::Instance()->PushMenu(state);
        step();
        return shop();
    }
    // Chooses the baskets (in drawing order; items come over the counter from the end) before the
    // play button, and the objective that goes with them.
    void force_baskets(const std::vector<std::vector<int32_t>>& rows) {
        game::ShopController* s = shop();
        size_t widest = 0;
        for (auto& r : rows) widest = std::max(widest, r.size());
        s->recipeItemsNumbers.assign(rows.size(), std::vector<int32_t>(widest, 0));
        s->customerNo_OfItems.clear();
        s->levelObjective = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            s->customerNo_OfItems.push_back(static_cast<int32_t>(rows[i].size()));
            for (size_t j = 0; j < rows[i].size(); ++j) {
                s->recipeItemsNumbers[i][j] = rows[i][j];
                s->levelObjective += price(rows[i][j]);
            }
        }
    }
    int32_t price(int32_t item) {
        tt::Object* o = at("Rack/" + std::to_string(item));
        auto* p = o ? o->get_component<game::ItemPrice>() : nullptr;
        // In whole units of the money (a real currency's objective counts its cents).
        return p ? p->price * shop()->money().unit : 0;
    }
    // Scaled times of the log lines with exactly this text.
    std::vector<double> log_times(const std::string& text) {
        std::vector<double> out;
        for (auto& l : e.log().lines())
            if (l.text == text) out.push_back(l.time);
        return out;
    }
    // Log lines that start with `prefix`, in order.
    std::vector<std::string> log_with(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& l : e.log().lines())
            if (l.text.rfind(prefix, 0) == 0) out.push_back(l.text);
        return out;
    }
    // Clips played whose name starts with `prefix`, in order.
    std::vector<std::string> heard(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& l : e.audio_log().lines())
            if (l.text.rfind("clip played: " + prefix, 0) == 0) out.push_back(l.text.substr(13));
        return out;
    }
    std::string label(const std::string& path) {
        tt::Object* o = at(path);
        auto* t = o ? o->get_component<tt::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    bool shown(const std::string& path) {
        tt::Object* o = at(path);
        return o && o->active_in_hierarchy();
    }
    bool pressable(const std::string& key) {
        tt::Object* o = at("calculator/" + key);
        auto* b = o ? o->get_component<tt::Button>() : nullptr;
        return b && b->interactable;
    }
    size_t played(const std::string& clip) {
        return static_cast<tt::HeadlessAudio&>(e.audio()).count(clip);
    }
    // Plays on until the wallet is offered (the basket keyed and packed).
    bool serve_until_wallet(float seconds = 120) {
        for (int n = static_cast<int>(seconds / dt); n > 0; --n) {
            if (wallet_to_tap()) return true;
            if (!act()) step();
        }
        return false;
    }

    // ---- input ----
    bool centre(const tt::Object* o, tt::Vec2& c) const {
        float x, y, w, h;
        if (!o || !e.stage_box(*o, x, y, w, h)) return false;
        c = {x + w / 2, y + h / 2};
        return true;
    }
    bool press(const tt::Object* o) {
        tt::Vec2 c;
        if (!centre(o, c)) return false;
        e.input().push_pointer({tt::PointerEvent::Type::Down, 0, c});
        step();
        e.input().push_pointer({tt::PointerEvent::Type::Up, 0, c});
        step();
        return true;
    }
    // A tap at a point, and time for what it sends to its place to glide there.
    void tap_point(tt::Vec2 p) {
        e.input().push_pointer({tt::PointerEvent::Type::Down, 0, p});
        step();
        e.input().push_pointer({tt::PointerEvent::Type::Up, 0, p});
        run(tt::Engine::kCarrySeconds + tt::Engine::kCarryRestSeconds + 3 * dt);
    }
    bool drag(const tt::Object* from, const tt::Object* to, int frames = 6) {
        tt::Vec2 a, b;
        if (!centre(from, a) || !centre(to, b)) return false;
        return drag_points(a, b, frames);
    }
    bool drag_points(tt::Vec2 a, tt::Vec2 b, int frames = 6) {
        e.input().push_pointer({tt::PointerEvent::Type::Down, 0, a});
        step();
        for (int i = 1; i <= frames; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            e.input().push_pointer(
                {tt::PointerEvent::Type::Move, 0, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}});
            step();
        }
        e.input().push_pointer({tt::PointerEvent::Type::Up, 0, b});
        step();
        return true;
    }

    // ---- what is on the counter ----
    static bool settled(const tt::Object* o) {
        for (auto* t : o->get_components<tt::Tween>())
            if (t->enabled()) return false;
        return true;
    }
    static bool collider_on(const tt::Object* o) {
        auto* b = o->get_component<tt::BoxCollider2D>();
        return b && b->enabled();
    }
    // The key the calculator's hand points at, once the calculator stands open.
    tt::Object* key_to_press() {
        tt::Object* calc = at("calculator");
        if (!calc || !calc->active_in_hierarchy() || !settled(calc) ||
            calc->local_scale().x < 0.99f)
            return nullptr;
        for (auto& k : calc->children()) {
            tt::Object* hand = k->find("Hand");
            auto* b = k->get_component<tt::Button>();
            if (hand && hand->active_self() && b && b->interactable) return k.get();
        }
        return nullptr;
    }
    tt::Object* item_to_pack() {
        tt::Object* rack = at("Rack");
        if (!rack) return nullptr;
        for (auto& c : rack->children()) {
            auto* im = c->get_component<tt::Image>();
            if (c->tag() == "Clone" && collider_on(c.get()) && im && im->enabled() &&
                settled(c.get()))
                return c.get();
        }
        return nullptr;
    }
    tt::Object* wallet_to_tap() {
        tt::Object* w = at("wallet");
        auto* b = w ? w->get_component<tt::Button>() : nullptr;
        return w && w->active_in_hierarchy() && b && b->enabled() && settled(w) ? w : nullptr;
    }
    tt::Object* note_to_place() {
        tt::Object* w = at("wallet");
        if (!w || !w->active_in_hierarchy()) return nullptr;
        // The top of the first pile: the last of its value, drawn over the others.
        tt::Object* top = nullptr;
        for (auto& c : w->children())
            if (c->tag() == "Clone" && !c->destroyed() && settled(c.get()) &&
                (!top || c->name() == top->name()))
                top = c.get();
        return top;
    }
    tt::Object* slot_for(const tt::Object* note) {
        return at("MoneyTray/" + note->name().substr(0, 2));
    }
    // A change coin of this value lying still in the tray.
    tt::Object* coin(int value) {
        tt::Object* tray = at("MoneyTray");
        if (!tray || !tray->active_in_hierarchy()) return nullptr;
        const std::string name = game::PieceName(shop()->money(), value);
        tt::Object* home = tray->find(name);
        if (!home) return nullptr;
        for (auto& c : tray->children())
            if (c->tag() == "Clone" && !c->destroyed() && c->name() == name + "(Clone)" &&
                (c->local_position() - home->local_position()).sqr_length() < 1.f)
                return c.get();
        return nullptr;
    }

    // ---- the hands ----
    // The stage points where a shown hand's path starts and ends.
    bool hand_path(const std::string& hand, tt::Vec2& from, tt::Vec2& to) {
        tt::Object* h = at(hand);
        auto* path = h ? h->get_component<tt::TweenPosition>() : nullptr;
        if (!path || !h->active_in_hierarchy()) return false;
        const tt::Affine m = h->parent()->world_matrix();
        from = e.world_to_stage(m.apply(path->from));
        to = e.world_to_stage(m.apply(path->to));
        return true;
    }
    // What a finger at this stage point would press.
    tt::Object* under(tt::Vec2 p) { return e.pointer_target(p); }
    bool inside(const tt::Object* o, tt::Vec2 p) const {
        float x, y, w, h;
        return o && e.stage_box(*o, x, y, w, h) && p.x >= x && p.x <= x + w && p.y >= y &&
               p.y <= y + h;
    }
    // The pointing hands shown now: the four guides and the calculator keys' own.
    std::vector<std::string> hands_shown() {
        std::vector<std::string> out;
        for (const char* h : {"HandItem", "HandWallet", "HandMoney", "HandMoneyReturn"})
            if (shown(h)) out.push_back(h);
        if (tt::Object* calc = at("calculator"); calc && calc->active_in_hierarchy())
            for (auto& k : calc->children())
                if (tt::Object* hand = k->find("Hand"); hand && hand->active_in_hierarchy())
                    out.push_back("calculator/" + k->name() + "/Hand");
        return out;
    }

    // ---- a child who follows the hands ----
    // One move if one is due; false when there was nothing to do this frame.
    bool act() {
        game::ShopController* s = shop();
        if (!s || s->customer_leaving()) return false;
        if (tt::Object* k = key_to_press()) return press(k);
        if (tt::Object* item = item_to_pack()) return move(item, at("Bag"));
        if (tt::Object* w = wallet_to_tap()) return press(w);
        if (tt::Object* note = note_to_place()) return move(note, slot_for(note));
        if (s->noteCount == 0 && s->remainingAmountForTempUse > 0 &&
            at("MoneyTray")->active_in_hierarchy()) {
            // Largest first, of the pieces a change is given with (play money: 5, 2, 1).
            const auto& pieces = s->money().pieces;
            for (auto p = pieces.rbegin(); p != pieces.rend(); ++p)
                if (p->value < 10 * s->money().unit && p->value <= s->remainingAmountForTempUse)
                    if (tt::Object* c = coin(p->value)) return move(c, at("wallet"));
        }
        return false;
    }
    // A piece to its place: dragged there, or tapped and left to glide until it is let go.
    bool move(tt::Object* piece, tt::Object* place) {
        if (!taps) return drag(piece, place);
        if (!press(piece)) return false;
        run(tt::Engine::kCarrySeconds + tt::Engine::kCarryRestSeconds + 2 * dt);
        return true;
    }
    bool level_over() {
        tt::Object* done = at("CompleteDialog");
        tt::Object* fail = at("FailDialog");
        return (done && done->active_self()) || (fail && fail->active_self());
    }
    // Plays from the briefing to the result; false if the level did not end in `seconds`.
    bool play_level(float seconds = 3000) {
        if (!play()) return false;
        for (int n = static_cast<int>(seconds / dt); n > 0 && !level_over(); --n)
            if (!act()) step();
        return level_over();
    }
};

// A drinks level whose customers bring these baskets, played up to the first customer.
// The notes dealt from the wallet and not yet placed, in the order dealt.
// The notes dealt in the order a finger takes them: pile by pile, each from the top (the last
// dealt of its value, drawn over the others).
inline std::vector<tt::Object*> notes(ShopDriver& d) {
    std::vector<tt::Object*> out;
    for (auto& c : d.at("wallet")->children()) {
        if (c->tag() != "Clone" || c->destroyed()) continue;
        auto pile = std::find_if(out.begin(), out.end(),
                                 [&](tt::Object* n) { return n->name() == c->name(); });
        out.insert(pile, c.get());
    }
    return out;
}

inline game::ShopController* level_of(ShopDriver& d, std::vector<std::vector<int32_t>> baskets) {
    size_t lo = 5, hi = 1;
    for (auto& b : baskets) lo = std::min(lo, b.size()), hi = std::max(hi, b.size());
    auto* s = d.start_made_level(
        game::GameState::BeverageScene,
        d.make_level<game::LevelPropertiesBeverage>(1, static_cast<int>(lo), static_cast<int>(hi),
                                                    static_cast<int>(baskets.size())),
        1);
    d.force_baskets(baskets);
    d.play();
    return s;
}

}  // namespace checkout_test

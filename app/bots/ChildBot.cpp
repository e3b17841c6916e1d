#include "app/bots/ChildBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/UI.h"
#include "game/checkout/HandsFade.h"
#include "game/framework/Money.h"
#include "game/framework/ShopTable.h"
#include "game/framework/StoreKeys.h"
#include "game/presentation/FocusRing.h"

namespace app::bots {

namespace {

constexpr int kLookEvery = 3;           // frames between looks when nothing is going on
constexpr double kTapAgainAfter = 0.5;  // the same thing is not pressed twice within this
constexpr const char* kHand = "shop_hand";
constexpr const char* kScreenHand = "front_hand";  // the hands of the screens around the till
constexpr const char* kOpenSign = "front_sign_open";

float distance(tt::Vec2 a, tt::Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool ends_with(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Money is told by its picture: an item of the rack may bear a coin's name ("5(Clone)").
bool looks_like(const Seen* s, std::string_view what) {
    return s && s->sprite.find(what) != std::string::npos;
}

// A real currency's pieces are told by their names, which no item bears ("m200(Clone)").
const game::Currency& money_of(const tt::Engine& e) {
    return game::MoneyInUse(const_cast<tt::Engine&>(e));
}
bool is_note(const tt::Engine& e, const Seen* s) {
    if (!money_of(e).real()) return looks_like(s, "note");
    return s && ends_with(s->name(), "Note(Clone)");
}
// The pieces a change is given with, largest first: all under the smallest note of 10 (play
// money: 5, 2, 1).
std::vector<int> change_values(const game::Currency& money) {
    std::vector<int> values;
    for (const game::MoneyPiece& p : money.pieces)
        if (p.value < 10 * money.unit) values.insert(values.begin(), p.value);
    return values;
}
bool is_change_piece(const tt::Engine& e, const Seen* s) {
    if (!money_of(e).real()) return looks_like(s, "coin");
    return s && game::PieceValue(money_of(e), s->name()).has_value();
}

// Tells a panel that has slid in from one whose centre is still outside; the edges count as
// inside.
bool within_stage(tt::Vec2 p) {
    return p.x >= 0 && p.y >= 0 && p.x <= tt::kStageWidth && p.y <= tt::kStageHeight;
}

}  // namespace

namespace {

// A shop's things as the data names them, in the shop table's order.
int shop_count() {
    return static_cast<int>(game::shop_table().size());
}
std::string shop_object(int shop, const char* suffix = "") {
    return std::string(game::shop_table()[static_cast<size_t>(shop)].object) + suffix;
}

}  // namespace

const char* ChildBot::shop_name(int shop) {
    return shop >= 0 && shop < shop_count() ? game::shop_table()[static_cast<size_t>(shop)].name
                                            : "?";
}

// Counts different levels, so a replay adds nothing; levels found with stars on the selection
// screen count too.
int ChildBot::levels_passed() const {
    return static_cast<int>(passed_.size());
}

int ChildBot::stars() const {
    int n = 0;
    for (auto& [level, s] : passed_) n += s;
    return n;
}

// Covers only levels that have ended: the counts of a level still being played are in refused_ and
// join played_ at its result dialog.
ChildBot::Refused ChildBot::refused() const {
    Refused all;
    for (const LevelPlayed& p : played_) {
        all.keys += p.refused.keys;
        all.notes += p.refused.notes;
        all.coins += p.refused.coins;
    }
    return all;
}

std::string ChildBot::summary(const tt::Engine& e) const {
    char buf[260];
    const Refused r = refused();
    std::snprintf(buf, sizeof buf,
                  "tinytill: child passed %d levels, %d stars, %.1f s of game time (%d levels "
                  "ended, %d failed); not taken: %d keys, %d notes, %d coins",
                  levels_passed(), stars(), e.time().unscaled_time, ended_, failures_, r.keys,
                  r.notes, r.coins);
    return buf;
}

// ---- the frame ---------------------------------------------------------------------------

void ChildBot::before_frame(tt::Engine& e) {
    if (done_) return;
    ++frame_;
    now_ = e.time().unscaled_time;
    e_ = &e;
    if (frame_ == 1) last_change_ = last_pass_ = now_;
    // The parent switched one-switch play on, at its quickest, before handing the game over.
    if (frame_ == 1 && o_.input == ChildOptions::Input::Switch)
        e.store().set(game::keys::kSwitchScan, 1);
    if (release_in_ > 0 && --release_in_ == 0)
        e.input().push_key({tt::KeyEvent::Key::Press, false});
    if (watching_) watch_step(e);
    if (aim_.active) {
        aim_step(e);
    } else if (!finger_.busy() && !watching_ && release_in_ == 0) {
        if (rest_ > 0)
            --rest_;
        else if (frame_ % kLookEvery == 0)
            think(e);
    }
    finger_.before_frame(e);
}

void ChildBot::after_frame(tt::Engine& e) {
    if (done_) return;
    const double now = e.time().unscaled_time;
    // The idle child sits through a level in which nothing may change for a customer's patience.
    if (o_.idle && level_started_) return;
    // Two limits: the first runs from the last change seen on screen, the second from the last
    // level passed, which also ends a run that stays busy without getting anywhere.
    if (now - last_change_ > o_.patience)
        give_up(e, "nothing new on the screen and nothing to do for " +
                       std::to_string(int(o_.patience)) + " s");
    else if (!o_.idle && now - last_pass_ > o_.no_pass)
        give_up(e, "no level passed for " + std::to_string(int(o_.no_pass)) + " s");
}

void ChildBot::think(tt::Engine& e) {
    view_.look(e);
    const double now = e.time().unscaled_time;
    boxes_.clear();
    uint64_t sig = 1469598103934665603ull;
    auto mix = [&](uint64_t v) { sig = (sig ^ v) * 1099511628211ull; };
    for (const Seen& s : view_.items) {
        if (!s.on_stage()) continue;
        boxes_[s.object->id()] = {s.x + s.w / 2, s.y + s.h / 2, s.w, s.h};
        if (s.sprite.empty() && s.text.empty()) continue;
        mix(s.object->id());
        for (char c : s.text) mix(static_cast<unsigned char>(c));
    }
    if (sig != signature_) {
        signature_ = sig;
        last_change_ = now;
    }
    std::erase_if(tapped_, [&](auto& kv) { return now - kv.second > 2 * kTapAgainAfter; });
    if (!consent_and_menus(e) && !selection(e) && !coin_games(e)) shop(e);
    last_boxes_.swap(boxes_);
}

void ChildBot::give_up(tt::Engine& e, const std::string& why) {
    done_ = true;
    // Session::finish() passes this on as the exit status of the run.
    status_ = 1;
    if (!o_.speak) return;
    // A fresh look makes the report show this very moment. It may refill view_.items, so callers
    // must not use their Seen pointers afterwards; they return at once.
    view_.look(e);
    std::fprintf(stderr, "tinytill: the child is stuck at %.1f s of game time: %s\n%s\nit saw:\n%s",
                 e.time().unscaled_time, why.c_str(), summary(e).c_str(), view_.describe().c_str());
    e.log().error("child player stuck: " + why);
}

void ChildBot::note(const std::string& what) {
    // e_ is set by the first before_frame(); a note before that is dropped.
    if (o_.trace && e_) e_->log().info("child: " + what);
}

namespace {
std::string at(tt::Vec2 p) {
    return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
}
}  // namespace

void ChildBot::finish(tt::Engine& e) {
    done_ = true;
    status_ = 0;
    if (!o_.speak) return;
    if (o_.idle)
        std::printf("tinytill: idle child saw the level end after %.1f s of game time\n",
                    e.time().unscaled_time);
    else if (o_.coin_games)
        std::printf(
            "tinytill: child played the coin games in %s: %d of 4 rounds, %.1f s of game "
            "time\n",
            std::string(money_of(e).code).c_str(), coin_rounds_, e.time().unscaled_time);
    else
        std::printf("%s\n", summary(e).c_str());
    // Played by taps alone: no press carried anything.
    if (o_.input == ChildOptions::Input::Taps && finger_.longest_move() <= 8)
        std::printf("tinytill: child played by taps; no press moved more than 8 px\n");
    for (const LevelPlayed& p : played_)
        std::printf("tinytill: child played %s %d, %s; not taken: %d keys, %d notes, %d coins\n",
                    p.shop.c_str(), p.level, p.passed ? "passed" : "failed", p.refused.keys,
                    p.refused.notes, p.refused.coins);
    // What the parents' corner would show of the learning switches at the end.
    const tt::ProgressStore& store = e.store();
    if (store.get(game::keys::kHandsFade, 0) == 1)
        std::printf(
            "tinytill: the hands waited 6 s in every skill %s\n",
            hands_longest_after_ > 0 && hands_longest_after_ <= 3
                ? "by level 3"
                : ("not by level 3 (" + std::to_string(hands_longest_after_) + ")").c_str());
    if (store.get(game::keys::kAdapt, 0) == 1) {
        std::string line = "tinytill: the pace ended at";
        for (const game::ShopRow& row : game::shop_table())
            line +=
                std::string(" ") + row.name + " " +
                std::to_string(store.get(game::keys::shop_key(game::keys::kPace, row.traits), 0)) +
                ",";
        line.back() = '\n';
        std::fputs(line.c_str(), stdout);
    }
    std::fflush(stdout);
}

// ---- what the child sees -------------------------------------------------------------------

bool ChildBot::still(const Seen& s) const {
    // Compares centres with those of the previous look, at least three frames ago. From (100,200)
    // to (102,201) is still, to (103,200) is not. Something not on stage at the previous look is
    // never still, so a thing just shown is pressed at the second look at the earliest.
    auto it = last_boxes_.find(s.object->id());
    if (it == last_boxes_.end()) return false;
    const tt::Vec2 c = s.centre();
    return std::abs(it->second.cx - c.x) < 3 && std::abs(it->second.cy - c.y) < 3;
}

const Seen* ChildBot::shown(const Seen& root, std::string_view suffix) const {
    // The index comes from root's address, so root must be an element of view_.items and not a
    // copy. The search takes in root itself, stops before root.end and returns the first match.
    const size_t from = static_cast<size_t>(&root - view_.items.data());
    for (size_t i = from; i < static_cast<size_t>(root.end); ++i) {
        const Seen& s = view_.items[i];
        if (s.on_stage() && ends_with_path(s.path, suffix)) return &s;
    }
    return nullptr;
}

std::vector<const Seen*> ChildBot::coins(const Seen& screen, int value) const {
    std::vector<const Seen*> out;
    const game::Currency& money = money_of(*e_);
    const std::string name = game::PieceName(money, value) + "(Clone)";
    for (size_t i = static_cast<size_t>(&screen - view_.items.data());
         i < static_cast<size_t>(screen.end); ++i) {
        const Seen& s = view_.items[i];
        if (s.on_stage() && s.name() == name && (money.real() || looks_like(&s, "coin")))
            out.push_back(&s);
    }
    return out;
}

bool ChildBot::slip() {
    if (o_.errors <= 0) return false;
    return static_cast<double>(slips_() >> 11) * 0x1.0p-53 < o_.errors;
}

const Seen* ChildBot::greyed_key(const Seen& right) {
    const Seen* calc = view_.parent_of(right);
    if (!calc) return nullptr;
    std::vector<const Seen*> greyed;
    for (const Seen* k : view_.children(*calc)) {
        const auto* b = k->object->get_component<tt::Button>();
        if (k != &right && on(k) && b && !b->interactable) greyed.push_back(k);
    }
    return greyed.empty() ? nullptr : greyed[slips_() % greyed.size()];
}

void ChildBot::tap(const Seen& s) {
    // The same test as in tap_at(), made here only so that the log names the path once for a press
    // that really goes out.
    if (auto it = tapped_.find(s.object->id());
        it == tapped_.end() || now_ - it->second >= kTapAgainAfter)
        note("press " + s.path);
    tap_at(s.centre(), s.object->id());
}

bool ChildBot::tap_at(tt::Vec2 p, uint64_t key) {
    if (auto it = tapped_.find(key); it != tapped_.end() && now_ - it->second < kTapAgainAfter)
        return false;
    tapped_[key] = now_;
    note("tap at " + at(p));
    if (o_.input == ChildOptions::Input::Keys || o_.input == ChildOptions::Input::Switch)
        press_by_focus(p);
    else
        finger_.tap(p);
    rest_ = 4;
    return true;
}

void ChildBot::carry(tt::Vec2 from, tt::Vec2 to) {
    switch (o_.input) {
        case ChildOptions::Input::Drag:
            finger_.drag(from, to);
            break;
        case ChildOptions::Input::Taps:
            finger_.tap(from);
            break;
        case ChildOptions::Input::Keys:
        case ChildOptions::Input::Switch:
            press_by_focus(from);
            break;
    }
}

int ChildBot::glide_frames() {
    // A tapped piece glides to its place before it is taken: looked at sooner, it would seem
    // refused and be given again.
    return static_cast<int>((tt::Engine::kCarrySeconds + tt::Engine::kCarryRestSeconds) * 60) + 12;
}

int ChildBot::after_carry(int frames) const {
    return o_.input == ChildOptions::Input::Drag ? frames : std::max(frames, glide_frames());
}

void ChildBot::press_by_focus(tt::Vec2 p) {
    aim_ = {};
    aim_.active = true;
    aim_.at = p;
    // What a finger there would press now: by the time the ring is on it, something else may
    // have come over the point (a level list sliding in over the shop's button).
    if (e_) aim_.control = tt::Ref<tt::Object>(e_->pointer_target(p));
}

void ChildBot::aim_step(tt::Engine& e) {
    using game::FocusRing;
    using Key = tt::KeyEvent::Key;
    if (aim_.wait > 0) {
        --aim_.wait;
        return;
    }
    const bool keys = o_.input == ChildOptions::Input::Keys;
    // Where the ring does not come: look again from the start.
    if (++aim_.frames > (keys ? 600 : 3600)) {
        note("the ring did not come to " + at(aim_.at));
        aim_.active = false;
        return;
    }
    const auto* ring = e.find_first<FocusRing>();
    tt::Object* r = ring ? ring->ring.get() : nullptr;
    if (!r || !r->active_in_hierarchy()) {
        // The first arrow shows the ring (the scan shows it by itself).
        if (keys) e.input().push_key({Key::Right});
        aim_.wait = 3;
        return;
    }
    // The control under the point, as the child sees the screen.
    const std::vector<FocusRing::Control> controls = FocusRing::Controls(e);
    const FocusRing::Control* target = nullptr;
    for (const auto& c : controls)
        if (c.object == aim_.control.get()) target = &c;
    const tt::Object* from = ring->focused();
    if (!target || !from) {
        // Gone, or not to be pressed now: think again.
        note("nothing to press at " + at(aim_.at));
        aim_.active = false;
        return;
    }
    if (from == target->object) {
        note("press on the ring at " + at(target->centre()));
        e.input().push_key({Key::Press, true});
        release_in_ = 3;
        aim_.active = false;
        return;
    }
    if (!keys) return;  // the scan brings it round
    // The shortest way there, one arrow after another, as the ring moves.
    std::unordered_map<const tt::Object*, FocusRing::Way> first;
    std::vector<const tt::Object*> queue{from};
    first[from] = FocusRing::Way::Right;
    for (size_t i = 0; i < queue.size() && !first.count(target->object); ++i)
        for (auto way : {FocusRing::Way::Left, FocusRing::Way::Right, FocusRing::Way::Up,
                         FocusRing::Way::Down})
            if (const auto* to = FocusRing::Next(controls, queue[i], way);
                to && !first.count(to->object)) {
                first[to->object] = i == 0 ? way : first[queue[i]];
                queue.push_back(to->object);
            }
    const auto way = first.count(target->object) ? first[target->object] : FocusRing::Way::Right;
    e.input().push_key({way == FocusRing::Way::Left    ? Key::Left
                        : way == FocusRing::Way::Right ? Key::Right
                        : way == FocusRing::Way::Up    ? Key::Up
                                                       : Key::Down});
    aim_.wait = 2;
}

// ---- screens -------------------------------------------------------------------------------

bool ChildBot::steady(const Seen& s) const {
    auto it = last_boxes_.find(s.object->id());
    if (it == last_boxes_.end()) return false;
    const tt::Vec2 c = s.centre();
    return std::abs(it->second.cx - c.x) < 24 && std::abs(it->second.cy - c.y) < 24;
}

// A screen's hand bobs on its button: press where its finger points once it no longer slides.
bool ChildBot::follow_screen_hand() {
    for (const Seen& s : view_.items) {
        if (!s.on_stage() || s.sprite != kScreenHand) continue;
        if (steady(s)) tap_at(fingertip(s), s.object->id());
        return true;
    }
    return false;
}

bool ChildBot::consent_and_menus(tt::Engine& e) {
    if (const Seen* yes = view_.find("TermsPanel/Card/Yes"); on(yes)) {
        if (still(*yes)) tap(*yes);
        return true;
    }
    // Asked who is playing: the first picture. The idle child leaves the question standing, so
    // it can be looked at.
    for (int n = 1; n <= 6; ++n)
        if (const Seen* pic = view_.find("WhoIsPlaying/Panel/Card/" + std::to_string(n)); on(pic)) {
            if (still(*pic) && !o_.idle) tap(*pic);
            return true;
        }
    const Seen* menu = view_.find("Root/MainMenu(Clone)");
    if (!menu) return false;
    if (shown(*menu, "LodingPanel")) return true;
    if (o_.hands_only) {
        follow_screen_hand();
        return true;
    }
    if (const Seen* stay = shown(*menu, "ExitDialog/Stay")) {
        if (still(*stay)) tap(*stay);
        return true;
    }
    if (const Seen* play = shown(*menu, "PlayButton"); play && still(*play)) tap(*play);
    return true;
}

bool ChildBot::selection(tt::Engine& e) {
    const Seen* sel = view_.find("Root/Selection(Clone)");
    if (!sel) return false;
    if (o_.coin_games) {
        // Back from the coin games' end: done. Before: their sign, the one with the coins.
        if (coin_rounds_ >= 0) {
            finish(e);
        } else if (const Seen* sign = view_.child(*sel, "Coins"); on(sign) && still(*sign)) {
            tap(*sign);
        }
        return true;
    }
    if (o_.hands_only) {
        // No hand on the shops and their lists: every level is passed.
        if (follow_screen_hand())
            no_hand_since_ = -1;
        else if (no_hand_since_ < 0)
            no_hand_since_ = now_;
        else if (now_ - no_hand_since_ > 3)
            finish(e);
        return true;
    }
    // The level list in front, if one has slid in.
    int open_list = -1;
    const Seen* list = nullptr;
    const int shops = shop_count();
    for (int i = 0; i < shops; ++i)
        if (const Seen* l = view_.child(*sel, shop_object(i, "Selection"));
            on(l) && within_stage(l->centre())) {
            open_list = i;
            list = l;
        }
    if (list && !still(*list)) return true;

    std::vector<bool> open(static_cast<size_t>(shops));
    for (int i = 0; i < shops; ++i)
        if (const Seen* b = view_.child(*sel, shop_object(i)))
            if (const Seen* board = view_.child(*b, "Board")) open[i] = board->sprite == kOpenSign;
    auto complete = [&](int shop) {
        auto it = levels_in_shop_.find(shop);
        if (it == levels_in_shop_.end()) return false;
        int n = 0;
        for (auto& [level, stars] : passed_) n += level.first == shop;
        return n >= it->second;
    };
    int target = -1, target_level = -1;
    if (o_.replay_up_to > 0) {
        // Long runs: shop after shop, level after level, over the first few levels.
        const int cycle = shops * o_.replay_up_to;
        for (int tries = 0; tries < cycle && target < 0; ++tries) {
            const int k = replay_next_ % cycle;
            if (open[static_cast<size_t>(k % shops)]) {
                target = k % shops;
                target_level = k / shops + 1;
            } else {
                ++replay_next_;
            }
        }
    }
    for (int i = shops - 1; i >= 0 && target < 0; --i)
        if (open[static_cast<size_t>(i)] && !complete(i) && !exhausted_.count(i)) target = i;
    if (target < 0) {
        bool all = true;
        for (int i = 0; i < shops; ++i) all = all && open[static_cast<size_t>(i)] && complete(i);
        if (!all)
            give_up(e, "every open shop has been tried and no open level is left to play");
        else
            finish(e);
        return true;
    }

    if (!list) {
        if (const Seen* b = view_.child(*sel, shop_object(target)); on(b) && still(*b)) tap(*b);
        return true;
    }
    if (open_list != target) {
        if (const Seen* close = view_.child(*list, "Close"); on(close)) tap(*close);
        return true;
    }
    const Seen* levels = view_.child(*list, "Levels");
    if (!levels) return true;
    const Seen* best = nullptr;
    int best_n = -1, count = 0;
    for (const Seen* b : view_.children(*levels)) {
        int n = 0;
        if (!label_number(b->name(), n)) continue;
        ++count;
        const bool locked = on(view_.child(*b, "number"));
        int stars = 0;
        if (const Seen* row = view_.child(*b, "Stars"))
            for (const char* s : {"starOne", "starTwo", "starThree"})
                stars += on(view_.child(*row, s));
        // Stars on a button are a level passed before, in this run or an earlier one.
        if (stars > 0) passed_[{target, n}] = std::max(passed_[{target, n}], stars);
        const bool passed = passed_.count({target, n}) != 0;
        if (locked) continue;
        const bool wanted = target_level >= 0 ? n == target_level : !passed;
        if (wanted && n > best_n) {
            best = b;
            best_n = n;
        }
    }
    levels_in_shop_[target] = count;
    if (!best && target_level >= 0) {
        // That level is not open (yet): the next one in turn.
        ++replay_next_;
        return true;
    }
    if (!best) {
        exhausted_.insert(target);
        if (const Seen* close = view_.child(*list, "Close"); on(close)) tap(*close);
        return true;
    }
    if (o_.before_level) o_.before_level(e);
    if (target_level >= 0) ++replay_next_;
    chosen_level_ = best_n;
    tap(*best);
    return true;
}

// The coin games: the hand shows every move, so every child follows it there.
bool ChildBot::coin_games(tt::Engine&) {
    const Seen* screen = view_.find("Root/CoinGames(Clone)");
    if (!screen) return false;
    if (const Seen* end = shown(*screen, "Done/Card")) {
        int won = 0;
        for (int i = 1; i <= 4; ++i) won += shown(*end, "Star" + std::to_string(i)) != nullptr;
        coin_rounds_ = won;
    }
    follow_screen_hand();
    return true;
}

bool ChildBot::shop(tt::Engine& e) {
    const Seen* screen = nullptr;
    int s = -1;
    for (int i = 0; i < shop_count(); ++i)
        if (const Seen* x = view_.find("Root/" + shop_object(i, "(Clone)"))) {
            screen = x;
            s = i;
        }
    if (!screen) return false;
    if (dialogs(e, *screen, s)) return true;
    if (o_.idle) {
        if (const Seen* pause = shown(*screen, "HUD/PauseButton");
            o_.pause && level_started_ && !paused_ && pause && still(*pause)) {
            tap(*pause);
            paused_ = true;
        }
        return true;
    }
    return counter(e, *screen);
}

bool ChildBot::dialogs(tt::Engine& e, const Seen& screen, int s) {
    const double now = e.time().unscaled_time;
    if (const Seen* later = shown(screen, "RateUsDialog/No")) {
        if (o_.hands_only)
            follow_screen_hand();
        else if (still(*later) && !o_.idle)
            tap(*later);
        return true;
    }
    const Seen* complete = shown(screen, "CompleteDialog");
    const Seen* failed = complete ? nullptr : shown(screen, "FailDialog");
    if (complete || failed) {
        const Seen& dialog = complete ? *complete : *failed;
        if (result_seen_ < 0) result_seen_ = now;
        if (o_.idle) {
            if (now - result_seen_ > 1) finish(e);
            return true;
        }
        int level = chosen_level_;
        if (o_.hands_only) {
            // The hands lead to each shop's newest level: one more than it passed there.
            level = 1;
            for (auto& [passed, stars] : passed_) level += passed.first == static_cast<int>(s);
        } else if (const Seen* label = shown(dialog, "LevelNumber/text")) {
            label_number(label->text, level);
        }
        int stars = 0;
        for (const char* star : {"Stars/starOne", "Stars/starTwo", "Stars/starThree"})
            stars += shown(dialog, star) != nullptr;
        // The stars come one by one; a child waits for them.
        if (complete && stars < 3 && now - result_seen_ < 3) return true;
        if (!result_counted_) {
            result_counted_ = true;
            ++ended_;
            played_.push_back({shop_name(s), level, complete != nullptr, refused_});
            if (!hands_longest_after_) {
                bool longest = true;
                for (int k = 0; k < game::HandsFade::kSkills; ++k)
                    longest = longest && e.store().get(game::HandsFade::wait_key(k), 0) >=
                                             game::HandsFade::kMostWait;
                if (longest) hands_longest_after_ = ended_;
            }
            refused_ = {};
            dropped_note_ = 0;
            const std::pair<int, int> key{static_cast<int>(s), level};
            if (complete) {
                passed_[key] = std::max(passed_[key], stars);
                last_pass_ = now;
                exhausted_.clear();
            } else {
                ++failures_;
                if (++failed_[key] >= 3) {
                    give_up(e, std::string("failed ") + shop_name(s) + " level " +
                                   std::to_string(level) + " three times");
                    return true;
                }
            }
            // Hands and their paths belong to this copy of the shop screen.
            paths_.clear();
            paying_ = changing_ = false;
            ignored_hand_ = 0;
            if (o_.levels && ended_ >= o_.levels) {
                finish(e);
                return true;
            }
        }
        if (o_.hands_only)
            follow_screen_hand();
        else if (const Seen* b = shown(dialog, complete ? "Next" : "Replay"); b && still(*b))
            tap(*b);
        return true;
    }
    result_seen_ = -1;
    result_counted_ = false;
    if (const Seen* resume = shown(screen, "PauseDialog/Resume")) {
        if (o_.hands_only)
            follow_screen_hand();
        else if (still(*resume) && !o_.idle)
            tap(*resume);
        return true;
    }
    if (const Seen* play = shown(screen, "Briefing/PlayButton")) {
        if (o_.hands_only) {
            if (follow_screen_hand()) level_started_ = true;
        } else if (still(*play) && within_stage(play->centre())) {
            tap(*play);
            level_started_ = true;
        }
        return true;
    }
    return shown(screen, "LoadingPanel") != nullptr;
}

// ---- at the counter ------------------------------------------------------------------------

bool ChildBot::counter(tt::Engine& e, const Seen& screen) {
    if (changing_) {
        if (give_change(screen)) return true;
        changing_ = false;
        change_done_ = e.time().time;  // the "Change" box keeps its amount until the customer goes
    }
    if (paying_) {
        if (place_notes(screen)) return true;
        paying_ = false;
    }
    // A child who reads puts the notes dealt on their slots without waiting for the hand (it
    // taps on the note now, no longer showing the slot it goes to).
    if (!o_.hands_only && !changing_)
        for (size_t i = static_cast<size_t>(&screen - view_.items.data());
             i < static_cast<size_t>(screen.end); ++i)
            if (const Seen& s = view_.items[i];
                s.on_stage() && ends_with(s.name(), "Note(Clone)")) {
                if (!still(s)) return true;  // still fanning out: no hand to watch for it
                paying_ = true;
                if (place_notes(screen)) return true;
                paying_ = false;
                break;
            }
    // And gives the change the "Change" box shows once the notes are placed and the coins lie
    // still in the tray, the hand or no hand.
    if (!o_.hands_only && !paying_ && !changing_ && e.time().time - change_done_ > 3)
        if (const int owed = change_owed(e, screen); owed > 0)
            if (const Seen* purse = shown(screen, "wallet"))
                for (int v : change_values(money_of(e)))
                    if (const auto pile = coins(screen, v); !pile.empty()) {
                        if (!still(*pile.back())) return true;  // just laid out: look again
                        changing_ = true;
                        change_ = {};
                        change_.owed = owed;
                        change_.drop = purse->centre();
                        if (give_change(screen)) return true;
                        changing_ = false;
                        break;
                    }
    std::vector<const Seen*> keys, guides;
    for (size_t i = static_cast<size_t>(&screen - view_.items.data());
         i < static_cast<size_t>(screen.end); ++i) {
        const Seen& s = view_.items[i];
        // A child who can read goes ahead of a hand that waits; one who cannot waits for it.
        const bool hand = s.sprite == kHand || (!o_.hands_only && s.undrawn == kHand);
        if (!s.on_stage() || !hand) continue;
        (s.path.find("/calculator/") != std::string::npos ? keys : guides).push_back(&s);
    }
    // A hand on a calculator key: press where it points, once the calculator stands still.
    for (const Seen* hand : keys)
        if (const Seen* key = view_.parent_of(*hand)) {
            if (still(*key)) {
                // A slip of the finger: a greyed key beside the one the hand shows.
                if (const Seen* wrong = finger_input() && slip() ? greyed_key(*key) : nullptr) {
                    note("slip: press " + wrong->path);
                    if (tap_at(wrong->centre(), wrong->object->id())) ++refused_.keys;
                    return true;
                }
                // A greyed key takes no press: the child pressed it all the same.
                const auto* b = key->object->get_component<tt::Button>();
                const bool greyed = b && !b->interactable;
                if (tap_at(fingertip(*hand), key->object->id()) && greyed) ++refused_.keys;
            }
            return true;
        }
    bool ignored_seen = false;
    for (const Seen* hand : guides) {
        const uint64_t id = hand->object->id();
        if (id == ignored_hand_) {
            ignored_seen = true;
            continue;
        }
        if (auto it = paths_.find(id); it != paths_.end()) {
            act_on_path(e, screen, *hand, it->second);
            return true;
        }
        // A hand not understood yet: watch where it goes.
        watch_ = {};
        watch_.hand = tt::Ref<tt::Object>(hand->object);
        watch_.started = e.time().unscaled_time;
        watching_ = true;
        return true;
    }
    if (!ignored_seen) ignored_hand_ = 0;
    return true;
}

void ChildBot::watch_step(tt::Engine& e) {
    tt::Object* h = watch_.hand.get();
    Seen s;
    if (!h || !h->active_in_hierarchy() || !e.stage_box(*h, s.x, s.y, s.w, s.h)) {
        // The hand vanished during the watch. Nothing is stored, so a hand that comes back is
        // watched from the start.
        watching_ = false;
        return;
    }
    const uint64_t id = h->id();
    const tt::Vec2 p = fingertip(s);
    const double watched = e.time().unscaled_time - watch_.started;
    if (watch_.frames++ == 0) {
        // The first frame only sets the marks: start, latest point and both corners of the box
        // around the path.
        watch_.first = watch_.last = watch_.lo = watch_.hi = p;
        return;
    }
    // A looping path jumps back to its start: what came before the jump is where it goes.
    if (distance(p, watch_.last) > 120) {
        note("a hand goes from " + at(p) + " to " + at(watch_.last));
        // The point after the jump is the start, the one before it the end. A hand at (600,300)
        // and then at (200,300) moved 400, more than 120, so its path runs from (200,300) to
        // (600,300).
        paths_[id] = {true, p, watch_.last};
        watching_ = false;
        return;
    }
    watch_.last = p;
    watch_.lo = {std::min(watch_.lo.x, p.x), std::min(watch_.lo.y, p.y)};
    watch_.hi = {std::max(watch_.hi.x, p.x), std::max(watch_.hi.y, p.y)};
    // Taken over all points so far: a hand that stayed between (100,200) and (110,225) spans 10 by
    // 25 and is small. After 0.7 s its middle, (105,212.5), becomes the place to press.
    const bool small = watch_.hi.x - watch_.lo.x < 40 && watch_.hi.y - watch_.lo.y < 40;
    if (watched > 0.7 && small) {
        // It only bobs on the spot: it points at something to press.
        paths_[id] = {false, (watch_.lo + watch_.hi) * 0.5f, {}};
        note("a hand points at " + at(paths_[id].from));
        watching_ = false;
    } else if (watched > 3.5) {
        // A wide path without a jump: its first and latest points have to do, or the watch would
        // never end.
        paths_[id] = {true, watch_.first, watch_.last};
        note("a hand moves from " + at(watch_.first) + " to " + at(watch_.last) +
             " without looping");
        watching_ = false;
    }
}

void ChildBot::act_on_path(tt::Engine& e, const Seen& screen, const Seen& hand, const Path& p) {
    // What lies where the hand is (where its path begins) is what it asks to press or carry.
    const tt::Engine::Touchable* at = nullptr;
    const auto touchables = e.touchables();
    for (const auto& t : touchables)
        if (p.from.x >= t.x && p.from.x <= t.x + t.w && p.from.y >= t.y && p.from.y <= t.y + t.h) {
            at = &t;
            break;
        }
    const Seen* thing = nullptr;
    if (at && at->handler)
        for (const Seen& s : view_.items)
            if (s.object == at->handler) thing = &s;
    // A hand tapping on a note, a coin or an item of the rack: a child who reads the screen
    // knows where it goes, and with a finger that drags, carries it there.
    tt::Vec2 to = p.to;
    if (!p.moves) {
        const Seen* place = nullptr;
        if (thing && thing->path.find("/Rack/") != std::string::npos)
            place = shown(screen, "Bag");
        else if (is_change_piece(e, thing))
            place = shown(screen, "wallet");
        // Never a tap on a coin: one worth more than is owed is refused (and a refusal tells
        // the game the child needs its hands again).
        const bool piece = place || is_note(e, thing) || is_change_piece(e, thing);
        if (o_.hands_only || !piece) {
            // The child who follows the hands watches the hand again: the same hand may tap on
            // the next coin's pile.
            if (tap_at(p.from, hand.object->id()) && o_.hands_only) {
                paths_.erase(hand.object->id());
                rest_ = glide_frames();
            }
            return;
        }
        if (place) to = place->centre();
    }
    if (!at || !at->handler) return;  // nothing there yet: wait for it
    const std::string& name = at->handler->name();
    note("under the hand's start: " + name + (thing ? " picture " + thing->sprite : ""));
    if (o_.hands_only) {
        // Carry it where the hand goes, then watch the hand again: it shows the next move.
        carry({at->x + at->w / 2, at->y + at->h / 2}, to);
        note("drag what lies under the hand to " + ::app::bots::at(to));
        paths_.erase(hand.object->id());
        rest_ = after_carry(8);
        return;
    }
    if (is_note(e, thing)) {
        paying_ = true;
        place_notes(screen);
        return;
    }
    if (is_change_piece(e, thing)) {
        const int owed = change_owed(e, screen);
        if (owed <= 0) {
            ignored_hand_ = hand.object->id();
            return;
        }
        changing_ = true;
        change_ = {};
        change_.owed = owed;
        change_.drop = to;
        give_change(screen);
        return;
    }
    carry({at->x + at->w / 2, at->y + at->h / 2}, to);
    note("drag " + name + " to " + ::app::bots::at(to));
    rest_ = after_carry(6);
}

int ChildBot::change_owed(const tt::Engine& e, const Seen& screen) const {
    int owed = 0;
    for (size_t i = static_cast<size_t>(&screen - view_.items.data());
         i < static_cast<size_t>(screen.end); ++i) {
        const Seen& s = view_.items[i];
        // The box a child reads as "Change", in the language on screen.
        if (s.on_stage() && s.text == e.strings().text("hud.change"))
            if (const Seen* box = view_.parent_of(s))
                if (const Seen* amount = view_.child(*box, "Amount")) {
                    if (!money_of(e).real())
                        label_number(amount->text, owed);
                    else if (auto v = game::ReadAmount(amount->text, money_of(e), e.language))
                        owed = *v;
                }
    }
    return owed;
}

bool ChildBot::place_notes(const Seen& screen) {
    std::vector<const Seen*> notes;
    for (size_t i = static_cast<size_t>(&screen - view_.items.data());
         i < static_cast<size_t>(screen.end); ++i) {
        const Seen& s = view_.items[i];
        if (s.on_stage() && ends_with(s.name(), "Note(Clone)")) notes.push_back(&s);
    }
    if (dropped_note_) {
        for (const Seen* n : notes)
            if (n->object->id() == dropped_note_) ++refused_.notes;  // still there: not taken
        dropped_note_ = 0;
    }
    if (notes.empty()) return false;
    for (const Seen* n : notes) {
        if (!still(*n)) continue;  // still fanning out of the wallet
        // Notes of one value lie in a pile: a finger takes the top one, the last drawn.
        for (const Seen* m : notes)
            if (m->name() == n->name() && still(*m)) n = m;
        const std::string value = n->name().substr(0, n->name().find("Note"));
        const Seen* slot = shown(screen, "MoneyTray/" + value);
        if (!slot || !still(*slot)) return true;
        // A slip: the note dragged onto a slot of another value, which does not take it.
        if (o_.input == ChildOptions::Input::Drag && slip())
            for (const char* other : {"10", "20", "50"})
                if (const Seen* wrong = shown(screen, std::string("MoneyTray/") + other);
                    other != value && wrong && still(*wrong)) {
                    slot = wrong;
                    break;
                }
        carry(n->centre(), slot->centre());
        dropped_note_ = n->object->id();
        note("put " + n->name() + " on slot " + value);
        rest_ = after_carry(6);
        return true;
    }
    return true;
}

bool ChildBot::give_change(const Seen& screen) {
    if (change_.pending_value) {
        // A coin that is still there was not taken.
        if (static_cast<int>(coins(screen, change_.pending_value).size()) >=
            change_.pending_before) {
            change_.given -= change_.pending_value;
            ++refused_.coins;
        }
        change_.pending_value = 0;
    }
    const int need = change_.owed - change_.given;
    if (need <= 0) return false;
    // A slip: a coin worth more than is still owed, which the game gives back.
    if (slip())
        for (int v : change_values(money_of(*e_)))
            if (const auto list = coins(screen, v); v > need && !list.empty()) {
                if (!still(*list.back())) return true;
                carry(list.back()->centre(), change_.drop);
                note("slip: give a coin of " + std::to_string(v) + " when " + std::to_string(need) +
                     " is owed");
                change_.pending_value = v;
                change_.pending_before = static_cast<int>(list.size());
                change_.given += v;
                rest_ = after_carry(2);
                return true;
            }
    bool any = false;
    for (int v : change_values(money_of(*e_))) {
        const auto list = coins(screen, v);
        any = any || !list.empty();
        if (v > need || list.empty()) continue;
        const Seen* coin = nullptr;
        for (const Seen* c : list)
            if (still(*c)) coin = c;  // the last one is on top of its pile
        if (!coin) return true;
        carry(coin->centre(), change_.drop);
        note("give a coin of " + std::to_string(v) + " (" + std::to_string(change_.given + v) +
             " of " + std::to_string(change_.owed) + ")");
        change_.pending_value = v;
        change_.pending_before = static_cast<int>(list.size());
        change_.given += v;
        rest_ = after_carry(2);  // the next coin follows at once, as a cashier counts
        return true;
    }
    return any;
}

}  // namespace app::bots

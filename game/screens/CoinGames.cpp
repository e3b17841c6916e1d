/*
 * Plays the coin rounds task by task: plan_round fills plan_, show_task lays out the pieces with
 * words, voice and hand, and take either waits for another piece or calls for NextTask after a
 * pause. Find and More are answered through Tap; in the tray rounds CoinPiece turns a drag or a
 * tap into PlaceFor, RefuseTap and Drop, so both ways meet the same rule. missing_ and given_ hold
 * the tray's state, and waiting_ shuts out input between tasks.
 */
#include "game/screens/CoinGames.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/Sprites.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "game/framework/CoinReport.h"
#include "game/framework/MenuManager.h"
#include "game/framework/SoundManager.h"
#include "game/framework/Voice.h"
#include "game/presentation/BigButtons.h"
#include "game/presentation/ScreenHand.h"
#include "game/presentation/TouchCues.h"

namespace game {

namespace {

// How big a piece is drawn in each place, coins and notes each true among their own kind (the
// money's sprites are drawn so), and big enough for a small finger.
struct Sizes {
    float coin, note;
};
constexpr Sizes kFindSize{1.5f, 1.0f}, kMoreSize{2.2f, 1.1f}, kPileSize{1.2f, 1.0f},
    kTraySize{0.9f, 0.45f};
constexpr float kRowY = -60, kPileY = -300;
constexpr float kTrayWidth = 1400;
constexpr float kBigSide = 194;  // stage px: 12 mm on a 6.5-inch phone

tt::Text* text_of(const tt::Ref<tt::Object>& o) {
    return o ? o->get_component<tt::Text>() : nullptr;
}

// The centre of `o` on the stage.
bool centre_of(const tt::Engine& e, const tt::Object& o, tt::Vec2& c) {
    // Leaves c as it was when the object has no box, so callers must look at the result first.
    float x, y, w, h;
    if (!e.stage_box(o, x, y, w, h)) return false;
    c = {x + w / 2, y + h / 2};
    return true;
}

}  // namespace

// ---- data --------------------------------------------------------------------------------

const CoinPools* CoinGames::pools_in_use() const {
    const Currency& money = MoneyInUse(engine());
    for (const CoinPools& p : pools)
        if (p.money == money.code) return &p;
    return nullptr;
}

// Points into plan_, so the pointer is good only until begin_round plans anew or end_round clears
// it. Null before the first plan and after the last round, which callers take as nothing being
// asked.
const CoinTask* CoinGames::task() const {
    return task_ < plan_.size() ? &plan_[task_] : nullptr;
}

bool CoinGames::fills_tray() const {
    const CoinTask* t = task();
    return t && (t->skill == CoinSkill::Make || t->skill == CoinSkill::Fewest);
}

int32_t CoinGames::value_of(const tt::Object& o) const {
    const auto* c = o.get_component<CoinPiece>();
    return c ? c->value : 0;
}

// ---- the rounds --------------------------------------------------------------------------

void CoinGames::start() {
    if (done) done->set_active(false);
    round_ = 0;
    begin_round();
}

void CoinGames::begin_round() {
    const CoinPools* p = pools_in_use();
    if (!p || round_ >= static_cast<int>(std::size(kCoinSkills))) return;
    // A pool with fewer values than tasks gives a shorter plan, so the end of the round is judged
    // by plan_.size(), not by tasks.
    plan_ = plan_round(*p, MoneyInUse(engine()), kCoinSkills[round_], tasks, engine().random());
    task_ = 0;
    mistakes_ = first_try_ = 0;
    round_started_ = engine().time().time;
    show_task();
}

// Resets the state of one task, then lays out, writes, speaks and points, in that order: point_at
// searches the pieces just laid and finds no hint while waiting_ is set.
void CoinGames::show_task() {
    clear_pieces();
    waiting_ = false;
    task_mistakes_ = 0;
    given_.clear();
    const CoinTask* t = task();
    if (!t) return;
    missing_ = fills_tray() ? t->answer : 0;
    if (tray) tray->set_active(fills_tray());
    const Sizes size = t->skill == CoinSkill::More ? kMoreSize
                       : fills_tray()              ? kPileSize
                                                   : kFindSize;
    const Currency& money = MoneyInUse(engine());
    // Laid out left to right, each piece's own width apart, the row centred.
    std::vector<float> widths, scales;
    for (int32_t v : t->shown) {
        const MoneyPiece* mp = money.piece(v);
        const auto id = mp ? engine().sprites().find(std::string(mp->sprite)) : std::nullopt;
        const tt::Vec2 drawn = id ? engine().sprites().at(*id).size : tt::Vec2{100, 100};
        // With big buttons a 100 by 120 sprite at 1.2 is raised to 194 / 100 = 1.94; a larger
        // scale stays. The inner 1 keeps an empty sprite from dividing by zero.
        float scale = mp && mp->form == PieceForm::Note ? size.note : size.coin;
        // Big buttons: the smaller side at least 12 mm on a phone.
        if (BigButtons::On(engine()))
            scale = std::max(scale, kBigSide / std::max(1.f, std::min(drawn.x, drawn.y)));
        scales.push_back(scale);
        widths.push_back(drawn.x * scale);
    }
    const float gap = t->skill == CoinSkill::More ? 240 : 60;
    // There is one gap fewer than pieces; the max keeps an empty row from wrapping round in the
    // unsigned subtraction. Three pieces 100 wide with gap 60 make 420, so x starts at -210 and
    // the centres fall at -160, 0 and 160.
    float total = gap * static_cast<float>(std::max<size_t>(widths.size(), 1) - 1);
    for (float w : widths) total += w;
    float x = -total / 2;
    for (size_t i = 0; i < t->shown.size(); ++i) {
        const int32_t v = t->shown[i];
        const float scale = scales[i];
        const tt::Vec3 at{x + widths[i] / 2, fills_tray() ? kPileY : kRowY, 0};
        // A pile: one more lies beneath, so it stays while the top one travels to the tray.
        if (fills_tray()) lay(v, at, scale, pieces.get(), false);
        // Both copies share name and place; only this one has its CoinPiece enabled, which is how
        // point_at tells it from the one beneath.
        lay(v, at, scale, pieces.get(), true);
        x += widths[i] + gap;
    }
    show_words();
    say_task();
    point_at(nullptr);
}

void CoinGames::say_task() const {
    const CoinTask* t = task();
    if (!t) return;
    const Currency& money = MoneyInUse(engine());
    std::vector<std::string> clips{std::string(skill_name(t->skill))};
    if (t->skill != CoinSkill::More)
        for (std::string& c : AmountClips(t->answer, money, engine().language))
            clips.push_back(std::move(c));
    Say(clips, PromptKind::Number);
}

void CoinGames::show_words() {
    const CoinTask* t = task();
    const Currency& money = MoneyInUse(engine());
    if (auto* text = text_of(title)) {
        text->key = t ? "coins." + std::string(skill_name(t->skill)) : "coins.title";
        text->read_words(engine().strings());
    }
    if (auto* text = text_of(amount))
        text->text = t && t->skill != CoinSkill::More
                         ? FormatAmount(t->answer, money, engine().language)
                         : "";
    if (auto* text = text_of(sum)) {
        std::string s;
        // With answer 5 and two 2s given this reads "2 + 2"; the total is added only once missing_
        // is 0.
        for (size_t i = 0; i < given_.size(); ++i)
            s += (i ? " + " : "") + FormatAmount(given_[i], money, engine().language);
        if (!given_.empty() && t && missing_ == 0)
            s += " = " + FormatAmount(t->answer, money, engine().language);
        text->text = s;
    }
    // A marker counts as done when its round lies before round_, so round_ must be raised before
    // this runs: at 2, markers "1" and "2" show it.
    if (rounds)
        for (int i = 0; i < static_cast<int>(std::size(kCoinSkills)); ++i)
            if (tt::Object* m = rounds->find(std::to_string(i + 1)))
                if (tt::Object* d = m->find("Done")) d->set_active(i < round_);
}

// Makes one piece from the template, or returns null when the template, the parent or the money's
// piece is missing. An unpressable copy has its raycast, button and CoinPiece all switched off, so
// it is only a picture.
tt::Object* CoinGames::lay(int32_t value, tt::Vec3 at, float scale, tt::Object* parent,
                           bool pressable) {
    const Currency& money = MoneyInUse(engine());
    const MoneyPiece* mp = money.piece(value);
    if (!piece || !parent || !mp) return nullptr;
    tt::Object* o = engine().instantiate(*piece.get(), parent);
    o->set_name(PieceName(money, value));
    o->set_local_position(at);
    o->set_active(true);
    if (auto* im = o->get_component<tt::Image>())
        if (auto id = engine().sprites().find(std::string(mp->sprite))) {
            im->sprite = tt::SpriteRef{*id};
            im->raycastTarget = pressable;
            const tt::Vec2 size = engine().sprites().at(*id).size;
            if (auto* r = o->get_component<tt::Rect>()) r->SetSize(size.x * scale, size.y * scale);
        }
    if (auto* b = o->get_component<tt::Button>()) b->set_enabled(pressable);
    if (auto* c = o->get_component<CoinPiece>()) {
        c->value = value;
        c->home = at;
        c->draggable = pressable && fills_tray();
        c->set_enabled(pressable);
    }
    return o;
}

void CoinGames::clear_pieces() {
    // The hand rides on a piece: it is taken off before the pieces go.
    if (guide && guide->parent() != &object()) guide->set_parent(&object(), false);
    for (tt::Object* holder : {pieces.get(), tray.get()})
        if (holder)
            for (auto& ch : holder->children())
                if (ch->get_component<CoinPiece>()) {
                    // Out of sight and of the hand's search now; gone at the frame's end.
                    ch->set_active(false);
                    engine().destroy(ch.get());
                }
}

// With a target it points there; with null it looks for the right piece itself, and hides the hand
// when there is none or a finished task is waiting for the next.
void CoinGames::point_at(tt::Object* target) {
    tt::Object* hand = guide.get();
    if (!hand) return;
    const CoinTask* t = task();
    if (!target && t && !waiting_ && pieces) {
        // hinted_piece follows the tray's own rule, so the hand never sits on a piece the tray
        // would refuse.
        const int32_t want = fills_tray() ? hinted_piece(t->skill, t->shown, missing_) : t->answer;
        const std::string name = PieceName(MoneyInUse(engine()), want);
        for (auto& ch : pieces->children())
            if (const auto* c = ch->get_component<CoinPiece>();
                c && c->enabled() && ch->name() == name && ch->active_self())
                target = ch.get();
    }
    if (!target) {
        hand->set_active(false);
        return;
    }
    if (hand->parent() != target) {
        hand->set_parent(target, false);
        hand->set_local_position({});
        if (auto* h = hand->get_component<ScreenHand>()) h->Moved("");
    }
    hand->set_active(true);
}

void CoinGames::Tap(tt::Object* o) {
    const CoinTask* t = task();
    if (!o || !t || waiting_) return;
    // Pieces of the tray's rounds are taken by CoinPiece: a drag's release, or a tap that glides.
    if (fills_tray()) return;
    if (value_of(*o) == t->answer)
        take();
    else
        refuse(*o);
}

// Answers a tap with the tray's centre as the place to glide to, under the same takes_piece rule
// that Drop applies on arrival. False sends CoinPiece on to RefuseTap.
bool CoinGames::PlaceFor(const tt::Object& o, tt::Vec2& stage) const {
    const CoinTask* t = task();
    if (!t || waiting_ || !fills_tray() || !tray ||
        !takes_piece(t->skill, t->shown, missing_, value_of(o)))
        return false;
    return centre_of(engine(), *tray.get(), stage);
}

// PlaceFor is false between tasks too, so the test here keeps such a tap from counting as a
// mistake.
void CoinGames::RefuseTap(tt::Object& o) {
    if (!waiting_ && task()) refuse(o);
}

void CoinGames::Drop(tt::Object& o, bool over_tray) {
    auto* c = o.get_component<CoinPiece>();
    // Read before the piece goes home, because the copy laid in the tray starts its slide from
    // this point.
    const tt::Vec3 from = o.local_position();
    if (c) o.set_local_position(c->home);
    const CoinTask* t = task();
    // Let go outside the tray, the piece just goes home; that is no mistake.
    if (!t || waiting_ || !fills_tray() || !over_tray) return;
    if (!takes_piece(t->skill, t->shown, missing_, value_of(o))) {
        refuse(o);
        return;
    }
    // fill_tray lowers missing_ first; take then reads it to tell a finished task from a part
    // payment.
    fill_tray(value_of(o), from);
    take();
}

void CoinGames::fill_tray(int32_t value, tt::Vec3 from) {
    missing_ -= value;
    given_.push_back(value);
    if (!tray) return;
    // Every piece given lies in the tray's row, closer together as more come.
    const Currency& money = MoneyInUse(engine());
    std::vector<tt::Object*> row;
    for (auto& ch : tray->children())
        if (ch->get_component<CoinPiece>()) row.push_back(ch.get());
    const MoneyPiece* mp = money.piece(value);
    const float scale = mp && mp->form == PieceForm::Note ? kTraySize.note : kTraySize.coin;
    tt::Object* placed = lay(value, {}, scale, tray.get(), false);
    if (!placed) return;
    row.push_back(placed);
    // Up to 7 pieces stand 200 apart, 8 stand 1400 / 8 = 175 apart. Offsets are taken from the
    // middle, so 3 pieces lie at -200, 0 and 200.
    const float pitch = std::min(200.f, kTrayWidth / static_cast<float>(row.size()));
    for (size_t i = 0; i < row.size(); ++i)
        row[i]->set_local_position(
            {(static_cast<float>(i) - static_cast<float>(row.size() - 1) / 2) * pitch, 0, 0});
    // It comes from where it was let go, in the tray's own place.
    if (auto* tw = placed->get_component<tt::TweenPosition>()) {
        // The start is local to the pieces' holder, so this needs that holder's origin to be the
        // origin of the tray's parent too. From (120, -300) with a tray at (0, 100) the slide
        // starts at (120, -400).
        const tt::Vec3 t = tray->local_position();
        tw->from = {from.x - t.x, from.y - t.y, 0};
        // Read after the row has been spread, or the piece would slide to the tray's centre.
        tw->to = placed->local_position();
        tw->ResetToBeginning();
        tw->PlayForward();
    }
}

void CoinGames::take() {
    TouchCues::Right();
    const CoinTask* t = task();
    if (!t) return;
    if (fills_tray()) {
        const Currency& money = MoneyInUse(engine());
        int32_t given = 0;
        for (int32_t v : given_) given += v;
        show_words();
        if (missing_ > 0) {
            // Counted up as a cashier does, and the hand on to the next piece.
            Say(AmountClips(given, money, engine().language), PromptKind::Count);
            point_at(nullptr);
            return;
        }
    }
    // Set before the pause, so further taps and drops find the task closed.
    waiting_ = true;
    // Counted per task: one refused piece on the way loses the first try for the whole amount.
    // Three tasks with two refusals in one of them give 2 first tries and 2 mistakes.
    if (task_mistakes_ == 0) ++first_try_;
    // The piece found stands out a moment; the others step back.
    if (t->skill == CoinSkill::Find || t->skill == CoinSkill::More)
        for (auto& ch : pieces->children())
            if (const auto* c = ch->get_component<CoinPiece>()) {
                // Size and fading need no undoing, as these pieces are cleared and new ones laid
                // for the next task.
                if (c->value == t->answer)
                    ch->set_local_scale({1.15f, 1.15f, 1});
                else if (auto* im = ch->get_component<tt::Image>())
                    im->color.a = 0.35f;
            }
    point_at(nullptr);
    show_words();
    invoke("NextTask", pause);
}

// mistakes_ runs through the round for its record; task_mistakes_ is cleared by show_task and
// decides the first try.
void CoinGames::refuse(tt::Object& o) {
    ++mistakes_;
    ++task_mistakes_;
    TouchCues::Refused(o);
}

void CoinGames::NextTask() {
    if (!waiting_) return;
    ++task_;
    if (task_ < plan_.size()) {
        show_task();
        return;
    }
    end_round();
}

// The record is filled before round_ moves on, and before begin_round or the clearing below resets
// what it reads.
void CoinGames::end_round() {
    CoinRecord r;
    r.money = std::string(MoneyInUse(engine()).code);
    r.skill = std::string(skill_name(kCoinSkills[round_]));
    r.tasks = static_cast<int32_t>(plan_.size());
    r.firstTry = first_try_;
    r.mistakes = mistakes_;
    r.seconds = static_cast<int32_t>(std::lround(engine().time().time - round_started_));
    add_coin_record(engine(), r);
    engine().log().info("Coin games: " + r.skill + " done, " + std::to_string(r.firstTry) + " of " +
                        std::to_string(r.tasks) + " at the first try, " +
                        std::to_string(r.mistakes) + " refused");
    ++round_;
    if (round_ < static_cast<int>(std::size(kCoinSkills))) {
        Say({"well_done"});
        begin_round();
        return;
    }
    clear_pieces();
    // An empty plan makes task() null: the title goes back to its general words, the amount is
    // blank, and point_at can offer no hint of its own.
    plan_.clear();
    task_ = 0;
    show_words();
    if (tray) tray->set_active(false);
    Say({"well_done"});
    if (done) {
        done->set_active(true);
        point_at(done->find("Next"));
    }
}

void CoinGames::OnNext() {
    ButtonClick();
    if (MenuManager* mm = MenuManager::Instance()) mm->PopMenuToState(GameState::SelectionScene);
}

void CoinGames::OnBackBtn() {
    ButtonClick();
    OnBackBtnPress();
}

void CoinGames::describe(tt::Describer& d) {
    BaseMenu::describe(d);
    d("pools", pools)("tasks", tasks)("pause", pause);
    d("title", title)("amount", amount)("sum", sum)("pieces", pieces)("tray", tray);
    d("piece", piece)("rounds", rounds)("done", done)("guide", guide);
    d.state("round", round_);
    d.state("missing", missing_);
}

void CoinGames::operations(tt::Ops& ops) {
    ops.add_object("Tap", [this](tt::Object* o) { Tap(o); });
    ops.add("NextTask", [this] { NextTask(); });
    ops.add("OnNext", [this] { OnNext(); });
    ops.add("OnBackBtn", [this] { OnBackBtn(); });
    ops.add("OnBackBtnPress", [this] { OnBackBtnPress(); });
}

void CoinGames::validate(tt::Validation& v) const {
    if (state != GameState::CoinGames)
        v.error("state", "expected CoinGames, found " + to_string(state));
    if (tasks < 1 || tasks > 6) v.error("tasks", "expected 1 to 6 tasks in a round");
    // Every currency is checked, not just the one in use, so changing the money cannot leave the
    // screen without pools.
    for (const Currency& c : Currencies()) {
        const CoinPools* found = nullptr;
        for (const CoinPools& p : pools)
            if (p.money == c.code) found = &p;
        if (!found) {
            v.error("pools", "expected the pools of " + std::string(c.code) + ", found none");
            continue;
        }
        if (const std::string why = check_pools(*found, c); !why.empty())
            v.error("pools", std::string(c.code) + ": " + why);
    }
    if (!piece || !piece->get_component<CoinPiece>() || !piece->get_component<tt::Button>() ||
        !piece->get_component<tt::TweenPosition>() || !piece->get_component<tt::Rect>())
        v.error("piece",
                "expected a piece with a Rect, an Image, a Button, a TweenPosition and a "
                "CoinPiece");
    if (!pieces || !pieces->get_component<tt::Rect>())
        v.error("pieces", "expected the pieces' place with a Rect");
    if (!tray || !tray->get_component<tt::Rect>()) v.error("tray", "expected the tray with a Rect");
    if (!guide || !guide->get_component<ScreenHand>())
        v.error("guide", "expected the pointing hand, found none");
    if (!done)
        v.error("done", "expected the end panel, found none");
    else
        v.require_child(done.get(), "Next", "done");
    if (!rounds) v.error("rounds", "expected the round markers, found none");
    for (const auto* ref : {&title, &amount, &sum})
        if (!text_of(*ref)) v.error("title", "expected the round's labels, found none");
}

// ---- a piece -----------------------------------------------------------------------------

void CoinPiece::describe(tt::Describer& d) {
    d("value", value)("draggable", draggable)("home", home);
}

void CoinPiece::on_pointer_down(const tt::PointerData& p) {
    down_ = p.stage;
    // Taken once at the press: a piece of Find or More is never held, so the drag code below
    // ignores it and the press is left to its button.
    held_ = draggable;
    dragged_ = carried_ = false;
}

void CoinPiece::on_drag(const tt::PointerData& p) {
    if (!held_) return;
    const tt::Vec2 d = p.stage - down_;
    // Compared as squares, which spares the root. Once past the slop the piece counts as dragged
    // even if the finger comes back to where it started.
    if (d.x * d.x + d.y * d.y > tt::Engine::kTapSlop * tt::Engine::kTapSlop) dragged_ = true;
    if (!dragged_ && !carried_) return;
    const tt::Object* parent = object().parent();
    tt::Vec2 c;
    if (!parent || !centre_of(engine(), *parent, c)) return;
    // Stage y and local y run opposite ways, hence the swapped subtraction: with the parent's
    // centre at (960, 540), a pointer at (1000, 500) gives (40, 40).
    object().set_local_position({p.stage.x - c.x, c.y - p.stage.y, 0});
}

// True asks for the piece to be carried to carry_to, which PlaceFor fills; carried_ then makes
// on_pointer_up end in Drop, as after a drag. A held piece with no place to go is refused at once.
bool CoinPiece::on_tap(const tt::PointerData&, tt::Vec2& carry_to) {
    if (!held_) return false;
    TapPlaces* places = TapPlaces::Of(object());
    if (!places) return false;
    if (places->PlaceFor(object(), carry_to)) {
        carried_ = true;
        return true;
    }
    places->RefuseTap(object());
    return false;
}

void CoinPiece::on_pointer_up(const tt::PointerData& p) {
    if (!held_) return;
    held_ = false;
    if (!dragged_ && !carried_) return;
    auto* screen = dynamic_cast<CoinGames*>(TapPlaces::Of(object()));
    const tt::Object* tray = screen ? screen->tray.get() : nullptr;
    float x, y, w, h;
    // The pointer decides, not the piece's outline, and the tray's edges count as inside.
    const bool over = tray && engine().stage_box(*tray, x, y, w, h) && p.stage.x >= x &&
                      p.stage.x <= x + w && p.stage.y >= y && p.stage.y <= y + h;
    // Drop also sends the piece home; without the screen that has to be done here.
    if (screen)
        screen->Drop(object(), over);
    else
        object().set_local_position(home);
}

}  // namespace game

// Paying: the wallet's notes, the money tray, the change, and the hand-over that clears the
// counter for the next customer.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/FloatChars.h"
#include "engine/Physics.h"
#include "engine/Tween.h"
#include "game/checkout/Pace.h"
#include "game/checkout/ShopController.h"
#include "game/checkout/Triggers.h"
#include "game/framework/GameManager.h"
#include "game/framework/SoundManager.h"
#include "game/framework/Voice.h"
#include "game/presentation/BigButtons.h"

namespace game {

using tt::Object;

namespace {

// Shortest decimal form of a float, as the log lines write amounts ("40", "0.74").
std::string shortest(float f) {
    return tt::shortest_text(f);
}

// The steps of a customer that may still be pending when the counter is cleared.
constexpr const char* kCustomerSteps[] = {"RailerStart",     "RailerStop",        "ScanOnOff",
                                          "CalculatorOn",    "CalculatorOff",     "HandGuideTray",
                                          "HandGuideWallet", "StartCustomerTimer"};

}  // namespace

// ---- paying ------------------------------------------------------------------------------

void ShopController::OnTapWallet() {
    if (handOverRunning_) return;
    // Put away, not toggled: tapped before its delayed call, a toggle showed the hand on a
    // wallet that can no longer be tapped.
    cancel_invoke("HandGuideWallet");
    HandGuideWalletOff();
    CalculateAndShowCurrency();
    if (Object* tray = moneyTray.get()) {
        tray->set_active(true);
        if (auto* grow = tray->get_component<tt::TweenScale>()) {
            grow->ResetToBeginning();
            grow->PlayForward();
        }
    }
    HandGuideMoneyTray();
    if (Object* w = wallet.get())
        if (auto* b = w->get_component<tt::Button>()) b->set_enabled(false);
    show_parent(itemPrice, false);
    change = paid - bill;
    write(paidAmount, amount_text(paid));
    write(remainingAmount, amount_text(change));
    if (change == 0) GiveCoins();
    remainingAmountForTempUse = change;
    show_parent(paidAmount, true);
    show_parent(remainingAmount, true);
    say_amounts("", {paid});
}

void ShopController::CalculateAndShowCurrency() {
    tt::Log& log = engine().log();
    smallestPaid_ = 0;
    if (money_->real()) {
        // As play money pays, in the currency's notes: the bill raised to a whole ten, largest
        // note first. The log keeps English and whole units.
        paid = RaisedBill(bill, *money_);
        log.info("TOTAL BILL IS : " + FormatAmount(bill, *money_, "en"));
        if (paid != bill) log.info("TOTAL BILL : " + FormatAmount(paid, *money_, "en"));
        for (int32_t note : NotesFor(paid, *money_)) {
            log.info("Show One note of " + std::to_string(note / money_->unit));
            deal_note(note / money_->unit);
        }
        fan_out_notes();
        return;
    }
    // The customer hands over the bill raised to a whole ten, in notes of 10, 20 and 50.
    float billInFloat = static_cast<float>(bill);
    log.info("TOTAL BILL IS : " + shortest(billInFloat));
    if (std::fmod(billInFloat, 10.f) != 0) {
        while (std::fmod(billInFloat, 10.f) != 0) billInFloat += 1;
        log.info("TOTAL BILL : " + shortest(billInFloat));
    }
    paid = static_cast<int32_t>(billInFloat);
    // Above 90 the notes below would come short of what is handed over, and the payment could
    // never end: 50s first, until the rest is one the table knows.
    while (billInFloat > 90) {
        log.info("Show One note of 50");
        deal_note(50);
        billInFloat -= 50;
    }
    auto twenties = [&] {
        const float t = billInFloat / 20;
        if (t > 1 && t == 2) {
            log.info("Show Two note of 20");
            deal_note(20);
            deal_note(20);
        } else if (t > 1) {
            log.info("Show One note of 20");
            deal_note(20);
            billInFloat -= 20;
            log.info("Show One note of 10");
            deal_note(10);
        } else if (t == 1) {
            log.info("Show One note of 20");
            deal_note(20);
        } else {
            log.info("Show One note of 10");
            deal_note(10);
        }
    };
    const float r = billInFloat / 50;
    if (r > 1) {
        log.info("bill/50 : " + shortest(r));
        log.info("Show One note of 50");
        deal_note(50);
        billInFloat -= 50;
        twenties();
    } else if (r == 1) {
        log.info("Show One note of 50");
        deal_note(50);
    } else {
        log.info("bill/50 : " + shortest(r));
        twenties();
    }
    fan_out_notes();
}

void ShopController::deal_note(int32_t value) {
    Object* w = wallet.get();
    Object* templ = w ? w->find(std::to_string(value) + "Note") : nullptr;
    Object* first = w ? w->find("10Note") : nullptr;
    if (!templ || !first) return;
    if (noteCount == 0) dealtNotes_.clear();
    ++noteCount;
    const int32_t minor = value * money_->unit;
    smallestPaid_ = smallestPaid_ ? std::min(smallestPaid_, minor) : minor;
    Object* note = engine().instantiate(*templ, first->parent());
    note->set_active(true);  // the templates wait out of sight
    note->set_tag("Clone");
    note->set_local_scale(templ->local_scale());
    dealtNotes_.emplace_back(note);
}

// The notes dealt lie in piles of one value, side by side a finger's gap apart, the first pile
// where a single note always lay (the templates' fan-out). A pile shows the edge of each note,
// and a finger on it takes the top one. Notes fanned out one step further each overlapped, and
// six of them ran off the stage.
void ShopController::fan_out_notes() {
    constexpr float kGap = 40;           // stage px: over 2 mm on a phone and a tablet
    constexpr tt::Vec2 kInPile{30, -8};  // each note of a pile from the one under it
    constexpr float kMargin = 10;        // kept clear at the stage's right edge
    struct Pile {
        std::vector<Object*> notes;
        float width = 0, left = 0;
    };
    std::vector<Pile> piles;
    for (const auto& r : dealtNotes_) {
        Object* n = r.get();
        if (!n) continue;
        auto it = std::find_if(piles.begin(), piles.end(),
                               [&](const Pile& p) { return p.notes[0]->name() == n->name(); });
        if (it == piles.end()) it = piles.insert(piles.end(), Pile{});
        it->notes.push_back(n);
        if (auto* rect = n->get_component<tt::Rect>())
            it->width = std::max(it->width, rect->width * std::abs(n->local_scale().x));
    }
    if (piles.empty()) return;
    auto* first = position_tween(piles[0].notes[0], 0);
    if (!first) return;
    const tt::Vec3 base = first->to;
    // The stage's edge in the wallet's own units, as the fan-out's ends are.
    float right = std::numeric_limits<float>::max();
    float sx, sy, sw, sh;
    Object* w = wallet.get();
    auto* wr = w ? w->get_component<tt::Rect>() : nullptr;
    if (wr && wr->width > 0 && engine().stage_box(*w, sx, sy, sw, sh) && sw > 0)
        right = (tt::kStageWidth - kMargin - (sx + sw / 2)) * wr->width / sw;
    float at = base.x - piles[0].width / 2;
    for (Pile& p : piles) {
        p.left = at;
        at += p.width + kInPile.x * static_cast<float>(p.notes.size() - 1) + kGap;
    }
    const float over = std::max(0.f, at - kGap - right);
    for (const Pile& p : piles)
        for (size_t i = 0; i < p.notes.size(); ++i)
            if (auto* fan = position_tween(p.notes[i], 0)) {
                const float k = static_cast<float>(i);
                fan->to = {p.left - over + p.width / 2 + k * kInPile.x, base.y + k * kInPile.y,
                           base.z};
                fan->PlayForward();
            }
}

void ShopController::GiveCoins() {
    ++servedCustomerCounter;
    earned += bill;
    write(totalCoins, amount_text(earned));
    if (Object* burst =
            totalCoins ? totalCoins->object().parent()->find("CoinAnimation") : nullptr) {
        burst->set_active(true);
        if (auto* a = burst->get_component<tt::Animation>()) {
            a->Restart();
            a->set_enabled(true);
        }
    }
    if (auto* sm = SoundManager::InScene()) sm->PlayOneShots(sm->CoinCollect);
    if (tt::Image* bar = patience_bar()) starValue = bar->fillAmount();
    cancel_invoke("StartCustomerTimer");
    if (Object* f = figure())
        if (Object* bar = f->find("ProgressBar")) bar->set_active(false);
}

void ShopController::OnPointerDownNote(Object* image) {
    if (!image) return;
    auto* im = image->get_component<tt::Image>();
    if (!im) return;
    const std::string& n = image->name();
    if (n == "10Note(Clone)")
        im->sprite = tenNoteStraight;
    else if (n == "20Note(Clone)")
        im->sprite = twentyNoteStraight;
    else if (n == "50Note(Clone)")
        im->sprite = fiftyNoteStraight;
}

void ShopController::OnPointerUpNote(Object* image) {
    if (!image || !wallet) return;
    auto* im = image->get_component<tt::Image>();
    const std::string& n = image->name();
    if (!im || n.size() < 7 || n.compare(n.size() - 7, 7, "(Clone)") != 0) return;
    const std::string templ = n.substr(0, n.size() - 7);
    if (templ != "10Note" && templ != "20Note" && templ != "50Note") return;
    // After the trigger enters of this frame: a note let go on its slot is taken by then.
    droppedNotes_.push_back(image);
    invoke("CheckDroppedNotes", 0.25f);
    if (Object* t = wallet->find(templ))
        if (auto* ti = t->get_component<tt::Image>()) im->sprite = ti->sprite;
    // Let go anywhere but on its slot (where it is taken at once): a try that was not taken.
    if (!image->destroyed() && !handOverRunning_ && noteCount > 0) answer_touch(*image, false);
}

void ShopController::MoneySlotEntered(Object& slot, Object& entering) {
    place_note(slot, entering);
    // The hand comes back to the next note still to place: put away for good, it left the
    // second and third notes of a bill (and a note dropped wrong) with nothing pointing at them.
    point_money_hand();
}

void ShopController::place_note(Object& slot, Object& entering) {
    // A note placed while the customer is already leaving pays nothing and ends nothing.
    if (handOverRunning_ || noteCount <= 0) return;
    const std::string& s = slot.name();
    if ((s != "10" && s != "20" && s != "50") || entering.name() != s + "Note(Clone)") return;
    --noteCount;
    answer_touch(entering, true);
    if (auto* sm = SoundManager::InScene()) sm->PlayOneShots(sm->ItemTrashed);
    engine().destroy(&entering);
    if (noteCount != 0) return;
    if (change == 0) start_hand_over();
    if (change > 0) spread_piles(true);
    lay_out_change_coins();
    if (remainingAmountForTempUse > 0) show_owed(true);
    HandGuideMoneyReturn();
    if (remainingAmountForTempUse > 0) say_amounts("change", {remainingAmountForTempUse});
}

namespace {

// The coins' collider, bounce-back and drag go on for the copies only.
void switch_coin(Object* coin, bool on) {
    for (auto& c : coin->components()) {
        const std::string type = c->type_name();
        if (type == "BoxCollider2D" || type == "ToolController" || type == "UIDragObject")
            c->set_enabled(on);
    }
}

void lay_out_coins(tt::Engine& engine, Object& templ, int count) {
    switch_coin(&templ, true);
    for (int i = 0; i < count; ++i) {
        Object* coin = engine.instantiate(templ, templ.parent());
        coin->set_tag("Clone");
        coin->set_local_position(templ.local_position());
        coin->set_local_scale(templ.local_scale());
    }
    switch_coin(&templ, false);
}

}  // namespace

void ShopController::dress_money() {
    if (!money_->real()) return;
    tt::Engine& e = engine();
    auto sprite = [&](std::string_view name) {
        const auto id = e.sprites().find(std::string(name));
        return id ? tt::SpriteRef{*id} : tt::SpriteRef{};
    };
    // The wallet's notes and the tray's slots stay "10", "20" and "50": whole units of any money.
    tt::SpriteRef* held[] = {&tenNoteStraight, &twentyNoteStraight, &fiftyNoteStraight};
    const int32_t wholes[] = {10, 20, 50};
    Object* w = wallet.get();
    Object* tray = moneyTray.get();
    for (size_t i = 0; i < 3; ++i) {
        const MoneyPiece* p = money_->piece(wholes[i] * money_->unit);
        const std::string name = std::to_string(wholes[i]);
        if (Object* slot = tray ? tray->find(name) : nullptr) {
            slot->set_active(p != nullptr);  // the dollar has no note of 50
            if (auto* im = slot->get_component<tt::Image>(); im && p)
                if (auto s = sprite(std::string(p->sprite) + "_slot")) im->sprite = s;
        }
        if (!p) continue;
        if (Object* t = w ? w->find(name + "Note") : nullptr)
            if (auto s = sprite(p->sprite)) {
                if (auto* im = t->get_component<tt::Image>()) im->sprite = s;
                const tt::Vec2 size = e.sprites().at(s.id).size;
                if (auto* r = t->get_component<tt::Rect>()) r->SetSize(size.x, size.y);
            }
        if (auto s = sprite(p->held)) *held[i] = s;
    }
    // The places a money uses stand centred in the row, not leaving a hole at its end.
    std::vector<Object*> row, shown;
    for (const int32_t whole : wholes)
        if (Object* slot = tray ? tray->find(std::to_string(whole)) : nullptr) row.push_back(slot);
    for (Object* slot : row)
        if (slot->active_self()) shown.push_back(slot);
    const float first = row.empty() ? 0 : row.front()->local_position().x;
    const float last = row.empty() ? 0 : row.back()->local_position().x;
    const float step = row.size() < 2 ? 0 : (last - first) / static_cast<float>(row.size() - 1);
    for (size_t i = 0; shown.size() < row.size() && i < shown.size(); ++i) {
        tt::Vec3 at = shown[i]->local_position();
        at.x = (first + last) / 2 +
               (static_cast<float>(i) - static_cast<float>(shown.size() - 1) / 2) * step;
        shown[i]->set_local_position(at);
    }
    // With cents the calculator has the language's decimal mark where the unused minus key was.
    if (step_ < money_->unit)
        if (Object* calc = calculator.get())
            if (Object* dot = calc->find("Dot")) {
                if (Object* minus = calc->find("Minus")) minus->set_active(false);
                dot->set_active(true);
                if (Object* l = dot->find("Label"))
                    if (auto* t = l->get_component<tt::Text>())
                        t->text = std::string(1, DecimalMark(e.language));
            }
    lay_out_piles();
}

void ShopController::lay_out_piles() {
    // The piles of a real currency take the places of play money's three coins: one template
    // each, made from the tray's coin "1", smallest first, in one row or, when a row would not
    // hold them, in two.
    tt::Engine& e = engine();
    Object* tray = moneyTray.get();
    Object* coin = tray ? tray->find("1") : nullptr;
    if (!coin) return;
    Object* area = tray->find("CoinTray");
    auto* tray_rect = tray->get_component<tt::Rect>();
    auto* area_rect = area ? area->get_component<tt::Rect>() : nullptr;
    tt::Vec3 centre = area ? area->local_position() : coin->local_position();
    float aw = 600, ah = 210;
    if (area_rect) aw = area_rect->width - 20, ah = area_rect->height;
    const auto piles = ChangeGiving::supply(*money_, step_, 10 * money_->unit);
    if (piles.empty()) return;
    // A real 1 cent is 6 mm across on a phone: each pile is pressed on a square as big as play
    // money's smallest coin (9 mm there, 12 with big buttons) however small the piece is drawn,
    // the squares a finger's gap apart.
    const bool big = BigButtons::On(e);
    const float touch = big ? 192.f : 150.f, gap = 36;
    // The widest row of coins: the tray then reaches from the bill's box to the stage's edge.
    constexpr float kWidest = 870, kStageRight = 950;
    const size_t n = piles.size();
    const auto span = [&](size_t count) { return count * touch + (count - 1) * gap; };
    const size_t rows = span(n) <= std::max(aw, kWidest) ? 1 : 2;
    const size_t per_row = (n + rows - 1) / rows;
    if (tray_rect && area_rect && (span(per_row) > aw || rows == 2)) {
        // The tray grows to hold them: wider, to the stage's edge first, and for two rows the
        // slots up at its top, the coins below them, the tray longer at the bottom if need be.
        const float wider = std::max(0.f, std::min(span(per_row), kWidest) - aw);
        tt::Vec3 at = tray->local_position();
        const float right = std::min(at.x + tray_rect->width / 2 + wider, kStageRight);
        tray_rect->SetSize(tray_rect->width + wider, tray_rect->height);
        area_rect->SetSize(area_rect->width + wider, area_rect->height);
        at.x = right - tray_rect->width / 2;
        if (rows == 2) {
            constexpr float kSlotsHigh = 140, kMargin = 15, kStageBottom = -535;
            const float free = tray_rect->height - kSlotsHigh - 3 * kMargin;
            const float room = std::max(0.f, at.y - tray_rect->height / 2 - kStageBottom);
            const float longer = std::clamp(span(2) - free, 0.f, room);
            tray_rect->SetSize(tray_rect->width, tray_rect->height + longer);
            at.y -= longer / 2;
            const float top = tray_rect->height / 2;
            for (const char* name : {"10", "20", "50"})
                if (Object* slot = tray->find(name)) {
                    tt::Vec3 p = slot->local_position();
                    p.y = top - kMargin - kSlotsHigh / 2;
                    slot->set_local_position(p);
                }
            ah = free + longer;
            area_rect->SetSize(area_rect->width, ah);
            centre.y = -top + kMargin + ah / 2;
            area->set_local_position(centre);
        }
        tray->set_local_position(at);
        for (auto* im : {tray->get_component<tt::Image>(), area->get_component<tt::Image>()})
            if (im) im->preserveAspect = false;
        aw = area_rect->width - 20;
    }
    // Coins at their real sizes among themselves and a note at half its wallet size, all shrunk
    // alike until the largest fits its place; with big buttons grown as play money's are.
    std::vector<Object*> made;
    std::vector<tt::Vec2> looks;
    for (const auto& p : piles) {
        const MoneyPiece* piece = money_->piece(p.value);
        const auto id = e.sprites().find(std::string(piece->sprite));
        tt::Vec2 size = id ? e.sprites().at(*id).size : tt::Vec2{130, 130};
        if (piece->form == PieceForm::Note) size = size * 0.5f;
        looks.push_back(size);
        Object* t = e.instantiate(*coin, tray);
        t->set_name(PieceName(*money_, p.value));
        if (auto* im = t->get_component<tt::Image>()) im->sprite = tt::SpriteRef{id ? *id : -1};
        made.push_back(t);
    }
    // Where even the widest tray is short of room (nine piles with big buttons), the squares
    // shrink to what it holds; spread over the tray where it has more.
    const auto place = [&](float width) {
        const float k = static_cast<float>(per_row);
        const float square =
            std::min({touch, (width - (k - 1) * gap) / k, rows > 1 ? (ah - gap) / 2 : touch});
        const float cell_w = width / k, cell_h = ah / static_cast<float>(rows);
        const float pitch_x =
            cell_w >= square + gap || per_row < 2 ? cell_w : (width - square) / (k - 1);
        const float pitch_y = cell_h >= square + gap ? cell_h : ah - square;
        float fit = big ? 192.f / 150.f : 1.f;
        for (const tt::Vec2 size : looks)
            fit =
                std::min({fit, (pitch_x - gap) / size.x, (rows > 1 ? pitch_y - gap : ah) / size.y});
        for (size_t i = 0; i < n; ++i) {
            const size_t row = i / per_row, col = i % per_row;
            const size_t in_row = std::min(per_row, n - row * per_row);
            const float x = centre.x + (static_cast<float>(col) - (in_row - 1) / 2.f) * pitch_x;
            const float y = centre.y + (rows == 1 ? 0 : (row == 0 ? pitch_y / 2 : -pitch_y / 2));
            Object* t = made[i];
            t->set_local_position({x, y, coin->local_position().z});
            const tt::Vec2 drawn = looks[i] * fit;
            if (auto* r = t->get_component<tt::Rect>()) r->SetSize(drawn.x, drawn.y);
            if (auto* box = t->get_component<tt::BoxCollider2D>())
                box->size = {std::max(drawn.x, square), std::max(drawn.y, square)};
        }
        return square;
    };
    if (place(aw) < touch && tray_rect && area_rect) {
        // While change is given the bill's box is not needed: the tray reaches left over it so
        // that every pile has its full square; the note places stay where they stand.
        const auto snap = [&](std::vector<Placed>& into) {
            into.clear();
            std::vector<Object*> all{tray, area};
            for (const char* name : {"10", "20", "50"})
                if (Object* slot = tray->find(name)) all.push_back(slot);
            all.insert(all.end(), made.begin(), made.end());
            for (Object* o : all) {
                auto* r = o->get_component<tt::Rect>();
                auto* box = o->get_component<tt::BoxCollider2D>();
                into.push_back({tt::Ref<tt::Object>(o), o->local_position(),
                                r ? tt::Vec2{r->width, r->height} : tt::Vec2{},
                                box ? box->size : tt::Vec2{}});
            }
        };
        snap(narrowPiles_);
        const float more = span(per_row) - aw;
        tray_rect->SetSize(tray_rect->width + more, tray_rect->height);
        area_rect->SetSize(area_rect->width + more, area_rect->height);
        tt::Vec3 at = tray->local_position();
        at.x -= more / 2;
        tray->set_local_position(at);
        for (const char* name : {"10", "20", "50"})
            if (Object* slot = tray->find(name)) {
                tt::Vec3 p = slot->local_position();
                p.x += more / 2;
                slot->set_local_position(p);
            }
        place(aw + more);
        snap(widePiles_);
        spread_piles(false);
    }
    for (const char* name : {"1", "2", "5"})
        if (Object* o = tray->find(name)) o->set_active(false);
}

void ShopController::spread_piles(bool wide) {
    if (widePiles_.empty()) return;
    for (const Placed& p : wide ? widePiles_ : narrowPiles_)
        if (Object* o = p.object.get()) {
            o->set_local_position(p.at);
            if (auto* r = o->get_component<tt::Rect>()) r->SetSize(p.size.x, p.size.y);
            if (auto* box = o->get_component<tt::BoxCollider2D>()) box->size = p.box;
        }
    show_parent(billTotal, !wide);
}

void ShopController::lay_out_change_coins() {
    Object* tray = moneyTray.get();
    giving_.emplace(*money_, step_, smallestPaid_ ? smallestPaid_ : 10 * money_->unit, change);
    if (!tray) return;
    for (const ChangeGiving::Pile& p : giving_->piles())
        if (Object* t = tray->find(PieceName(*money_, p.value)))
            lay_out_coins(engine(), *t, p.count);
}

void ShopController::ChangeDropEntered(Object& entering) {
    take_coin(entering);
    // The hand comes back on the pile of the coin to give next until the change is complete
    // (put away for good, it left the rest of the change with nothing pointing at it).
    point_change_hand();
}

void ShopController::take_coin(Object& entering) {
    if (handOverRunning_ || !giving_) return;
    const std::string& n = entering.name();
    const auto value = n.ends_with("(Clone)") ? PieceValue(*money_, n) : std::nullopt;
    if (!value) return;
    const int32_t v = *value;
    const int32_t owed = remainingAmountForTempUse;
    const bool taken = giving_->takes(v);
    answer_touch(entering, taken);
    if (taken) say_count_up(owed, v);
    if (taken && owed - v > 0) {
        remainingAmountForTempUse = owed - v;
        if (auto* sm = SoundManager::InScene()) sm->PlayOneShots(sm->Sparkle);
        engine().destroy(&entering);
        coin_given(v, remainingAmountForTempUse);
        // A pile that ran out while its piece is still the only way on is laid out again (five
        // 1s toward a change of 6 or 8 once left a 1 owed and no 1 to give).
        const auto added = giving_->give(v);
        for (size_t i = 0; i < added.size(); ++i)
            if (Object* t = added[i] && moneyTray
                                ? moneyTray->find(PieceName(*money_, giving_->piles()[i].value))
                                : nullptr)
                lay_out_coins(engine(), *t, added[i]);
    } else if (taken) {
        giving_->give(v);
        engine().log().info("Money Complete");
        if (auto* sm = SoundManager::InScene()) sm->PlayOneShots(sm->Sparkle);
        engine().destroy(&entering);
        coin_given(v, 0);
        GiveCoins();
        start_hand_over();
    }
    // More than is owed: refused; the coin drifts back to the tray.
    else
        ++refusedCoins_;
}

// The cashier's count-up, from the price to the amount paid: "eleven ... sixteen" for the first
// coin, then "eighteen", "twenty" as each one is given.
void ShopController::say_count_up(int32_t owed, int32_t coin) {
    const int32_t reached = paid - owed + coin;
    std::vector<std::string> words;
    const std::string& lang = engine().language;
    if (owed == change) words = AmountClips(paid - owed, *money_, lang);
    for (auto& w : AmountClips(reached, *money_, lang)) words.push_back(std::move(w));
    Say(words, PromptKind::Count);
}

// ---- hand-over ---------------------------------------------------------------------------

void ShopController::start_hand_over() {
    // One per customer: a payment finished just after the patience ran out starts no second one.
    if (handOverRunning_) return;
    handOverRunning_ = true;
    if (auto* pace = object().get_component<Pace>()) pace->CustomerGone();
    start_sequence(ResetThingsForCustomer());
}

tt::Sequence ShopController::ResetThingsForCustomer() {
    tt::Sequence s;
    s.then([this] {
        noteCount = 0;
        show(calculator, false);
        // The backdrop goes with the calculator, and the customer's pending steps are dropped:
        // run later they would open the calculator or show a hand over a cleared counter.
        show(calculatorBackPanel, false);
        for (const char* op : kCustomerSteps) cancel_invoke(op);
        RailerStop();
        show(scanLight, false);
        let_go_of_clones();
        if (Object* w = wallet.get())
            if (auto* b = w->get_component<tt::Button>()) b->set_enabled(false);
    });
    s.wait(1).then([this] {
        if (Object* burst =
                totalCoins ? totalCoins->object().parent()->find("CoinAnimation") : nullptr) {
            burst->set_active(false);
            if (auto* a = burst->get_component<tt::Animation>()) a->set_enabled(false);
        }
        if (Object* tray = moneyTray.get())
            if (auto* t = tray->get_component<tt::TweenScale>()) t->PlayReverse();
        if (Object* w = wallet.get())
            if (auto* t = w->get_component<tt::TweenScale>()) t->PlayReverse();
        bill = change = paid = keyedPrice = remainingAmountForTempUse = 0;
        write(billTotal, amount_text(bill));
        write(remainingAmount, amount_text(change));
        write(paidAmount, amount_text(paid));
        write(itemPrice, amount_text(keyedPrice));
        show_parent(itemPrice, true);
        show_parent(paidAmount, false);
        show_parent(remainingAmount, false);
    });
    s.wait(1).then([this] {
        HandGuideMoneyTrayOff();
        HandGuideMoneyReturnOff();
        HandGuideWalletOff();
        HandGuideTrayOff();
        show_owed(false);  // the coins given go with the customer
        SetTheTweens();
        if (auto* away = position_tween(figure(), 1)) {
            away->ResetToBeginning();
            away->PlayForward();
        }
    });
    s.wait(3).then([this] {
        close_all_keys();
        if (Object* calc = calculator.get()) {
            if (auto* pop = calc->get_component<tt::TweenScale>()) pop->PlayReverse();
            if (auto* turn = calc->get_component<tt::TweenRotation>()) turn->PlayReverse();
            if (Object* tape = calc->find("DuplicateString"))
                if (auto* t = tape->get_component<tt::Text>()) t->text.clear();
        }
        if (numericString)
            if (auto* r = numericString->object().get_component<tt::Rect>())
                r->SetSize(OriginalwidthNumericString, r->height);
        if (tt::Image* bar = patience_bar()) bar->set_fillAmount(1);
        std::vector<Object*> clones;
        for (Object* o : engine().find_all_with_tag("Clone"))
            if (o->is_descendant_of(&object())) clones.push_back(o);
        for (Object* o : clones) engine().destroy(o);
        itemsOnTrayCount = 0;
        show(moneyTray, false);
        spread_piles(false);
        show(wallet, false);
        hide_packed_pictures();
    });
    s.wait(2).then([this] {
        if (GameManager* g = gm()) ++g->customerTurn;
        CustomerSelector();
    });
    return s;
}

void ShopController::let_go_of_clones() {
    // A note, coin or item held when the customer leaves slips from the finger and drifts home
    // with the tray and the purse; held on to, it vanished under the finger when the clones go.
    for (Object* o : engine().find_all_with_tag("Clone"))
        if (o->is_descendant_of(&object()))
            if (auto* box = o->get_component<tt::BoxCollider2D>()) box->set_enabled(false);
}

void ShopController::SetTheTweens() {
    for (int32_t i = itemsOnTrayCount - 1; i >= 0; --i) {
        if (static_cast<size_t>(i) >= cloneObjects.size()) continue;
        Object* item = cloneObjects[static_cast<size_t>(i)].get();
        tt::TweenPosition* onto = position_tween(item, 1);
        tt::TweenPosition* off = position_tween(item, 2);
        if (!onto || !off) continue;
        off->from = onto->to;
        off->to.x = off->from.x + 750;
        off->to.y = onto->to.y;
        off->PlayForward();
    }
}

void ShopController::hide_packed_pictures() {
    // The tray shows what this customer packed, not what the one before did.
    object().each_in_children<ItemTrayTriggerBase>([](ItemTrayTriggerBase& t) {
        if (Object* items = t.object().find("items"))
            for (auto& pic : items->children()) pic->set_active(false);
    });
}

}  // namespace game

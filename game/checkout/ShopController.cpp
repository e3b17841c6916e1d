// Level set-up, the customer queue and its patience bars, the level end and the dialogs. The
// counter (conveyor, scanner, calculator) is in ShopCounter.cpp, payment and hand-over in
// ShopPayment.cpp.
#include "game/checkout/ShopController.h"

#include <algorithm>
#include <tuple>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/SceneLoader.h"
#include "engine/Tween.h"
#include "game/checkout/HandsFade.h"
#include "game/checkout/ItemPrice.h"
#include "game/checkout/LevelProperties.h"
#include "game/checkout/Pace.h"
#include "game/checkout/Shops.h"
#include "game/checkout/Triggers.h"
#include "game/framework/GameManager.h"
#include "game/framework/MenuManager.h"
#include "game/framework/ProgressReport.h"
#include "game/framework/SoundManager.h"
#include "game/framework/StoreKeys.h"
#include "game/framework/Voice.h"

namespace game {

using tt::Object;

namespace {
// Does nothing when the root, the path or the Text is not there. The validate methods check the
// dialogs' paths beforehand, because a wrong one would go unnoticed here.
void set_label(Object* root, const char* path, const std::string& s) {
    if (Object* o = root ? root->find(path) : nullptr)
        if (auto* t = o->get_component<tt::Text>()) t->text = s;
}
}  // namespace

// Null for a state that is not a shop, so the result has to be tested before use.
ShopController* shop_instance(GameState s) {
    switch (s) {
        case GameState::BeverageScene:
            return BeverageScene::Instance();
        case GameState::BakeryScene:
            return BakeryScene::Instance();
        case GameState::FastFoodScene:
            return FastFoodScene::Instance();
        default:
            return nullptr;
    }
}

// The row is used without a test: traits_.state must be a state the shop table has.
const ShopRow& ShopController::row() const {
    return *shop_row(traits_.state);
}

// ---- small helpers -----------------------------------------------------------------------

GameManager* ShopController::gm() const {
    return GameManager::Instance();
}

void ShopController::show(const tt::Ref<Object>& o, bool on) {
    if (Object* x = o.get()) x->set_active(on);
}

void ShopController::show_parent(const tt::RefBase& r, bool on) {
    if (Object* x = r.object(); x && x->parent()) x->parent()->set_active(on);
}

std::string ShopController::amount_text(int32_t minor) const {
    return FormatAmount(minor, *money_, engine().language);
}

// Everything goes out in one Say, the phrase first and then the amounts in the order given. An
// empty phrase leaves only the amounts.
void ShopController::say_amounts(const std::string& phrase,
                                 std::initializer_list<int32_t> amounts) {
    std::vector<std::string> clips;
    if (!phrase.empty()) clips.push_back(phrase);
    for (int32_t a : amounts)
        for (auto& c : AmountClips(a, *money_, engine().language)) clips.push_back(std::move(c));
    Say(clips, PromptKind::Number);  // a number the child must use
}

// Sets money_ and step_, which prices, labels and spoken amounts read, so it has to run before any
// of them. With cents in use the last entry whose level is reached wins, so centsFromLevel has to
// rise: with levels 3 and 6 and steps 50 and 10, level 2 keeps the whole unit, level 4 gets 50 and
// level 7 gets 10.
void ShopController::choose_money() {
    money_ = &MoneyInUse(engine());
    step_ = money_->real() ? money_->unit : 1;
    if (!CentsInUse(engine())) return;
    const GameManager* g = gm();
    const int32_t level = g ? g->currentLevel : 1;
    for (size_t i = 0; i < centsFromLevel.size() && i < centsSteps.size(); ++i)
        if (level >= centsFromLevel[i]) step_ = centsSteps[i];
}

void ShopController::write(const tt::Ref<tt::Text>& t, const std::string& s) {
    if (t) t.get()->text = s;
}

// The index is the tween's place among the object's TweenPositions: a customer figure has its
// walk-in at 0 and its walk-out at 1. An index past the end gives null.
tt::TweenPosition* ShopController::position_tween(Object* o, size_t index) {
    if (!o) return nullptr;
    auto list = o->get_components<tt::TweenPosition>();
    return index < list.size() ? list[index] : nullptr;
}

void ShopController::start_sequence(tt::Sequence s) {
    engine().scheduler().start(*this, std::move(s), engine().time().frame);
}

// The row holds a pointer to a member of the manager, so one function sets the flag of whichever
// shop is passed.
void ShopController::set_list_flag(const ShopRow& shop, bool value) {
    if (GameManager* g = gm()) g->*shop.listFlag = value;
}

// CustomerSelector has already counted the customer at the counter, so the index is one less: the
// first customer has row 0. Before anyone is called it is -1, which must not be used as an index.
int32_t ShopController::current_row() const {
    return customersCalled - 1;
}

// Rack items are found by name, the number written out: 1 up to the shop's itemKinds, the same
// numbers that recipeItemsNumbers holds.
Object* ShopController::rack_item(int32_t number) const {
    return rackOfItems ? rackOfItems->find(std::to_string(number)) : nullptr;
}

// Returns minor units for real money and the bare price for play money. A number with no rack
// item, or an item with no price, costs 0.
int32_t ShopController::price_of(int32_t number) const {
    Object* o = rack_item(number);
    auto* p = o ? o->get_component<ItemPrice>() : nullptr;
    if (!p) return 0;
    if (!money_->real()) return p->price;
    const int32_t whole = p->price * money_->unit;
    // The cents price counts only when the level's step is finer than a whole unit and the item
    // has one.
    if (step_ >= money_->unit || p->cents <= 0) return whole;
    // The cents price to the level's step, the nearest (a half step up), never below one step.
    return std::max(step_, (p->cents + step_ / 2) / step_ * step_);
}

// The turn is kept by the manager, not by the shop, so it is checked against the array before use.
// With no manager the first figure stands in.
Object* ShopController::figure() const {
    const GameManager* g = gm();
    const int32_t turn = g ? g->customerTurn : 0;
    if (turn < 0 || static_cast<size_t>(turn) >= CustomersArray.size()) return nullptr;
    return CustomersArray[static_cast<size_t>(turn)].get();
}

tt::Image* ShopController::patience_bar() const {
    Object* f = figure();
    Object* bar = f ? f->find("ProgressBar/CustomerBar") : nullptr;
    return bar ? bar->get_component<tt::Image>() : nullptr;
}

// ---- creation and level set-up -----------------------------------------------------------

void ShopController::awake() {
    become_instance();
}

// The order matters. choose_money comes before anything that writes or adds up an amount; the
// basket bounds are clamped and narrowed by the pace before CustomerWiseItems draws from them; and
// the goal is known only after RandomItemsGenerator, so its label and its spoken form come last.
void ShopController::start() {
    tt::Engine& e = engine();
    e.ads().banner_top_centre();
    HandsFade::AttachIfOn(*this);
    if (auto* sm = SoundManager::InScene()) sm->PlayBackGround(1);
    set_list_flag(row(), traits_.startFlagValue);
    GameManager* g = gm();
    pauseCount = 0;
    servedCustomerCounter = 0;
    // A turn left over from an earlier level would start the queue at another figure.
    if (g) g->customerTurn = 0;
    starValue = 0;
    // Keeps the width the number display has in the scene, read before play can change it.
    if (numericString)
        if (auto* r = numericString->object().get_component<tt::Rect>())
            OriginalwidthNumericString = r->width;
    noteCount = 0;
    itemsOnTrayCount = 0;
    customersCalled = 0;
    choose_money();
    dress_money();
    write(servedCustomers, "0");
    levelObjective = 0;
    earned = 0;
    write(totalCoins, amount_text(earned));

    Object* button = g ? g->SelectedLevel.get() : nullptr;
    // Null both when no level was chosen and when the chosen button has no level properties;
    // either way the level falls back to one customer with one item.
    const LevelProperties* lp = button ? button->get_component<LevelProperties>() : nullptr;
    int32_t customers = 1;
    if (lp) {
        maxNo_ofItems = lp->maxNo_OfItems;
        minNo_ofItems = lp->minNo_Ofitems;
        customers = lp->totalCustomers;
    } else {
        e.log().error(std::string(type_name()) +
                      ": the chosen level has no level properties; one customer with one item");
        maxNo_ofItems = minNo_ofItems = 1;
    }
    // The loader refuses such levels; a level made in code is held to the same bounds.
    minNo_ofItems = std::clamp(minNo_ofItems, 1, LevelProperties::kMaxBasket);
    // The lower bound is settled first because it is the floor here: 0 to 9 becomes 1 to 5, and 4
    // to 2 becomes 4 to 4.
    maxNo_ofItems = std::clamp(maxNo_ofItems, minNo_ofItems, LevelProperties::kMaxBasket);
    // Narrows bounds that are already legal, so the result stays within one to kMaxBasket. The
    // component stays on the shop, where RandomItemsGenerator looks for it to judge the change.
    if (const Pace* pace = Pace::AttachIfOn(*this)) {
        std::tie(minNo_ofItems, maxNo_ofItems) =
            Pace::Baskets(pace->step(), minNo_ofItems, maxNo_ofItems);
        e.log().info("Pace of the level: " + std::to_string(pace->step()) + ", baskets " +
                     std::to_string(minNo_ofItems) + " to " + std::to_string(maxNo_ofItems));
    }
    // At least one customer, so a level with 0 or fewer still has someone to call and a goal to
    // draw.
    customerCount = std::max(customers, 1);
    write(totalCustomers, std::to_string(customerCount));

    write(totalCustomersBriefing, std::to_string(customerCount));
    write(levelNumberBriefing, std::to_string(g ? g->currentLevel : 0));
    customerNo_OfItems.assign(static_cast<size_t>(customerCount), 0);
    CustomerWiseItems();
    // Each row is as wide as the largest basket. Only the first customerNo_OfItems entries of a
    // row are drawn; the rest stay 0, which is no item's number.
    recipeItemsNumbers.assign(customerNo_OfItems.size(),
                              std::vector<int32_t>(static_cast<size_t>(maxNo_ofItems), 0));
    RandomItemsGenerator();
    write(objectiveBriefing, amount_text(levelObjective));
    Briefing();
    // Play money's goal is counted in coins; a currency's is its own amount.
    std::vector<std::string> goal{"goal"};
    for (auto& c : AmountClips(levelObjective, *money_, e.language)) goal.push_back(c);
    if (!money_->real()) goal.push_back("coins");
    Say(goal);
    e.analytics().event("Level_" + std::to_string(e.store().get(traits_.unlockedKey, 0)) +
                        "_Started");
}

void ShopController::CustomerWiseItems() {
    for (int32_t i = 0; i < customerCount && static_cast<size_t>(i) < customerNo_OfItems.size();
         ++i) {
        // The upper end of range is left out, hence the one added: bounds of 2 and 4 draw 2, 3 or
        // 4.
        const int32_t n = engine().random().range(minNo_ofItems, maxNo_ofItems + 1);
        customerNo_OfItems[static_cast<size_t>(i)] = n;
        engine().log().info("random customers are : " + std::to_string(n));
    }
}

// Draws what each customer buys and adds the prices up into levelObjective, which must be 0 on
// entry. The basket sizes have to be drawn already, and the rows sized to hold them. A kind may
// come more than once in a basket.
void ShopController::RandomItemsGenerator() {
    const Pace* pace = object().get_component<Pace>();
    const int32_t step = pace ? pace->step() : 0;
    for (size_t i = 0; i < customerNo_OfItems.size() && i < recipeItemsNumbers.size(); ++i) {
        auto& row = recipeItemsNumbers[i];
        // A pace away from the level's own draws the basket again until its change fits; a few
        // tries, since the rack's prices may not give every change.
        constexpr int kTries = 24;
        // Counted afresh for each try and added to the goal after the loop, so a basket that was
        // thrown away leaves no trace in it.
        int32_t sum = 0;
        for (int tries = 0; tries < kTries; ++tries) {
            sum = 0;
            for (int32_t j = 0; j < customerNo_OfItems[i] && static_cast<size_t>(j) < row.size();
                 ++j) {
                // Item numbers start at 1, to match the names on the rack.
                const int32_t k = engine().random().range(1, traits_.itemKinds + 1);
                row[static_cast<size_t>(j)] = k;
                sum += price_of(k);
                engine().log().info("random items are : " + std::to_string(k));
            }
            // The change is the raised bill less the prices: a sum of 7 raised to 10 gives 3,
            // which at a unit of 1 fits step -1 but not step -2. Step 0 keeps the first draw. When
            // no try fits, the last basket stands.
            if (step == 0 || Pace::ChangeFits(step, RaisedBill(sum, *money_) - sum, money_->unit))
                break;
        }
        levelObjective += sum;
    }
    engine().log().info("Objective is : " + std::to_string(levelObjective));
}

// Game time stops here until Play sets the scale back to 1, so no customer can lose patience while
// the goal is being read.
void ShopController::Briefing() {
    show(blackBG, true);
    show(briefing, true);
    if (auto* t = position_tween(briefing.get(), 0)) t->PlayForward();
    engine().set_time_scale(0);
}

void ShopController::Play() {
    // A second tap on the play button while the briefing slides away would call a second
    // customer to the counter at once.
    if (played_) return;
    played_ = true;
    tt::Engine& e = engine();
    // The level's length in the report is measured from here, so time spent on the briefing is not
    // in it.
    playedAt_ = e.time().time;
    // The shops differ in whether time starts before or after the loading panel comes up. Exactly
    // one of the two calls runs, and both places are ahead of CustomerSelector, so the first
    // walk-in starts with time running.
    if (traits_.timeScaleFirstInPlay) e.set_time_scale(1);
    show(LodingPanel, true);
    start_sequence(waitforads());
    if (!traits_.timeScaleFirstInPlay) e.set_time_scale(1);
    ButtonClick();
    show(blackBG, false);
    // Gone at once: the shop's opening screen stands over everything now, and a card sliding off
    // over it would show that screen's words below its edge.
    if (auto* t = position_tween(briefing.get(), 0)) {
        t->set_enabled(false);
        t->ResetToBeginning();
    }
    show(briefing, false);
    // The first customer is called while the loading panel is still up; LodingDe takes the panel
    // away after the shop's loadingSeconds.
    CustomerSelector();
    start_sequence(LodingDe());
    if (traits_.secondStartEvent)
        e.analytics().event("Level_" + std::to_string(e.store().get(keys::kLevel, 0)) + "_Started");
}

// The wait lets the shop come up first; the ad is asked for one second after Play.
tt::Sequence ShopController::waitforads() {
    return tt::Sequence().wait(1).then([this] { engine().ads().interstitial(); });
}

tt::Sequence ShopController::LodingDe() {
    return tt::Sequence().wait(traits_.loadingSeconds).then([this] { show(LodingPanel, false); });
}

// ---- the customer queue ------------------------------------------------------------------

void ShopController::CustomerSelector() {
    // Once the level has ended no one else may be called, whoever still asks for the next
    // customer.
    if (ended_) return;
    if (traits_.selectorLogs)
        engine().log().info(std::to_string(customersCalled) +
                            "Total Customer :" + std::to_string(customerCount));
    // One call more than there are customers ends the level: with three customers, the fourth call
    // runs GameEnd.
    if (customersCalled >= customerCount) {
        GameEnd();
        return;
    }
    // Has to be cleared for each customer, because StartCustomerTimer stops ticking while it is
    // set.
    handOverRunning_ = false;
    starValue = 0;
    GameManager* g = gm();
    // Four figures take turns, 0 to 3, even when the array holds more. A turn outside the array
    // also goes back to 0, so figure() below finds someone.
    if (g && (g->customerTurn >= 4 || g->customerTurn < 0 ||
              static_cast<size_t>(g->customerTurn) >= CustomersArray.size()))
        g->customerTurn = 0;
    if (Object* f = figure()) {
        if (auto* box = f->get_component<tt::BoxCollider2D>()) box->set_enabled(true);
        // Figures come back in turn, so the walk is put at its start before it plays; otherwise a
        // returning figure would already be at the end of it.
        if (auto* walk = position_tween(f, 0)) {
            walk->ResetToBeginning();
            walk->PlayForward();
        }
        // The bar was hidden when this figure's last customer paid; a new customer has patience.
        if (Object* bar = f->find("ProgressBar")) bar->set_active(true);
    }
    // Taken before customersCalled grows; from then on current_row() gives this same index.
    const int32_t i = customersCalled;
    const int32_t n = static_cast<size_t>(i) < customerNo_OfItems.size()
                          ? customerNo_OfItems[static_cast<size_t>(i)]
                          : 0;
    currentCustomerTotalItems = itemsCount = n;
    // One empty place for each item of this basket. Assigning anew also drops the places of the
    // customer before.
    cloneObjects.assign(static_cast<size_t>(std::max(n, 0)), {});
    engine().log().info("CURRENT CUSTOMER : " + std::to_string(i) +
                        "CURRENT RECIPE INDEX: " + std::to_string(n - 1));
    customersCalled = i + 1;
    // Shows the customers called, not those who paid: it reads 1 as soon as the first one walks
    // in. servedCustomerCounter is the count of those served, and the one the fail dialog and the
    // report use.
    write(servedCustomers, std::to_string(customersCalled));
}

void ShopController::StartCustomerTimer() {
    tt::Image* bar = patience_bar();
    // A hand-over that has begun ends the ticking, since no further tick is asked for. Without
    // this test a customer who is already paying could still run out of patience and be counted as
    // unpaid.
    if (!bar || handOverRunning_) return;
    if (bar->fillAmount() != 0) {
        // Gentle mode: the bar stays full, so nobody leaves unpaid; the ticks go on as usual.
        if (!GameManager::setting_on(keys::kGentleMode))
            bar->set_fillAmount(bar->fillAmount() - 0.002f);
        // Asked for in gentle mode too, so switching the mode off during a level lets the bar go
        // down again from where it stands.
        invoke("StartCustomerTimer", 0.2f);
        return;
    }
    // The empty bar ends the visit by way of a hand-over, with no further tick. The customer is
    // counted for the report as one who left unpaid.
    start_hand_over();
    ++leftUnpaid_;
    engine().log().info("Timer End");
}

// ---- level end ---------------------------------------------------------------------------

void ShopController::GameEnd() {
    // Stars, unlocking and the report must happen once in a level, so later calls stop here. The
    // flag also stops CustomerSelector and the counting of refused keys and notes.
    if (ended_) return;
    ended_ = true;
    tt::Engine& e = engine();
    tt::ProgressStore& store = e.store();
    GameManager* g = gm();
    const int32_t level = g ? g->currentLevel : 0;
    e.log().info("Game End");
    // Earning exactly the goal is a pass.
    if (earned < levelObjective) {
        e.analytics().event("Level_" + std::to_string(store.get(traits_.unlockedKey, 0)) +
                            "_Failed");
        show(blackBG, true);
        show(levelFailDialog, true);
        Say({"try_again"});
        if (Object* d = levelFailDialog.get()) {
            set_label(d, "LevelNumber/text", std::to_string(level));
            set_label(d, "Customers/servedtext", std::to_string(servedCustomerCounter));
            set_label(d, "Customers/totaltext", std::to_string(customerCount));
        }
        // A failed level is reported too, with no stars; the stars already in the store are not
        // touched.
        report_level(false, 0);
    } else {
        // Asks on every second pass the manager counts, until OnRateUsYesBtn has stored the
        // answer. With no manager it does not ask.
        if (g) ++g->rateUsCount;
        if (g && g->rateUsCount % 2 == 0 && GameManager::stored(store, keys::kRateUs) == 0) {
            show(rateUsBG, true);
            show(rateUsDialog, true);
        }
        e.analytics().event("Level_" + std::to_string(store.get(traits_.unlockedKey, 0)) +
                            "_Completed");
        if (auto* sm = SoundManager::InScene()) sm->PlayOneShots(sm->LevelCompleted);
        e.log().info("Level Passed");
        show(blackBG, true);
        show(levelCompleteDialog, true);
        Say({"well_done"});
        if (Object* d = levelCompleteDialog.get()) {
            set_label(d, "EarnedPanel/digit", amount_text(levelObjective));
            set_label(d, "LevelNumber/text", std::to_string(level));
        }
        // One key for each level: the shop's prefix and the level number.
        const std::string starKey = traits_.starPrefix + std::to_string(level);
        // The stars appear 1, 1.5 and 2 seconds from now, but the key is written three times at
        // once and ends at 3. The stored result therefore does not depend on the child watching
        // the animation to its end.
        start_sequence(ShowStar(starOne, 1.0f));
        store.set(starKey, 1);
        start_sequence(ShowStar(starTwo, 1.5f));
        store.set(starKey, 2);
        start_sequence(ShowStar(starThree, 2.0f));
        store.set(starKey, 3);
        report_level(true, 3);
        // Stored here, in every shop, with the stars: a child who closes the game on this
        // dialog finds the next level open.
        if (level == store.get(traits_.unlockedKey, 0)) {
            // Reached only when the level won is the one stored under unlockedKey, so winning an
            // older level again opens nothing. The next shop opens when the count comes to 6, if
            // this shop has one after it.
            const int32_t k = store.add(traits_.unlockedKey, 1);
            if (k == 6 && traits_.nextShopKey) {
                store.set(traits_.nextShopKey, 1);
                store.set(traits_.nextShopFirstTime, 1);
            }
        }
    }
    // One flush for both outcomes, after the last write, so the stars and the newly opened level
    // are saved together.
    store.flush();
}

// Gathers the counts of the whole level into one record. GameEnd calls it once, after ended_ is
// set, so the counts no longer move.
void ShopController::report_level(bool passed, int32_t stars) {
    GameManager* g = gm();
    LevelRecord r;
    r.shop = row().name;
    r.level = std::max(g ? g->currentLevel : 0, 0);
    r.passed = passed;
    r.stars = stars;
    r.served = std::max(servedCustomerCounter, 0);
    r.customers = std::max(customerCount, 0);
    r.wrongKeys = wrongKeys_;
    r.refusedNotes = refusedNotes_;
    r.refusedCoins = refusedCoins_;
    r.leftUnpaid = leftUnpaid_;
    // Rounded to the nearest second, a half going up: 61.5 becomes 62. A negative span counts as
    // 0.
    r.seconds = static_cast<int32_t>(std::max(engine().time().time - playedAt_, 0.0) + 0.5);
    // Filled in only while the hands are fading; otherwise the record keeps its own default.
    if (const auto* fade = object().get_component<HandsFade>(); fade && fade->fading())
        r.beforeHand = fade->before_hand();
    // Marks levels played with prices finer than a whole unit: a code of EUR with unit 100 and
    // step 50 is stored as EUR+cents.
    r.money = std::string(money_->code) + (step_ < money_->unit ? "+cents" : "");
    report_of(engine()).add(std::move(r));
}

void ShopController::OnRefusedKey() {
    // A key refused after the end would come too late for the report, which GameEnd has already
    // made.
    if (!ended_) ++wrongKeys_;
}

void ShopController::CheckDroppedNotes() {
    // A note still there a moment after it was let go was not taken by a slot.
    for (const auto& n : droppedNotes_)
        if (n && !n->destroyed() && !ended_) ++refusedNotes_;
    // Emptied after every check, so a dropped note is judged once and not again at the next drop.
    droppedNotes_.clear();
}

// The star reference is captured by value because the step runs long after this call has returned.
// The sound plays in the same step, so it comes with its star.
tt::Sequence ShopController::ShowStar(tt::Ref<Object> star, float time) {
    return tt::Sequence().wait(time).then([star] {
        if (auto* sm = SoundManager::InScene()) sm->PlayOneShots(sm->Sparkle);
        show(star, true);
    });
}

// Goes back to the level list rather than starting the level over. The shop's list flag is set
// before the scene is pushed, so the scene finds it in place.
void ShopController::OnReplayBtn() {
    ButtonClick();
    set_list_flag(row(), true);
    if (auto* mm = MenuManager::Instance()) mm->PushMenu(GameState::SelectionScene);
}

void ShopController::OnHomeBtn() {
    ButtonClick();
    tt::Engine& e = engine();
    if (auto* mm = MenuManager::Instance()) mm->PushMenu(GameState::MainMenuScene);
    e.ads().interstitial();
    e.ads().hide_rect_banner();
}

// Leads to the level list, where the next level is chosen; it starts no level itself.
void ShopController::OnNextBtn() {
    ButtonClick();
    set_list_flag(row(), true);
    // Rows are compared by address, which works because row() and the loop both reach the shop
    // table's own entries. This shop's flag, set just above, is left on.
    if (traits_.nextClosesOtherLists)
        for (const ShopRow& other : shop_table())
            if (&other != &row()) set_list_flag(other, false);
    if (auto* mm = MenuManager::Instance()) mm->PushMenu(GameState::SelectionScene);
}

void ShopController::OnRateUsYesBtn() {
    ButtonClick();
    show(rateUsDialog, false);
    show(rateUsBG, false);
    // The stored 1 is what GameEnd looks for, and it is flushed at once so the question does not
    // come back after the game is closed.
    engine().store().set(keys::kRateUs, 1);
    engine().store().flush();
}

// Nothing is stored, so GameEnd may ask again two passes later.
void ShopController::OnRateUsNoBtn() {
    ButtonClick();
    show(rateUsDialog, false);
    show(rateUsBG, false);
}

// Stops game time, and the patience bar with it, until OnResume. The labels are written at every
// pause, before the dialog shows.
void ShopController::OnPause() {
    ButtonClick();
    ++pauseCount;
    show(blackBG, true);
    if (Object* d = pauseDialog.get()) {
        const GameManager* g = gm();
        set_label(d, "LevelNumber/text", std::to_string(g ? g->currentLevel : 0));
        set_label(d, "Customers/text", std::to_string(customerCount));
        // The goal of the level, not what has been earned so far.
        set_label(d, "Coins/text", amount_text(levelObjective));
    }
    show(pauseDialog, true);
    engine().set_time_scale(0);
}

void ShopController::OnResume() {
    ButtonClick();
    // Undoes the stop made by OnPause; the shop's waits and walks go on from where they stood.
    engine().set_time_scale(1);
    show(blackBG, false);
    // The dialog hangs under the dimming panel; hidden too, or it would come back with the
    // panel behind the result dialog.
    show(pauseDialog, false);
    if (traits_.resumeHidesRectBanner) engine().ads().hide_rect_banner();
}

void ShopController::OnBackBtnPress() {
    // With a result dialog up the back button does nothing: a pause there would cover the result
    // and stop the time the stars still wait for.
    const bool result = (levelCompleteDialog && levelCompleteDialog->active_self()) ||
                        (levelFailDialog && levelFailDialog->active_self());
    if (!result) OnPause();
}

// ---- data --------------------------------------------------------------------------------

void ShopController::describe(tt::Describer& d) {
    // Three kinds of entry: required references, which validate then uses without testing for
    // null; plain ones, which may be empty or are checked by validate itself, as CustomersArray
    // is; and state, the values that change during play.
    d.enumeration("state", state, kGameStateNames);
    d("isPopup", isPopup);
    // Declaration order of the shop's class; only LodingPanel and the backdrop's name differ.
    // Everything the shop reaches by name is required: the game does not look twice.
    d.required("wallet", wallet);
    d.state("itemsOnTrayCount", itemsOnTrayCount)
        .state("currentCustomerTotalItems", currentCustomerTotalItems);
    d("CustomersArray", CustomersArray).required("rackOfItems", rackOfItems);
    d.state("clone", clone);
    d.required("railer", railer).required("rateUsBG", rateUsBG);
    d.state("pauseCount", pauseCount)
        .state("servedCustomerCounter", servedCustomerCounter)
        .state("starValue", starValue);
    d.required("tenNoteStraight", tenNoteStraight)
        .required("twentyNoteStraight", twentyNoteStraight)
        .required("fiftyNoteStraight", fiftyNoteStraight);
    d("centsFromLevel", centsFromLevel)("centsSteps", centsSteps);
    d.state("itemsCount", itemsCount).state("cloneObjects", cloneObjects);
    d.state("noteCount", noteCount);
    d.state("customerCount", customerCount).state("customersCalled", customersCalled);
    d.state("keyedPrice", keyedPrice).state("bill", bill).state("paid", paid);
    d.state("change", change).state("earned", earned);
    d.required("handGuideForMoneyReturn", handGuideForMoneyReturn)
        .required("handGuideForMoney", handGuideForMoney)
        .required("handGuideForWallet", handGuideForWallet)
        .required("handGuideForItem", handGuideForItem);
    d.required("scanLight", scanLight).required("blackBG", blackBG);
    d.required("totalCustomers", totalCustomers)
        .required("servedCustomers", servedCustomers)
        .required("totalCoins", totalCoins);
    d.state("maxNo_ofItems", maxNo_ofItems).state("minNo_ofItems", minNo_ofItems);
    d.state("recipeItemsNumbers", recipeItemsNumbers)
        .state("customerNo_OfItems", customerNo_OfItems);
    d.state("levelObjective", levelObjective);
    d.required("moneyTray", moneyTray)
        .required("levelCompleteDialog", levelCompleteDialog)
        .required("levelFailDialog", levelFailDialog);
    d.required("pauseDialog", pauseDialog).required("rateUsDialog", rateUsDialog);
    // The panel's place in the order depends on the shop, so it is tested for at three places and
    // described at one of them. A slot other than 0, 1 or 2 would leave it out.
    if (traits_.loadingPanelSlot == 0) d.required("LodingPanel", LodingPanel);
    d.required("briefing", briefing);
    d.required("billTotal", billTotal)
        .required("itemPrice", itemPrice)
        .required("paidAmount", paidAmount)
        .required("remainingAmount", remainingAmount);
    d.state("remainingAmountForTempUse", remainingAmountForTempUse).state("calCount", calCount);
    d.required("calculator", calculator);
    // The same member in every shop, under the field name that the shop's traits give.
    d.required(traits_.backdropField, calculatorBackPanel);
    d.required("numericString", numericString);
    d.state("OriginalwidthNumericString", OriginalwidthNumericString);
    d.required("starOne", starOne).required("starTwo", starTwo).required("starThree", starThree);
    if (traits_.loadingPanelSlot == 1) d.required("LodingPanel", LodingPanel);
    d.required("levelNumberBriefing", levelNumberBriefing)
        .required("totalCustomersBriefing", totalCustomersBriefing);
    d.required("objectiveBriefing", objectiveBriefing);
    if (traits_.loadingPanelSlot == 2) d.required("LodingPanel", LodingPanel);
    d("owedAmount", owedAmount)("givenCoins", givenCoins);
}

void ShopController::operations(tt::Ops& ops) {
    // Operations that take no argument, by the name they are called with. A new one needs only a
    // line here; those that take an object or a string are added after the loop.
    const std::pair<const char*, void (ShopController::*)()> plain[] = {
        {"CustomerWiseItems", &ShopController::CustomerWiseItems},
        {"RandomItemsGenerator", &ShopController::RandomItemsGenerator},
        {"Briefing", &ShopController::Briefing},
        {"Play", &ShopController::Play},
        {"CustomerSelector", &ShopController::CustomerSelector},
        {"StartCustomerTimer", &ShopController::StartCustomerTimer},
        {"CustomerReachedAtCounter", &ShopController::CustomerReachedAtCounter},
        {"RailerStart", &ShopController::RailerStart},
        {"RailerStop", &ShopController::RailerStop},
        {"OnItemReachedAtTheCounter", &ShopController::OnItemReachedAtTheCounter},
        {"ScanOnOff", &ShopController::ScanOnOff},
        {"OnNextItem_Or_BillCounter", &ShopController::OnNextItem_Or_BillCounter},
        {"ResetItems", &ShopController::ResetItems},
        {"HandGuideTray", &ShopController::HandGuideTray},
        {"HandGuideTrayOff", &ShopController::HandGuideTrayOff},
        {"HandGuideWallet", &ShopController::HandGuideWallet},
        {"HandGuideWalletOff", &ShopController::HandGuideWalletOff},
        {"HandGuideMoneyTray", &ShopController::HandGuideMoneyTray},
        {"HandGuideMoneyTrayOff", &ShopController::HandGuideMoneyTrayOff},
        {"HandGuideMoneyReturn", &ShopController::HandGuideMoneyReturn},
        {"HandGuideMoneyReturnOff", &ShopController::HandGuideMoneyReturnOff},
        {"CalculatorOn", &ShopController::CalculatorOn},
        {"CalculatorOff", &ShopController::CalculatorOff},
        {"OnTapWallet", &ShopController::OnTapWallet},
        {"CalculateAndShowCurrency", &ShopController::CalculateAndShowCurrency},
        {"GiveCoins", &ShopController::GiveCoins},
        {"SetTheTweens", &ShopController::SetTheTweens},
        {"GameEnd", &ShopController::GameEnd},
        {"OnRefusedKey", &ShopController::OnRefusedKey},
        {"CheckDroppedNotes", &ShopController::CheckDroppedNotes},
        {"OnReplayBtn", &ShopController::OnReplayBtn},
        {"OnHomeBtn", &ShopController::OnHomeBtn},
        {"OnNextBtn", &ShopController::OnNextBtn},
        {"OnRateUsYesBtn", &ShopController::OnRateUsYesBtn},
        {"OnRateUsNoBtn", &ShopController::OnRateUsNoBtn},
        {"OnPause", &ShopController::OnPause},
        {"OnResume", &ShopController::OnResume},
        {"OnBackBtnPress", &ShopController::OnBackBtnPress},
    };
    // The method pointer is copied into each operation, because the table is a local and is gone
    // by the time an operation runs. The operation also holds this, so it must not outlive the
    // shop.
    for (auto& [name, fn] : plain) ops.add(name, [this, fn = fn] { (this->*fn)(); });
    ops.add_object("OnInputCalculator", [this](Object* o) { OnInputCalculator(o); });
    ops.add_object("OnKeyTouched", [this](Object* o) { OnKeyTouched(o); });
    ops.add_object("OnPointerDownNote", [this](Object* o) { OnPointerDownNote(o); });
    ops.add_object("OnPointerUpNote", [this](Object* o) { OnPointerUpNote(o); });
    ops.add_string("InputMethod", [this](const std::string& s) { InputMethod(s); });
}

namespace {
// Reports and returns, so one run can list several faults of a scene. The object's name is read
// only when the check failed, and then the object must exist.
void need_on(tt::Validation& v, const Object* o, bool ok, const std::string& field,
             const std::string& what) {
    if (!ok) v.error(field, "expected " + what + " on \"" + o->name() + "\", found none");
}
}  // namespace

// Run only when every reference describe() requires is there.
void ShopController::validate(tt::Validation& v) const {
    // The state set in the scene must agree with the shop's class; the traits decide which row,
    // keys and triggers belong to it.
    if (state != traits_.state)
        v.error("state", std::string("expected ") + to_string(traits_.state) + " for " +
                             type_name() + ", found " + to_string(state));
    // Every step must divide a whole unit, so that a rounded price is still an amount of money.
    if (centsSteps.size() != centsFromLevel.size())
        v.error("centsSteps", "expected a step for each level of centsFromLevel, found " +
                                  std::to_string(centsSteps.size()) + " for " +
                                  std::to_string(centsFromLevel.size()));
    // Below 1 is tested first, which also keeps a 0 out of the remainder. 25 passes, while 30
    // leaves 10 and is refused.
    for (int32_t step : centsSteps)
        if (step < 1 || 100 % step != 0)
            v.error("centsSteps",
                    "expected steps that divide 100 cents, found " + std::to_string(step));
    validate_counter(v);
    validate_payment(v);
}

// Checks what the counter code reaches by name or by index without looking twice. At least four
// figures are needed because CustomerSelector lets the turn run from 0 to 3.
void ShopController::validate_counter(tt::Validation& v) const {
    auto need = [&](const Object* o, bool ok, const std::string& field, const std::string& what) {
        need_on(v, o, ok, field, what);
    };
    // Customer figures.
    if (CustomersArray.size() < 4)
        v.error("CustomersArray", "expected at least 4 customer figures, found " +
                                      std::to_string(CustomersArray.size()));
    for (size_t i = 0; i < CustomersArray.size(); ++i) {
        const std::string field = "CustomersArray/" + std::to_string(i);
        const Object* f = CustomersArray[i].get();
        if (!f) {
            v.error(field, "expected a customer figure, found none");
            // Skips only the empty place, so the figures after it are still checked.
            continue;
        }
        need(f, f->get_components<tt::TweenPosition>().size() >= 2, field,
             "a walk-in and a walk-out TweenPosition");
        need(f, f->get_component<tt::BoxCollider2D>(), field, "a BoxCollider2D");
        // The bar is looked up only once require_child has found it. patience_bar() gives null
        // without this Image, and StartCustomerTimer would then stop at its first tick.
        if (v.require_child(f, "ProgressBar/CustomerBar", field))
            need(f, f->find("ProgressBar/CustomerBar")->get_component<tt::Image>(), field,
                 "an Image on ProgressBar/CustomerBar");
    }
    // Rack templates.
    for (int32_t k = 1; k <= traits_.itemKinds; ++k) {
        const std::string name = std::to_string(k);
        // A missing item is reported and passed over, since the checks below all need the object.
        // Every number up to itemKinds has to be there, because RandomItemsGenerator may draw any
        // of them.
        if (!v.require_child(rackOfItems.get(), name, "rackOfItems")) continue;
        const Object* it = rackOfItems->find(name);
        need(it, it->get_component<ItemPrice>(), "rackOfItems", "an ItemPrice");
        need(it, it->get_components<tt::TweenPosition>().size() >= 3, "rackOfItems",
             "three TweenPositions (ride, tray, slide)");
        need(it, it->get_component<tt::BoxCollider2D>(), "rackOfItems", "a BoxCollider2D");
        need(it, it->get_component<tt::Image>() && it->get_component<tt::Rect>(), "rackOfItems",
             "an Image and a Rect");
        need(it, it->get_component<tt::Animation>(), "rackOfItems", "an Animation");
    }
    // Looks only at the next number: with 9 kinds it looks for an item named 10. Such an item
    // would never be drawn.
    if (rackOfItems->find(std::to_string(traits_.itemKinds + 1)))
        v.error("rackOfItems",
                "expected items 1.." + std::to_string(traits_.itemKinds) + " only, found more");
    need(railer.get(), railer->get_component<tt::SpriteAnimation>(), "railer", "a SpriteAnimation");
    need(briefing.get(), position_tween(briefing.get(), 0), "briefing", "a TweenPosition");
    for (auto* h : {&handGuideForItem, &handGuideForMoney, &handGuideForMoneyReturn})
        need(h->get(), position_tween(h->get(), 0), "handGuideForItem", "a TweenPosition");
    // Calculator.
    for (const char* k :
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Plus", "Total", "Minus", "Clear"})
        if (v.require_child(calculator.get(), k, "calculator")) {
            need(calculator->find(k), calculator->find(k)->get_component<tt::Button>(),
                 "calculator", "a Button");
            // Each key but these two needs a Hand child as well.
            if (std::string(k) != "Minus" && std::string(k) != "Clear")
                v.require_child(calculator->find(k), "Hand", "calculator");
        }
    if (v.require_child(calculator.get(), "DuplicateString", "calculator"))
        need(calculator->find("DuplicateString"),
             calculator->find("DuplicateString")->get_component<tt::Text>(), "calculator",
             "a Text");
    need(calculator.get(),
         calculator->get_component<tt::TweenScale>() &&
             calculator->get_component<tt::TweenRotation>(),
         "calculator", "a TweenScale and a TweenRotation");
    // start() reads the display's original width from this Rect.
    need(&numericString->object(), numericString->object().get_component<tt::Rect>(),
         "numericString", "a Rect");
}

// Checks the money side and the dialogs: the notes and coins found by name, the labels written at
// the end and at a pause, and the trigger areas.
void ShopController::validate_payment(tt::Validation& v) const {
    auto need = [&](const Object* o, bool ok, const std::string& field, const std::string& what) {
        need_on(v, o, ok, field, what);
    };
    // Wallet and money tray.
    need(wallet.get(),
         wallet->get_component<tt::Button>() && wallet->get_component<tt::TweenScale>(), "wallet",
         "a Button and a TweenScale");
    for (const char* n : {"10Note", "20Note", "50Note"})
        if (v.require_child(wallet.get(), n, "wallet"))
            need(wallet->find(n),
                 wallet->find(n)->get_component<tt::Image>() && position_tween(wallet->find(n), 0),
                 "wallet", "an Image and a TweenPosition");
    need(moneyTray.get(), moneyTray->get_component<tt::TweenScale>(), "moneyTray", "a TweenScale");
    for (const char* n : {"1", "2", "5"})
        if (v.require_child(moneyTray.get(), n, "moneyTray"))
            need(moneyTray->find(n), moneyTray->find(n)->get_component<tt::BoxCollider2D>(),
                 "moneyTray", "a BoxCollider2D");
    for (const char* n : {"10", "20", "50"})
        if (v.require_child(moneyTray.get(), n, "moneyTray")) {
            const auto slots = moneyTray->find(n)->get_components<MoneyTrayTriggerBase>();
            // The first trigger on the slot decides, and it must be this shop's own. The test for
            // an empty list comes first, so there is a first one to look at.
            need(moneyTray->find(n), !slots.empty() && slots[0]->shop_state() == traits_.state,
                 "moneyTray", "this shop's money tray trigger");
        }
    // The animation hangs beside the coin label, not under it, so it is looked for from the
    // label's parent.
    if (v.require_child(totalCoins->object().parent(), "CoinAnimation", "totalCoins"))
        need(totalCoins->object().parent()->find("CoinAnimation"),
             totalCoins->object().parent()->find("CoinAnimation")->get_component<tt::Animation>(),
             "totalCoins", "an Animation");
    // Dialog labels.
    for (const char* p : {"LevelNumber/text", "Customers/servedtext", "Customers/totaltext"})
        if (v.require_child(levelFailDialog.get(), p, "levelFailDialog"))
            need(levelFailDialog->find(p), levelFailDialog->find(p)->get_component<tt::Text>(),
                 "levelFailDialog", "a Text");
    // The same paths that GameEnd writes through set_label, which would skip a missing one without
    // a word.
    for (const char* p : {"EarnedPanel/digit", "LevelNumber/text"})
        if (v.require_child(levelCompleteDialog.get(), p, "levelCompleteDialog"))
            need(levelCompleteDialog->find(p),
                 levelCompleteDialog->find(p)->get_component<tt::Text>(), "levelCompleteDialog",
                 "a Text");
    for (const char* p : {"LevelNumber/text", "Customers/text", "Coins/text"})
        if (v.require_child(pauseDialog.get(), p, "pauseDialog"))
            need(pauseDialog->find(p), pauseDialog->find(p)->get_component<tt::Text>(),
                 "pauseDialog", "a Text");
    // The shop's trigger areas, somewhere on its screen.
    int trays = 0, drops = 0;
    object().each_in_children<ItemTrayTriggerBase>([&](ItemTrayTriggerBase& t) {
        // Triggers of other shops are passed over, and do not count towards the one that is
        // required.
        if (t.shop_state() != traits_.state) return;
        ++trays;
        // Each tray must hold a place for every kind of item, named as a clone of the rack's item:
        // for item 3 that is "items/3(Clone)".
        for (int32_t k = 1; k <= traits_.itemKinds; ++k)
            v.require_child(&t.object(), "items/" + std::to_string(k) + "(Clone)", "rackOfItems");
    });
    object().each_in_children<MoneyWalletTriggerBase>(
        [&](MoneyWalletTriggerBase& t) { drops += t.shop_state() == traits_.state; });
    // One is enough and more are allowed. The field name is empty because no field of the shop
    // refers to these triggers; they are found by searching its children.
    if (trays == 0)
        v.error("", "expected an item tray trigger of this shop on its screen, found none");
    if (drops == 0)
        v.error("",
                "expected a change drop area (money wallet trigger) of this shop on its screen, "
                "found none");
}

}  // namespace game

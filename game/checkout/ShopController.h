#pragma once
// One shop level from briefing to result: the customer queue, the conveyor and scanner, the
// price calculator, the payment with notes and change, the hand-over between customers and the
// level end. The three shops are this class with their own ShopTraits (see Shops.h).
//
// Every number of a level lives here as an integer; the labels only show it (amount_text) and
// nothing reads a label back. Amounts are in minor units of the money in use (play money: one
// unit a coin):
//   keyedPrice                 the item on the scanner, keyed in       -> itemPrice
//   bill                       this customer's bill so far             -> billTotal
//   paid                       what the customer hands over            -> paidAmount
//   change                     the change owed for this customer       -> remainingAmount
//   remainingAmountForTempUse  the change still to give                -> owedAmount
//   earned                     what the level has taken so far         -> totalCoins
//   levelObjective             what the level asks to take             -> objectiveBriefing
// and the counts: customerCount (totalCustomers, totalCustomersBriefing) and customersCalled
// (servedCustomers: the customer at the counter, 1-based).
#include <cstdint>
#include <string>
#include <vector>

#include <optional>
#include "engine/Fields.h"
#include "engine/Scheduler.h"
#include "engine/UI.h"

#include "game/framework/BaseMenu.h"
#include "game/framework/Money.h"
#include "game/framework/ShopTable.h"
#include "game/presentation/TapPlaces.h"

namespace tt {
class BoxCollider2D;
class TweenPosition;
}  // namespace tt

namespace game {

class GameManager;

class ShopController : public BaseMenu, public TapPlaces {
  public:
    explicit ShopController(const ShopTraits& traits) : traits_(traits) { state = traits.state; }
    const ShopTraits& traits() const { return traits_; }

    // ---- scene data and working state (names as the game's data fixes them) ----
    tt::Ref<tt::Object> wallet;
    int32_t itemsOnTrayCount = 0;
    int32_t currentCustomerTotalItems = 0;
    std::vector<tt::Ref<tt::Object>> CustomersArray;
    tt::Ref<tt::Object> rackOfItems;
    tt::Ref<tt::Object> railer;
    tt::Ref<tt::Object> rateUsBG;
    int32_t pauseCount = 0;
    int32_t servedCustomerCounter = 0;
    float starValue = 0;
    tt::SpriteRef tenNoteStraight, twentyNoteStraight, fiftyNoteStraight;
    std::vector<tt::Ref<tt::Object>> cloneObjects;
    int32_t noteCount = 0;
    tt::Ref<tt::Object> handGuideForMoneyReturn, handGuideForMoney, handGuideForWallet,
        handGuideForItem;
    tt::Ref<tt::Object> scanLight;
    tt::Ref<tt::Object> blackBG;
    tt::Ref<tt::Text> totalCustomers, servedCustomers, totalCoins;
    std::vector<std::vector<int32_t>> recipeItemsNumbers;
    std::vector<int32_t> customerNo_OfItems;
    int32_t levelObjective = 0;
    tt::Ref<tt::Object> moneyTray;
    tt::Ref<tt::Object> levelCompleteDialog, levelFailDialog, pauseDialog;
    tt::Ref<tt::Object> rateUsDialog;
    tt::Ref<tt::Object> LodingPanel;
    tt::Ref<tt::Object> briefing;
    tt::Ref<tt::Text> billTotal, itemPrice, paidAmount, remainingAmount;
    int32_t remainingAmountForTempUse = 0;
    int32_t calCount = 0;
    tt::Ref<tt::Object> calculator;
    tt::Ref<tt::Object> calculatorBackPanel;  // "calculatorBackCanvas" in the beverage shop's data
    tt::Ref<tt::Text> numericString;
    float OriginalwidthNumericString = 0;
    tt::Ref<tt::Object> starOne, starTwo, starThree;
    tt::Ref<tt::Text> levelNumberBriefing, totalCustomersBriefing, objectiveBriefing;
    // What is still owed while change is given, and where the coins given so far line up: the
    // change label keeps the whole change, as the payment reads it.
    tt::Ref<tt::Text> owedAmount;
    tt::Ref<tt::Object> givenCoins;

    // ---- the level's numbers (see the top of this file) ----
    int32_t customerCount = 0, customersCalled = 0;
    int32_t keyedPrice = 0, bill = 0, paid = 0, change = 0, earned = 0;
    // How an amount in minor units reads on a label (play money: the plain number).
    std::string amount_text(int32_t minor) const;
    // With cents, the step of a level's prices: from level centsFromLevel[i] on, centsSteps[i]
    // cents (each item's cents price rounded to it).
    std::vector<int32_t> centsFromLevel, centsSteps;
    // The money of this level, chosen when it is set up (Money.h).
    const Currency& money() const { return *money_; }
    int32_t price_step() const { return step_; }

    // ---- level set-up and the customer queue ----
    void CustomerWiseItems();
    void RandomItemsGenerator();
    void Briefing();
    void Play();
    tt::Sequence waitforads();
    tt::Sequence LodingDe();
    void CustomerSelector();
    void StartCustomerTimer();

    // ---- conveyor, scanner, packing, hand guides ----
    void CustomerReachedAtCounter();
    void RailerStart();
    void RailerStop();
    void OnItemReachedAtTheCounter();
    void ScanOnOff();
    void OnNextItem_Or_BillCounter();
    void ResetItems();
    void HandGuideTray();
    void HandGuideTrayOff();
    void HandGuideWallet();
    void HandGuideWalletOff();
    void HandGuideMoneyTray();
    void HandGuideMoneyTrayOff();
    void HandGuideMoneyReturn();
    void HandGuideMoneyReturnOff();

    // ---- calculator ----
    void CalculatorOn();
    void OnInputCalculator(tt::Object* input);
    // Any tap on a key, before the key's own button: a key that cannot be pressed now shakes.
    void OnKeyTouched(tt::Object* key);
    void InputMethod(const std::string& digit);
    void CalculatorOff();

    // ---- payment ----
    void OnTapWallet();
    void CalculateAndShowCurrency();
    void GiveCoins();
    void OnPointerDownNote(tt::Object* image);
    void OnPointerUpNote(tt::Object* image);
    // The report's counts of what the player did that was not taken (they change nothing else).
    void OnRefusedKey();
    void CheckDroppedNotes();

    // ---- hand-over ----
    tt::Sequence ResetThingsForCustomer();
    void SetTheTweens();

    // ---- level end, dialogs ----
    void GameEnd();
    tt::Sequence ShowStar(tt::Ref<tt::Object> star, float time);
    void OnReplayBtn();
    void OnHomeBtn();
    void OnNextBtn();
    void OnRateUsYesBtn();
    void OnRateUsNoBtn();
    void OnPause();
    void OnResume();
    void OnBackBtnPress() override;

    // ---- what the shop's triggers do (the trigger classes only find the shop) ----
    void ItemHandEntered();
    void ItemTrayEntered(tt::Object& tray, tt::Object& entering);
    void MoneySlotEntered(tt::Object& slot, tt::Object& entering);
    void ChangeDropEntered(tt::Object& entering);

    // True from the start of a customer's hand-over until the next customer is called.
    bool customer_leaving() const { return handOverRunning_; }

    void awake() override;
    void start() override;
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

    // Tap to place (ShopTaps.cpp): an item goes to the packing tray, a note to the slot of its
    // value, a coin to the customer while it is not more than is owed.
    bool PlaceFor(const tt::Object& piece, tt::Vec2& stage) const override;
    void RefuseTap(tt::Object& piece) override;

  protected:
    // Sets the class's own shared instance (each shop class keeps its own).
    virtual void become_instance() = 0;

  private:
    void validate_counter(tt::Validation& v) const;  // figures, rack, calculator
    void validate_payment(tt::Validation& v) const;  // wallet, tray, dialogs, trigger areas
    GameManager* gm() const;
    int32_t current_row() const;
    tt::Object* rack_item(int32_t number) const;
    int32_t price_of(int32_t number) const;
    tt::Object* figure() const;
    tt::Image* patience_bar() const;
    tt::Object* key(const std::string& name) const;
    void set_key(const std::string& name, bool pressable, bool hand);
    void close_all_keys();
    void light_keys();
    void accept_entry();
    void key_pressed(tt::Object& key);
    void deal_note(int32_t value);
    void fan_out_notes();
    void lay_out_change_coins();
    void place_note(tt::Object& slot, tt::Object& entering);
    void take_coin(tt::Object& entering);
    void say_count_up(int32_t owed, int32_t coin);
    void start_hand_over();
    void let_go_of_clones();
    void hide_packed_pictures();
    void show_packed(tt::Object& tray, tt::Object& item, int32_t place);
    const ShopRow& row() const;  // this shop's row of the shop table
    void set_list_flag(const ShopRow& shop, bool value);
    void start_sequence(tt::Sequence s);
    static void show(const tt::Ref<tt::Object>& o, bool on);
    static void show_parent(const tt::RefBase& r, bool on);
    static void write(const tt::Ref<tt::Text>& t, const std::string& s);
    static tt::TweenPosition* position_tween(tt::Object* o, size_t index);

    // Guidance: the hand for the note or coin to move next (ShopGuidance.cpp).
    tt::Vec3 rest_in_shop(const tt::Object* parent, tt::Vec3 local) const;
    void aim_hand(tt::Object* hand, tt::Vec3 at);  // a tap there
    void aim_hand(tt::Object* hand, tt::Vec3 from, tt::Vec3 to, bool tap);
    tt::Object* next_note() const;
    int32_t next_coin() const;  // 0: no coin left that the game would take
    void point_money_hand();
    void point_change_hand();
    void show_owed(bool on);
    // A touch the game took (a small happy cue) or did not (a shake, a soft sound, the hand
    // pulsing again). Nothing of the level changes.
    void answer_touch(tt::Object& thing, bool taken);
    void coin_given(int32_t value, int32_t still_owed);

    const ShopTraits& traits_;
    const Currency* money_ = &CurrencyOf(CurrencyKind::Play);
    int32_t step_ = 1;                    // every price of the level is a multiple of it
    std::optional<ChangeGiving> giving_;  // this customer's change piles
    int32_t smallestPaid_ = 0;            // the smallest note this customer handed over
    void choose_money();
    // Says a phrase (or nothing) and amounts, each as the money says it.
    void say_amounts(const std::string& phrase, std::initializer_list<int32_t> amounts);
    void dress_money();  // the wallet's notes and the tray's slots in the level's money
    void lay_out_piles();
    // Where the tray and its piles stand while change is given and otherwise, when the two
    // differ (nine piles with big buttons: the tray then reaches over the bill's box).
    struct Placed {
        tt::Ref<tt::Object> object;
        tt::Vec3 at;
        tt::Vec2 size, box;
    };
    std::vector<Placed> narrowPiles_, widePiles_;
    void spread_piles(bool wide);
    tt::Ref<tt::Object> clone;
    int32_t itemsCount = 0;
    int32_t maxNo_ofItems = 0, minNo_ofItems = 0;

    bool played_ = false;           // the play button starts a level once
    bool ended_ = false;            // the level ends once
    bool handOverRunning_ = false;  // one hand-over per customer
    bool entryAccepted_ = false;    // one accepted entry per item, until the calculator opens again
    std::vector<tt::Ref<tt::Object>> dealtNotes_;  // this customer's notes, in the order dealt

    // For the parents' report.
    void report_level(bool passed, int32_t stars);
    double playedAt_ = 0;  // scaled time of the play button
    int32_t wrongKeys_ = 0, refusedNotes_ = 0, refusedCoins_ = 0, leftUnpaid_ = 0;
    std::vector<tt::Ref<tt::Object>> droppedNotes_;  // released, not yet seen taken or refused
};

}  // namespace game

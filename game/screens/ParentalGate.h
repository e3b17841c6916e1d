#pragma once
// Asks for a grown-up before a web page opens or the parents' corner shows. Two steps a young
// child does not get through by chance or by reading numbers:
//   1. hold the round button for `holdSeconds` (lifting early starts the hold again);
//   2. `questions` multiplications in a row, written in words, each with four answer buttons
//      whose numbers are near misses of each other.
// A right last answer opens the page (or runs what was asked for); a wrong answer, a cancel or
// the back key closes the gate and opens nothing. Random pressing passes at most one try in
// 4^questions among those that got through the hold.
#include <functional>
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Services.h"
#include "engine/UI.h"
#include "game/framework/SafeLinks.h"

namespace game {

class ParentalGate : public tt::Component, public PageGate {
    TT_COMPONENT(ParentalGate)
  public:
    tt::Ref<tt::Object> panel;  // shown while the gate is up
    tt::Ref<tt::Text> question;
    std::vector<tt::Ref<tt::Text>> answerLabels;  // the four answer buttons' labels, in order
    tt::Ref<tt::Object> answerRow;                // the four buttons, hidden during the hold
    tt::Ref<tt::Object> holdButton;               // held down in step 1, hidden after it
    tt::Ref<tt::Image> holdRing;                  // fills while the button is held
    float holdSeconds = 3;
    int32_t questions = 2;

    void Ask(const std::string& url) override;
    void AskFor(const std::string& what, std::function<void()> on_pass) override;
    bool is_open() const override { return open_; }
    bool holds_back_key() const override;
    void OnAnswer(const std::string& which);  // "1" to "4"
    void OnCancel();
    void OnHoldDown();
    void OnHoldUp();

    // For tests and bots: whether the hold is done, the product asked for now, the answers shown.
    bool holding_done() const { return open_ && held_ >= holdSeconds; }
    int32_t right_answer() const { return a_ * b_; }
    const std::vector<int32_t>& answers() const { return shown_; }

    void update() override;  // the hold's clock; the back key cancels
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    void open(const std::string& what);
    void next_question();
    void show_hold();
    void close();
    std::string url_;
    std::function<void()> on_pass_;
    int32_t a_ = 0, b_ = 0;
    std::vector<int32_t> shown_;
    int32_t asked_in_row_ = 0;  // questions answered right in this try
    float held_ = 0;
    bool pressing_ = false;
    bool open_ = false;
    uint64_t closed_by_back_ = 0;  // frame in which the back key closed the gate
    uint64_t asked_ = 0;
    // Its own numbers: a parent opening a page must not change the baskets of the next level.
    tt::Random rng_;
};

}  // namespace game

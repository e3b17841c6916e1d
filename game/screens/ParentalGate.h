#pragma once
// Asks for a grown-up before a web page opens or the parents' corner shows. Two steps a young
// child does not get through by chance or by reading numbers:
//   1. hold the round button for `holdSeconds` (lifting early starts the hold again);
//   2. `questions` multiplications in a row, written in words, each answered by keying its two
//      digits on a keypad (every answer has two; the second digit keyed is the answer given).
// A right last answer opens the page (or runs what was asked for); a wrong answer, a cancel or
// the back key closes the gate and opens nothing. Random pressing passes at most one try in
// 100^questions among those that got through the hold.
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
    std::vector<tt::Ref<tt::Text>> entryLabels;  // the two digits keyed so far, in order
    tt::Ref<tt::Object> entry;                   // their boxes, hidden during the hold
    tt::Ref<tt::Object> keypad;                  // the keys 0 to 9, hidden during the hold
    tt::Ref<tt::Object> holdButton;              // held down in step 1, hidden after it
    tt::Ref<tt::Image> holdRing;                 // fills while the button is held
    float holdSeconds = 3;
    int32_t questions = 2;

    void Ask(const std::string& url) override;
    void AskFor(const std::string& what, std::function<void()> on_pass) override;
    bool is_open() const override { return open_; }
    bool holds_back_key() const override;
    void OnKey(const std::string& which);  // "0" to "9", or "erase" for the last digit
    void OnCancel();
    void OnHoldDown();
    void OnHoldUp();

    // For tests and bots: whether the hold is done, the product asked for now (0 during the
    // hold), the digits keyed for it.
    bool holding_done() const { return open_ && held_ >= holdSeconds; }
    int32_t right_answer() const { return asking_ ? a_ * b_ : 0; }
    const std::string& keyed() const { return keyed_; }

    void update() override;  // the hold's clock; the back key cancels
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    void open(const std::string& what);
    void next_question();
    void show_hold();
    void close();
    void show_keyed();
    std::string url_;
    std::function<void()> on_pass_;
    int32_t a_ = 0, b_ = 0;
    std::string keyed_;
    bool asking_ = false;       // a question is up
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

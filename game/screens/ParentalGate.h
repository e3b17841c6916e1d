#pragma once
// Asks a question a young child cannot answer before any web page opens: a multiplication
// written in words, with four big answer buttons and a cancel button. A right answer opens the
// page; a wrong answer or a cancel closes the gate and opens nothing.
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
    tt::Ref<tt::Object> panel;  // shown while a question is up
    tt::Ref<tt::Text> question;
    std::vector<tt::Ref<tt::Text>> answerLabels;  // the four answer buttons' labels, in order

    void Ask(const std::string& url) override;
    bool is_open() const override { return open_; }
    bool holds_back_key() const override;
    void OnAnswer(const std::string& which);  // "1" to "4"
    void OnCancel();

    // The product the question asks for and the answers shown (for tests and bots).
    int32_t right_answer() const { return a_ * b_; }
    const std::vector<int32_t>& answers() const { return shown_; }

    void update() override;  // the back key cancels
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    void close();
    std::string url_;
    int32_t a_ = 0, b_ = 0;
    std::vector<int32_t> shown_;
    bool open_ = false;
    uint64_t closed_by_back_ = 0;  // frame in which the back key closed the gate
    uint64_t asked_ = 0;
    // Its own numbers: a parent opening a page must not change the baskets of the next level.
    tt::Random rng_;
};

}  // namespace game

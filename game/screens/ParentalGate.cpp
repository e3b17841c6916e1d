/*
 * Runs the gate as a small state machine. Ask() or AskFor() stores what is wanted and open() shows
 * the hold; update() times the hold and moves on to next_question(); OnAnswer() counts right
 * answers until it opens the page or runs the callback. No field names the current step: open_,
 * held_ and shown_ tell it together. A wrong answer, a cancel and the back key all end in close(),
 * which wipes the pending request.
 */
#include "game/screens/ParentalGate.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "game/framework/SoundManager.h"

namespace game {

namespace {}  // namespace

// A callback left from an earlier AskFor() is dropped here, since OnAnswer() runs a callback in
// preference to opening a page.
void ParentalGate::Ask(const std::string& url) {
    url_ = url;
    on_pass_ = nullptr;
    open("opening " + printable_address(url));
}

void ParentalGate::AskFor(const std::string& what, std::function<void()> on_pass) {
    url_.clear();
    on_pass_ = std::move(on_pass);
    open("opening " + what);
}

// Asking while the gate is already up starts over: the count of right answers returns to zero and
// the hold must be done again.
void ParentalGate::open(const std::string& what) {
    ++asked_;
    // Fresh numbers each time, from the moment of asking: the same first question on every
    // launch would soon be known by heart.
    rng_.reseed(engine().time().frame * 0x9E3779B97F4A7C15ull + asked_);
    asked_in_row_ = 0;
    open_ = true;
    show_hold();
    if (panel) panel->set_active(true);
    engine().log().info("Parental gate: asked before " + what);
}

void ParentalGate::show_hold() {
    held_ = 0;
    pressing_ = false;
    // While no answers are shown OnAnswer() returns early, so an answer sent during the hold has
    // no effect.
    shown_.clear();
    if (question) question->text = engine().strings().text("gate.hold");
    if (holdRing) holdRing->set_fillAmount(0);
    if (holdButton) holdButton->set_active(true);
    if (answerRow) answerRow->set_active(false);
}

void ParentalGate::next_question() {
    // The upper end of range() is left out, as the shuffles below rely on too. Both factors
    // therefore run from 3 to 9, and each has a number word of its own.
    a_ = rng_.range(3, 10);
    b_ = rng_.range(3, 10);
    const int32_t right = a_ * b_;
    // Near misses, so that the size of a number gives nothing away.
    std::vector<int32_t> wrong;
    // For 4 times 7 the candidates are 32, 24, 35, 21, 38, 18, 29 and 27. For 3 times 3 the
    // repeats and -1 drop out, which leaves 12, 6, 19, 10 and 8. At least three remain for any
    // factors, because the product plus a_, plus 10 and plus 1 all differ; wrong[0] to wrong[2]
    // are read below without a size check.
    for (int32_t w : {right + a_, right - a_, right + b_, right - b_, right + 10, right - 10,
                      right + 1, right - 1})
        if (w > 0 && w != right && std::find(wrong.begin(), wrong.end(), w) == wrong.end())
            wrong.push_back(w);
    for (size_t i = wrong.size(); i > 1; --i)
        std::swap(wrong[i - 1], wrong[static_cast<size_t>(rng_.range(0, static_cast<int32_t>(i)))]);
    shown_ = {right, wrong[0], wrong[1], wrong[2]};
    // Without this second shuffle the right answer would stay on the first button.
    for (size_t i = shown_.size(); i > 1; --i)
        std::swap(shown_[i - 1],
                  shown_[static_cast<size_t>(rng_.range(0, static_cast<int32_t>(i)))]);
    if (question) {
        // Spelt out in the words of the language in use, so a child who reads digits is no nearer.
        const tt::Strings& words = engine().strings();
        auto word = [&](int n) {
            return words.text("number." + std::to_string(std::clamp(n, 0, 9)));
        };
        std::string q = words.format("gate.ask", {{"a", word(a_)}, {"b", word(b_)}});
        if (questions > 1)
            q = words.format(
                "gate.ask_of",
                {{"n", word(asked_in_row_ + 1)}, {"m", word(questions)}, {"question", q}});
        question->text = q;
    }
    for (size_t i = 0; i < answerLabels.size() && i < shown_.size(); ++i)
        if (answerLabels[i]) answerLabels[i]->text = std::to_string(shown_[i]);
    if (holdButton) holdButton->set_active(false);
    if (answerRow) answerRow->set_active(true);
}

// Stays true for the rest of the frame in which the back key closed the gate, so a screen updated
// later in that frame can tell that the press is already used.
bool ParentalGate::holds_back_key() const {
    return open_ || closed_by_back_ == engine().time().frame;
}

void ParentalGate::OnHoldDown() {
    if (!open_ || holding_done()) return;
    pressing_ = true;
}

void ParentalGate::OnHoldUp() {
    if (!open_ || holding_done()) return;
    // Lifted too soon: the hold starts again, so a quick tap or two never adds up to three seconds.
    pressing_ = false;
    held_ = 0;
    if (holdRing) holdRing->set_fillAmount(0);
}

void ParentalGate::OnAnswer(const std::string& which) {
    if (!open_ || shown_.empty()) return;
    ButtonClick();
    // "1" to "4" become 0 to 3. Other strings become SIZE_MAX, which fails the bounds test below
    // and so counts as a wrong answer.
    size_t i = which.size() == 1 && which[0] >= '1' && which[0] <= '4'
                   ? static_cast<size_t>(which[0] - '1')
                   : SIZE_MAX;
    const bool right = i < shown_.size() && shown_[i] == a_ * b_;
    if (!right) {
        close();
        engine().log().info("Parental gate: wrong answer, nothing opened");
        return;
    }
    // With questions at 2, the first right answer makes the count 1 and asks again; the second
    // makes it 2 and passes.
    if (++asked_in_row_ < questions) {
        next_question();
        return;
    }
    // Both are taken out before close() clears them. The gate is already shut when the callback
    // runs, so a callback that asks the gate again does not have its new request wiped.
    const std::string url = url_;
    std::function<void()> pass = std::move(on_pass_);
    close();
    if (pass) {
        engine().log().info("Parental gate: right answers, let through");
        pass();
        return;
    }
    // Checked once more at the door: nothing may have slipped in since the question.
    std::string why;
    if (!url_allowed(engine(), url, &why)) {
        engine().log().error("refused to open \"" + printable_address(url) + "\": " + why);
        return;
    }
    engine().log().info("Parental gate: right answers, opening " + url);
    engine().browser().open(url);
}

void ParentalGate::OnCancel() {
    if (!open_) return;
    ButtonClick();
    close();
    engine().log().info("Parental gate: cancelled, nothing opened");
}

void ParentalGate::close() {
    open_ = false;
    pressing_ = false;
    held_ = 0;
    url_.clear();
    on_pass_ = nullptr;
    shown_.clear();
    if (panel) panel->set_active(false);
}

void ParentalGate::update() {
    if (!open_) return;
    if (engine().input().back_key_down()) {
        OnCancel();
        closed_by_back_ = engine().time().frame;
        return;
    }
    // held_ keeps its full value during the questions, so holding_done() stays true and presses of
    // the hold button are ignored.
    if (!pressing_ || holding_done()) return;
    // A release the button did not hear (the finger slid off and up) ends the hold too.
    if (!engine().input().pointer_held()) {
        OnHoldUp();
        return;
    }
    // Unscaled: the gate may be asked for while a level is paused.
    held_ += engine().time().unscaled_delta;
    if (holdRing) holdRing->set_fillAmount(held_ / holdSeconds);
    if (held_ >= holdSeconds) {
        pressing_ = false;
        engine().log().info("Parental gate: held long enough, now the questions");
        next_question();
    }
}

void ParentalGate::describe(tt::Describer& d) {
    d("panel", panel)("question", question)("answerLabels", answerLabels)("answerRow", answerRow);
    d("holdButton", holdButton)("holdRing", holdRing)("holdSeconds", holdSeconds)("questions",
                                                                                  questions);
    d.state("open", open_);
    d.state("held", held_);
    d.state("answers", shown_);
}

void ParentalGate::operations(tt::Ops& ops) {
    ops.add_string("OnAnswer", [this](const std::string& w) { OnAnswer(w); });
    ops.add("OnCancel", [this] { OnCancel(); });
    ops.add("OnHoldDown", [this] { OnHoldDown(); });
    ops.add("OnHoldUp", [this] { OnHoldUp(); });
}

void ParentalGate::validate(tt::Validation& v) const {
    if (!panel)
        v.error("panel", "expected the gate's panel, found none");
    else if (panel->active_self())
        v.error("panel", "expected the gate's panel hidden until a page is asked for");
    if (!question) v.error("question", "expected the question's label, found none");
    if (answerLabels.size() != 4)
        v.error("answerLabels",
                "expected 4 answer labels, found " + std::to_string(answerLabels.size()));
    if (!answerRow) v.error("answerRow", "expected the row of answer buttons, found none");
    if (!holdButton) v.error("holdButton", "expected the button to hold, found none");
    // Written as a negated range so that NaN fails as well. The lower bound also keeps update()
    // from dividing by zero.
    if (!(holdSeconds >= 1 && holdSeconds <= 10))
        v.error("holdSeconds", "expected 1 to 10 seconds, found " + std::to_string(holdSeconds));
    if (questions < 1 || questions > 5)
        v.error("questions", "expected 1 to 5 questions, found " + std::to_string(questions));
}

}  // namespace game

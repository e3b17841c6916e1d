#include "game/screens/ParentalGate.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "game/framework/SoundManager.h"

namespace game {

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
    asking_ = false;
    keyed_.clear();
    if (question) question->text = engine().strings().text("gate.hold");
    if (holdRing) holdRing->set_fillAmount(0);
    if (holdButton) holdButton->set_active(true);
    if (entry) entry->set_active(false);
    if (keypad) keypad->set_active(false);
}

void ParentalGate::next_question() {
    // Two digits in every answer, so the number of digits keyed gives nothing away and a guess
    // is one in a hundred: 3 times 3 is the only product under ten.
    do {
        a_ = rng_.range(3, 10);
        b_ = rng_.range(3, 10);
    } while (a_ * b_ < 10);
    asking_ = true;
    keyed_.clear();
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
    show_keyed();
    if (holdButton) holdButton->set_active(false);
    if (entry) entry->set_active(true);
    if (keypad) keypad->set_active(true);
}

void ParentalGate::show_keyed() {
    for (size_t i = 0; i < entryLabels.size(); ++i)
        if (entryLabels[i]) entryLabels[i]->text = i < keyed_.size() ? keyed_.substr(i, 1) : "";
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

void ParentalGate::OnKey(const std::string& which) {
    if (!open_ || !asking_) return;
    ButtonClick();
    if (which == "erase") {
        if (!keyed_.empty()) keyed_.pop_back();
        show_keyed();
        return;
    }
    if (which.size() != 1 || which[0] < '0' || which[0] > '9') return;
    keyed_ += which;
    show_keyed();
    if (keyed_.size() < 2) return;
    if (keyed_ != std::to_string(a_ * b_)) {
        close();
        engine().log().info("Parental gate: wrong answer, nothing opened");
        return;
    }
    engine().log().info("Parental gate: question " + std::to_string(asked_in_row_ + 1) +
                        " answered");
    if (++asked_in_row_ < questions) {
        next_question();
        return;
    }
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
    asking_ = false;
    keyed_.clear();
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
    d("panel", panel)("question", question)("entryLabels", entryLabels)("entry", entry);
    d("keypad", keypad);
    d("holdButton", holdButton)("holdRing", holdRing)("holdSeconds", holdSeconds)("questions",
                                                                                  questions);
    d.state("open", open_);
    d.state("held", held_);
    d.state("keyed", keyed_);
}

void ParentalGate::operations(tt::Ops& ops) {
    ops.add_string("OnKey", [this](const std::string& w) { OnKey(w); });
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
    if (entryLabels.size() != 2)
        v.error("entryLabels", "expected 2 labels for the keyed digits, found " +
                                   std::to_string(entryLabels.size()));
    if (!entry) v.error("entry", "expected the boxes of the keyed digits, found none");
    if (!keypad) v.error("keypad", "expected the keypad, found none");
    if (!holdButton) v.error("holdButton", "expected the button to hold, found none");
    if (!(holdSeconds >= 1 && holdSeconds <= 10))
        v.error("holdSeconds", "expected 1 to 10 seconds, found " + std::to_string(holdSeconds));
    if (questions < 1 || questions > 5)
        v.error("questions", "expected 1 to 5 questions, found " + std::to_string(questions));
}

}  // namespace game

#include "game/screens/ParentalGate.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "game/framework/SoundManager.h"

namespace game {

void ParentalGate::Ask(const std::string& url) {
    url_ = url;
    ++asked_;
    // Fresh numbers each time, from the moment of asking: the same first question on every
    // launch would soon be known by heart.
    rng_.reseed(engine().time().frame * 0x9E3779B97F4A7C15ull + asked_);
    a_ = rng_.range(3, 10);
    b_ = rng_.range(3, 10);
    const int32_t right = a_ * b_;
    // Near misses, so that the size of a number gives nothing away.
    std::vector<int32_t> wrong;
    for (int32_t w : {right + a_, right - a_, right + b_, right - b_, right + 10, right - 10,
                      right + 1, right - 1})
        if (w > 0 && w != right && std::find(wrong.begin(), wrong.end(), w) == wrong.end())
            wrong.push_back(w);
    for (size_t i = wrong.size(); i > 1; --i)
        std::swap(wrong[i - 1], wrong[static_cast<size_t>(rng_.range(0, static_cast<int32_t>(i)))]);
    shown_ = {right, wrong[0], wrong[1], wrong[2]};
    for (size_t i = shown_.size(); i > 1; --i)
        std::swap(shown_[i - 1],
                  shown_[static_cast<size_t>(rng_.range(0, static_cast<int32_t>(i)))]);
    if (question) {
        // Spelt out in the words of the language in use, so a child who reads digits is no nearer.
        const tt::Strings& words = engine().strings();
        question->text = words.format("gate.question", {{"a", words.text("number." + std::to_string(a_))},
                                                        {"b", words.text("number." + std::to_string(b_))}});
    }
    for (size_t i = 0; i < answerLabels.size() && i < shown_.size(); ++i)
        if (answerLabels[i]) answerLabels[i]->text = std::to_string(shown_[i]);
    open_ = true;
    if (panel) panel->set_active(true);
    engine().log().info("Parental gate: asked before opening " + printable_address(url));
}

bool ParentalGate::holds_back_key() const {
    return open_ || closed_by_back_ == engine().time().frame;
}

void ParentalGate::OnAnswer(const std::string& which) {
    if (!open_) return;
    ButtonClick();
    size_t i = which.size() == 1 && which[0] >= '1' && which[0] <= '4'
                   ? static_cast<size_t>(which[0] - '1')
                   : SIZE_MAX;
    const bool right = i < shown_.size() && shown_[i] == a_ * b_;
    const std::string url = url_;
    close();
    if (!right) {
        engine().log().info("Parental gate: wrong answer, nothing opened");
        return;
    }
    // Checked once more at the door: nothing may have slipped in since the question.
    std::string why;
    if (!url_allowed(engine(), url, &why)) {
        engine().log().error("refused to open \"" + printable_address(url) + "\": " + why);
        return;
    }
    engine().log().info("Parental gate: right answer, opening " + url);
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
    url_.clear();
    if (panel) panel->set_active(false);
}

void ParentalGate::update() {
    if (open_ && engine().input().back_key_down()) {
        OnCancel();
        closed_by_back_ = engine().time().frame;
    }
}

void ParentalGate::describe(tt::Describer& d) {
    d("panel", panel)("question", question)("answerLabels", answerLabels);
    d.state("open", open_);
    d.state("answers", shown_);
}

void ParentalGate::operations(tt::Ops& ops) {
    ops.add_string("OnAnswer", [this](const std::string& w) { OnAnswer(w); });
    ops.add("OnCancel", [this] { OnCancel(); });
}

void ParentalGate::validate(tt::Validation& v) const {
    if (!panel)
        v.error("panel", "expected the gate's panel, found none");
    else if (panel->active_self())
        v.error("panel", "expected the gate's panel hidden until a page is asked for");
    if (!question) v.error("question", "expected the question's label, found none");
    std::vector<std::string> keys{"gate.question"};
    for (int n = 3; n < 10; ++n) keys.push_back("number." + std::to_string(n));
    for (const std::string& key : keys)
        if (!engine().strings().has(key))
            v.error("question", "expected the key \"" + key + "\" in lang/en.json, found none");
    if (answerLabels.size() != 4)
        v.error("answerLabels",
                "expected 4 answer labels, found " + std::to_string(answerLabels.size()));
}

}  // namespace game

#include "app/bots/ParentBot.h"

namespace app::bots {

int gate_product(const std::string& question, const tt::Strings& words) {
    // The question is put together from the language's own words, so it is read back the same
    // way: each pair of factors is tried until its question stands in the text.
    auto word = [&](int n) { return words.text("number." + std::to_string(n)); };
    for (int a = 0; a <= 9; ++a)
        for (int b = 0; b <= 9; ++b)
            if (question.find(words.format("gate.ask", {{"a", word(a)}, {"b", word(b)}})) !=
                std::string::npos)
                return a * b;
    return -1;
}

void ParentBot::before_frame(tt::Engine& e) {
    ++frame_;
    // The rest counts down only once the finger is idle, so a long hold doesn't use it up.
    if (!finger_.busy()) {
        if (rest_ > 0)
            --rest_;
        else if (frame_ % 6 == 0)
            think(e);
    }
    finger_.before_frame(e);
}

void ParentBot::think(tt::Engine& e) {
    view_.look(e);
    if (const Seen* yes = view_.find_on_stage("TermsPanel/Card/Yes")) {
        finger_.tap(yes->centre());
        rest_ = 30;
        return;
    }
    if (const Seen* hold = view_.find_on_stage("ParentalGate/Panel/Card/Hold")) {
        finger_.tap(hold->centre(), 200);  // a little over three seconds
        rest_ = 10;
        return;
    }
    if (const Seen* q = view_.find_on_stage("ParentalGate/Panel/Card/Question");
        q && view_.find_on_stage("ParentalGate/Panel/Card/Keypad")) {
        // The digits keyed so far stand in the boxes; the next one is keyed.
        const int want = gate_product(q->text, e.strings());
        const std::string answer = want >= 0 ? std::to_string(want) : "";
        size_t keyed = 0;
        for (const char* box : {"Digit1", "Digit2"})
            if (const Seen* l = view_.find_on_stage(std::string("ParentalGate/Panel/Card/Entry/") +
                                                    box + "/Label");
                l && !l->text.empty())
                ++keyed;
        if (keyed >= answer.size()) return;
        const char d = answer[keyed];
        const std::string row = d >= '1' && d <= '5' ? "Row1" : "Row2";
        if (const Seen* k =
                view_.find_on_stage("ParentalGate/Panel/Card/Keypad/" + row + "/Key" + d)) {
            finger_.tap(k->centre());
            rest_ = 20;
        }
        return;
    }
    // The card, not the panel: a panel without a size of its own is never seen on the stage, so
    // the named settings were never flipped.
    if (view_.find_on_stage("ParentsCorner/Panel/Card")) {
        in_corner_ = true;
        if (switches_.empty()) return;
        const std::string row = switches_.front();
        rest_ = 30;
        // A page of the corner ("Money", "Learning"), or any button by its path.
        const Seen* b = view_.find_on_stage("ParentsCorner/Panel/Card/" + row);
        if (!b && row.find('/') != std::string::npos) b = view_.find_on_stage(row);
        if (b && (row == "Money" || row == "Learning" || row.find('/') != std::string::npos)) {
            switches_.erase(switches_.begin());
            finger_.tap(b->centre());
            return;
        }
        if (const Seen* s = view_.find_on_stage(row + "Row/Switch")) {
            switches_.erase(switches_.begin());
            tabs_tried_ = 0;
            finger_.tap(s->centre());
            return;
        }
        // Not on this page: the next tab, as a grown-up looking for it would.
        const std::vector<const Seen*> tabs = view_.find_all("Panel/Card/Tabs");
        if (tabs.empty()) return;
        const std::vector<const Seen*> each = view_.children(*tabs.front());
        if (each.empty()) return;
        if (tabs_tried_++ > each.size()) {  // on no page: a switch this corner does not have
            switches_.erase(switches_.begin());
            tabs_tried_ = 0;
            return;
        }
        finger_.tap(each[tab_++ % each.size()]->centre());
        return;
    }
    if (const Seen* b = view_.find_on_stage("MainMenu(Clone)/ParentsButton")) {
        finger_.tap(b->centre());
        rest_ = 20;
    }
}

}  // namespace app::bots

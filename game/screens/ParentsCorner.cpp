/*
 * Runs a settings panel that stands behind the parental gate. Open hands the gate a callback, and
 * that callback is what reaches show, which picks the first page and has Refresh fill in the rest.
 * The panel's active state doubles as the open state, and the handlers that change a setting or
 * reset progress check it first. A new setting is stored and flushed before the switches are drawn
 * again, so they show what the store holds and no second copy is kept here. Each frame, update
 * follows a change of language and shares out the back key.
 */
#include "game/screens/ParentsCorner.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "game/framework/GameManager.h"
#include "game/framework/Profiles.h"
#include "game/framework/SafeLinks.h"
#include "game/framework/SoundManager.h"
#include "game/framework/StoreKeys.h"
#include "game/screens/ChildrenPage.h"
#include "game/screens/LearningPage.h"
#include "game/screens/MoneyChoice.h"
#include "game/screens/WhoIsPlaying.h"

namespace game {

// The order is a contract with the scene: refresh_switches pairs `switches[i]` with the key at i,
// so a key put in the middle shifts the objects after it. OnSwitch also takes this list as the
// names it accepts.
const std::vector<std::string>& ParentsCorner::switch_keys() {
    using namespace keys;
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<std::string> switches = {
        kMusicOn, kSoundOn, kVoiceOn, kGentleMode, kRefusedSound, kSwitchScan, kBigButtons};
    return switches;
}

void ParentsCorner::Open() {
    ButtonClick();
    PageGate* gate = find_page_gate(engine());
    if (!gate) {
        engine().log().error("the parents' corner stays shut: no parental gate in this scene");
        return;
    }
    // The gate keeps the callback through the hold and the questions, many frames after this
    // press, so it carries a Ref tested when it runs rather than a bare `this`.
    tt::Ref<ParentsCorner> self(this);
    gate->AskFor("the parents' corner", [self] {
        if (self) self.get()->show();
    });
}

void ParentsCorner::show() {
    if (!panel) return;
    panel->set_active(true);
    if (resetConfirm) resetConfirm->set_active(false);
    show_page(0);
    // Set before Refresh, which draws the report by this measure; each opening starts from
    // mistakes whatever was chosen last time.
    measure_ = ReportMeasure::Mistakes;
    Refresh();
    engine().log().info("Parents' corner: opened");
}

void ParentsCorner::Refresh() {
    refresh_switches();
    refresh_report();
    // Whose corner this is: the settings and the report are the child's playing now.
    const Profiles* p = profiles_of(engine());
    // A scene without the picture is left as it is; with no profiles at hand, picture 1 is shown.
    if (tt::Object* pic = panel ? panel->find("Card/Children/Picture") : nullptr)
        if (auto* im = pic->get_component<tt::Image>())
            im->sprite = WhoIsPlaying::picture_of(engine(), p ? p->picture(p->current()) : 1);
}

void ParentsCorner::OnPage(const std::string& name) {
    if (!is_open()) return;
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] && pages[i]->name() == name) {
            ButtonClick();
            show_page(i);
            return;
        }
}

// Pages and tabs are matched by index, so an empty entry is skipped but still holds its place. An
// index past the end would hide every page.
void ParentsCorner::show_page(size_t index) {
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i]) pages[i]->set_active(i == index);
    for (size_t i = 0; i < pageTabs.size(); ++i)
        if (tt::Object* t = pageTabs[i].get())
            if (auto* im = t->get_component<tt::Image>())
                im->sprite = i == index ? tabOnSprite : tabOffSprite;
}

void ParentsCorner::OnSwitch(const std::string& key) {
    const auto& known = switch_keys();
    if (!is_open() || std::find(known.begin(), known.end(), key) == known.end()) return;
    tt::ProgressStore& store = engine().store();
    // One-switch play comes on at a step every 2 s; the speed row changes it.
    const int32_t on = key == keys::kSwitchScan ? 2 : 1;
    // Any value but 0 counts as on. A scan speed of 4 goes to 0, and the next press stores 2: the
    // earlier speed is not remembered.
    const int32_t now = GameManager::stored(store, key) != 0 ? 0 : on;
    store.set(key, now);
    store.flush();
    // After the store: the sound manager reads the new value, and the click of a switch that
    // turned the sounds on is heard.
    if (SoundManager* sm = SoundManager::InScene()) sm->ApplySettings();
    ButtonClick();
    engine().log().info("Parents' corner: " + key + " " + std::to_string(now));
    refresh_switches();
}

void ParentsCorner::OnScanSpeed() {
    if (!is_open()) return;
    // 1 to 5 s and round again; it also switches one-switch play on.
    tt::ProgressStore& store = engine().store();
    // The clamp keeps a stray stored value in the cycle: 0 gives 1, 4 gives 5, 5 gives 5 % 5 + 1 =
    // 1, and 9 is first cut to 5 and gives 1. Without it, -3 would come out as -2.
    const int32_t now = std::clamp(GameManager::stored(store, keys::kSwitchScan), 0, 5) % 5 + 1;
    store.set(keys::kSwitchScan, now);
    store.flush();
    ButtonClick();
    engine().log().info("Parents' corner: SwitchScan " + std::to_string(now));
    refresh_switches();
}

void ParentsCorner::OnReportMeasure(const std::string& name) {
    // An unknown name returns false and leaves `measure_` untouched, so the bars keep what they
    // show.
    if (!is_open() || !report_measure_named(name, measure_)) return;
    ButtonClick();
    refresh_report();
}

void ParentsCorner::OnReset() {
    if (!is_open()) return;
    ButtonClick();
    if (resetConfirm) resetConfirm->set_active(true);
}

void ParentsCorner::OnResetYes() {
    // The question must be on show, so calling this operation without OnReset before it resets
    // nothing.
    if (!is_open() || !resetConfirm || !resetConfirm->active_self()) return;
    ButtonClick();
    GameManager::ResetProgress(engine().store());
    engine().log().info("Parents' corner: progress reset");
    if (resetConfirm) resetConfirm->set_active(false);
    // Read again after the reset, so that the panel, still open, does not go on showing the old
    // report.
    Refresh();
}

void ParentsCorner::OnResetNo() {
    ButtonClick();
    if (resetConfirm) resetConfirm->set_active(false);
}

void ParentsCorner::OnClose() {
    if (!is_open()) return;
    ButtonClick();
    if (resetConfirm) resetConfirm->set_active(false);
    panel->set_active(false);
}

// Closing by the back key makes is_open false within the frame, so the frame number keeps the
// answer true for whoever asks later in that same frame.
bool ParentsCorner::holds_back_key() const {
    return is_open() || closed_by_back_ == engine().time().frame;
}

bool ParentsCorner::any_holds_back_key(tt::Engine& e) {
    const ParentsCorner* c = e.find_first<ParentsCorner>();
    return c && c->holds_back_key();
}

void ParentsCorner::update() {
    // A closed corner needs no redraw, since show refreshes it on opening.
    if (is_open() && engine().language != report_language_) refresh_report();
    // The gate and the two pages asked below come first: when one of them holds the back key, a
    // single press must not close the corner as well.
    if (!is_open() || !engine().input().back_key_down() || page_gate_holds_back_key(engine()))
        return;
    if (const auto* page = engine().find_first<ChildrenPage>(); page && page->holds_back_key())
        return;
    if (const auto* page = engine().find_first<LearningPage>(); page && page->holds_back_key())
        return;
    // The back key closes the question or the money page first, then the corner.
    MoneyChoice* money = engine().find_first<MoneyChoice>();
    if (money && money->is_open())
        money->Close();
    else if (resetConfirm && resetConfirm->active_self())
        OnResetNo();
    else
        OnClose();
    // Noted even when only the money page or the question closed; the corner is then still open
    // and holds the key anyway.
    closed_by_back_ = engine().time().frame;
}

void ParentsCorner::refresh_switches() {
    const auto& keys = switch_keys();
    // Stops at the shorter list, so a scene with too few or too many switches reads past neither.
    for (size_t i = 0; i < switches.size() && i < keys.size(); ++i) {
        tt::Object* s = switches[i].get();
        if (!s) continue;
        const bool on = GameManager::stored(engine().store(), keys[i]) != 0;
        if (auto* im = s->get_component<tt::Image>()) im->sprite = on ? onSprite : offSprite;
        if (tt::Object* l = s->find("Label"))
            if (auto* t = l->get_component<tt::Text>()) {
                // Keyed, so a change of language keeps the state it shows.
                t->key = on ? "corner.on" : "corner.off";
                t->read_words(engine().strings());
            }
    }
    if (tt::Object* speed = scanSpeed.get()) {
        // `keys` is also the local list here, but a name before `::` is looked up only among
        // namespaces and types, so this still finds the namespace.
        const int32_t v = GameManager::stored(engine().store(), keys::kSwitchScan);
        const bool on = v >= 1 && v <= 5;
        if (auto* im = speed->get_component<tt::Image>()) im->sprite = on ? onSprite : offSprite;
        // Plain text, not a key, as it holds a number. While off it reads "2 s", the step OnSwitch
        // starts with.
        if (tt::Object* l = speed->find("Label"))
            if (auto* t = l->get_component<tt::Text>()) t->text = std::to_string(on ? v : 2) + " s";
    }
}

void ParentsCorner::refresh_report() {
    // Noted even when there is no view, or update would call this again every frame after a change
    // of language.
    report_language_ = engine().language;
    if (reportView) draw_report(engine(), *reportView.get(), measure_);
}

void ParentsCorner::describe(tt::Describer& d) {
    d("panel", panel)("switches", switches)("pages", pages)("pageTabs", pageTabs);
    d("languageRow", languageRow)("scanSpeed", scanSpeed);
    d("resetConfirm", resetConfirm)("reportView", reportView);
    d("onSprite", onSprite)("offSprite", offSprite);
    d("tabOnSprite", tabOnSprite)("tabOffSprite", tabOffSprite);
}

// show is left out on purpose of safety of order: an operation gets the corner open by Open, and
// so by the gate.
void ParentsCorner::operations(tt::Ops& ops) {
    ops.add("Open", [this] { Open(); });
    ops.add_string("OnSwitch", [this](const std::string& k) { OnSwitch(k); });
    ops.add_string("OnPage", [this](const std::string& n) { OnPage(n); });
    ops.add("OnReset", [this] { OnReset(); });
    ops.add("OnScanSpeed", [this] { OnScanSpeed(); });
    ops.add_string("OnReportMeasure", [this](const std::string& n) { OnReportMeasure(n); });
    ops.add("OnResetYes", [this] { OnResetYes(); });
    ops.add("OnResetNo", [this] { OnResetNo(); });
    ops.add("OnClose", [this] { OnClose(); });
}

// A panel saved visible would make is_open true from the start, with no gate asked, hence the
// check that it is hidden.
void ParentsCorner::validate(tt::Validation& v) const {
    if (!panel)
        v.error("panel", "expected the corner's panel, found none");
    else if (panel->active_self())
        v.error("panel", "expected the corner's panel hidden until the gate lets a grown-up in");
    if (switches.size() != switch_keys().size())
        v.error(
            "switches",
            "expected " + std::to_string(switch_keys().size()) +
                " switches (music, sounds, voice, gentle mode, the sound of a wrong move), found " +
                std::to_string(switches.size()));
    if (pages.empty() || pages.size() != pageTabs.size())
        v.error("pageTabs", "expected one tab for each of the " + std::to_string(pages.size()) +
                                " pages, found " + std::to_string(pageTabs.size()));
    // OnPage looks a page up by name while show_page lights the tab by index, so both must agree.
    // Tabs are counted from 1 in the message: index 0 is reported as tab 1.
    for (size_t i = 0; i < pages.size() && i < pageTabs.size(); ++i)
        if (pages[i] && pageTabs[i] && pages[i]->name() != pageTabs[i]->name())
            v.error("pageTabs", "expected tab " + std::to_string(i + 1) + " named as its page \"" +
                                    pages[i]->name() + "\", found \"" + pageTabs[i]->name() + "\"");
    if (!languageRow) v.error("languageRow", "expected the row kept for the language, found none");
    if (!resetConfirm) v.error("resetConfirm", "expected the reset question, found none");
    if (!reportView) v.error("reportView", "expected the report's picture, found none");
}

}  // namespace game

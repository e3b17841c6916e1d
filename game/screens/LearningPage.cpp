/*
 * Runs two pages for a grown-up, the learning page and the pace page over it, and turns taps into
 * values in the progress store. A handler that changes a setting first checks that its page is
 * open, then writes and flushes the store and calls refresh, which rebuilds the labels and
 * switches from the store and not from remembered state. Whether a page is open is simply its
 * object's active flag. The back key closes the upper page first, and the frame of that closing is
 * kept so that other screens can leave the same press alone.
 */
#include "game/screens/LearningPage.h"

#include <algorithm>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/FileStore.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/checkout/HandsFade.h"
#include "game/checkout/Pace.h"
#include "game/framework/GameManager.h"
#include "game/framework/Profiles.h"
#include "game/framework/ProgressReport.h"
#include "game/framework/ReportCsv.h"
#include "game/framework/ShopTable.h"
#include "game/framework/SoundManager.h"
#include "game/framework/StoreKeys.h"
#include "game/screens/ParentalGate.h"
#include "game/screens/ParentsCorner.h"

namespace game {

// Does nothing unless a ParentsCorner is found and open, so running the operation from elsewhere
// cannot show the page. The report line is emptied so that a path from an earlier visit does not
// read as a new save.
void LearningPage::Open() {
    const ParentsCorner* c = engine().find_first<ParentsCorner>();
    if (!page || !c || !c->is_open()) return;
    ButtonClick();
    page->set_active(true);
    if (saved) saved->text.clear();
    refresh();
}

void LearningPage::OnClose() {
    if (!is_open()) return;
    ButtonClick();
    // Hidden as well, because its own flag would otherwise stay set and pace_open would be true
    // again at the next Open.
    if (pacePage) pacePage->set_active(false);
    page->set_active(false);
}

void LearningPage::OpenPace() {
    if (!is_open() || !pacePage) return;
    ButtonClick();
    pacePage->set_active(true);
    refresh();
}

void LearningPage::ClosePace() {
    if (!pace_open()) return;
    ButtonClick();
    pacePage->set_active(false);
}

// Two keys hold a shop's state, the pin and the step. The first tap sets the pin and overwrites
// the step with the lowest; later taps add one; the tap at the highest erases only the pin, so the
// step stays where it was.
void LearningPage::OnPace(const std::string& shop) {
    const ShopRow* row = shop_row(shop);
    if (!pace_open() || !row) return;
    tt::ProgressStore& store = engine().store();
    const std::string pin = keys::shop_key(keys::kPacePin, row->traits),
                      at = keys::shop_key(keys::kPace, row->traits);
    const int32_t step = Pace::Load(store, row->traits).step;
    if (!Pace::Pinned(store, row->traits)) {
        store.set(pin, 1);
        store.set(at, Pace::kLowest);
    } else if (step >= Pace::kHighest) {
        store.erase(pin);
    } else {
        store.set(at, step + 1);
    }
    store.flush();
    ButtonClick();
    engine().log().info("Parents' corner: " + at + " " +
                        std::to_string(Pace::Load(store, row->traits).step) +
                        (Pace::Pinned(store, row->traits) ? ", pinned" : ", follows"));
    refresh();
}

// Accepts only the two keys this page has switches for, so the string operation cannot flip
// another entry of the store. The present value is read the way refresh reads it, so a tap
// reverses what the switch shows.
void LearningPage::OnSwitch(const std::string& key) {
    if (!is_open() || (key != keys::kHandsFade && key != keys::kAdapt)) return;
    tt::ProgressStore& store = engine().store();
    const int32_t now = GameManager::stored(store, key) != 0 ? 0 : 1;
    store.set(key, now);
    store.flush();
    ButtonClick();
    engine().log().info("Parents' corner: " + key + " " + std::to_string(now));
    refresh();
}

// Looks for a store that writes to a folder: the profiles' file when there are profiles, otherwise
// the engine's store if it is a FileStore. Any other store, or one whose saving is not Yes, ends
// here with path untouched. path is filled in before the write, so it can be set even when the
// result is false.
bool LearningPage::SaveReport(tt::Engine& e, std::string& path, std::string& why) {
    const Profiles* p = profiles_of(e);
    const tt::FileStore* file = p ? p->file() : dynamic_cast<const tt::FileStore*>(&e.store());
    if (!file || file->saving() != tt::FileStore::Saving::Yes) {
        why = "this game keeps nothing on the device";
        return false;
    }
    path = (std::filesystem::path(file->folder()) / "report.csv").string();
    return tt::write_file_durably(
        file->folder(), path,
        report_csv(report_of(e).records(), p ? p->current() : 1, coin_records(e)), &why);
}

void LearningPage::OnExport() {
    if (!is_open()) return;
    ButtonClick();
    std::string path, why;
    const bool ok = SaveReport(engine(), path, why);
    // The reason for a failure goes to the log only; the label gets a general translated line.
    engine().log().info(ok ? "Parents' corner: report saved to " + path
                           : "Parents' corner: the report was not saved: " + why);
    if (saved)
        saved->text = ok ? engine().strings().format("learning.saved", {{"a", path}})
                         : engine().strings().text("learning.not_saved");
}

namespace {
// The highest level a partial lock can name. OnLock and refresh both clamp to it, so the label and
// the next tap agree about an out-of-range value.
constexpr int32_t kMostLock = 10;
}

// A shop's lock is spread over two keys: a cap from 1 to 10, missing when every level is open, and
// a flag of 1 when the whole shop is shut. From a cap of 3 a tap gives 4. From 10 it gives -1,
// which erases the cap and sets the flag, and the tap after that finds the flag and gives 0, which
// erases both.
void LearningPage::OnLock(const std::string& shop) {
    const ShopRow* row = shop_row(shop);
    if (!is_open() || !row) return;
    tt::ProgressStore& store = engine().store();
    const std::string key = keys::shop_key(keys::kLock, row->traits);
    const std::string shut = keys::shop_key(keys::kShut, row->traits);
    // A stored 25 counts as 10, so the next tap shuts the shop; a negative value counts as no cap.
    const int32_t now = std::clamp(store.get(key, 0), 0, kMostLock);
    const bool was_shut = store.get(shut, 0) == 1;
    // Past "levels 1 to 10" the whole shop; after that every level again.
    const int32_t next = was_shut ? 0 : now >= kMostLock ? -1 : now + 1;
    // At most one of the two keys is left after a tap, so no old cap comes back when the shop is
    // opened again.
    if (next <= 0) store.erase(key);
    if (next > 0) store.set(key, next);
    if (next < 0)
        store.set(shut, 1);
    else
        store.erase(shut);
    store.flush();
    ButtonClick();
    engine().log().info("Parents' corner: " +
                        (next < 0 ? shut + " 1" : key + " " + std::to_string(next)));
    refresh();
}

// Skips whatever the scene lacks, be it a page, a shop's object or its Label. The objects are
// found by path, so their names under Card/Locks and Card/Paces have to equal the names in the
// shop table.
void LearningPage::refresh() {
    tt::Engine& e = engine();
    for (const ShopRow& row : shop_table()) {
        tt::Object* b = page ? page->find(std::string("Card/Locks/") + row.name) : nullptr;
        tt::Object* l = b ? b->find("Label") : nullptr;
        auto* t = l ? l->get_component<tt::Text>() : nullptr;
        if (!t) continue;
        const int32_t cap =
            std::clamp(e.store().get(keys::shop_key(keys::kLock, row.traits), 0), 0, kMostLock);
        const std::string words = e.strings().text(row.wordsKey);
        // The shut flag is asked first and wins over a cap, as it does in OnLock.
        t->text = e.store().get(keys::shop_key(keys::kShut, row.traits), 0) == 1
                      ? e.strings().format("learning.lock_shut", {{"a", words}})
                  : cap == 0 ? e.strings().format("learning.lock_all", {{"a", words}})
                             : e.strings().format("learning.lock_upto",
                                                  {{"a", words}, {"b", std::to_string(cap)}});
    }
    for (const ShopRow& row : shop_table()) {
        tt::Object* b = pacePage ? pacePage->find(std::string("Card/Paces/") + row.name) : nullptr;
        tt::Object* l = b ? b->find("Label") : nullptr;
        auto* t = l ? l->get_component<tt::Text>() : nullptr;
        if (!t) continue;
        // Shown from 1 to 5: a grown-up reads "3 of 5" as the middle, where every level starts.
        const std::string at =
            std::to_string(Pace::Load(e.store(), row.traits).step - Pace::kLowest + 1);
        t->text =
            e.strings().format(Pace::Pinned(e.store(), row.traits) ? "pace.pinned" : "pace.follows",
                               {{"a", e.strings().text(row.wordsKey)}, {"b", at}});
    }
    show_switch(handsSwitch.get(), GameManager::stored(e.store(), keys::kHandsFade) != 0);
    show_switch(adaptSwitch.get(), GameManager::stored(e.store(), keys::kAdapt) != 0);
    if (waits) {
        // A wait not stored yet shows as 0, and one outside the range shows as the nearer end of
        // it.
        auto secs = [&](int skill) {
            return std::to_string(
                std::clamp(e.store().get(HandsFade::wait_key(skill), 0), 0, HandsFade::kMostWait));
        };
        waits->text = e.strings().format("learning.waits", {{"a", secs(HandsFade::Keys)},
                                                            {"b", secs(HandsFade::Pack)},
                                                            {"c", secs(HandsFade::Notes)},
                                                            {"d", secs(HandsFade::Change)}});
    }
}

void LearningPage::show_switch(tt::Object* s, bool on) {
    if (!s) return;
    if (auto* im = s->get_component<tt::Image>()) im->sprite = on ? onSprite : offSprite;
    if (tt::Object* l = s->find("Label"))
        if (auto* t = l->get_component<tt::Text>()) {
            // The label is given a key and reads it again, so its word comes from the language in
            // use.
            t->key = on ? "corner.on" : "corner.off";
            t->read_words(engine().strings());
        }
}

// Stays true for the rest of the frame in which update closed a page. By then is_open may be
// false, and a screen that looks at the same press later would otherwise close too.
bool LearningPage::holds_back_key() const {
    return is_open() || closed_by_back_ == engine().time().frame;
}

// A press is left alone while the page is closed or while the gate holds the key. One press closes
// one page, so with both open it takes two to leave.
void LearningPage::update() {
    if (!is_open() || !engine().input().back_key_down() || page_gate_holds_back_key(engine()))
        return;
    // The page of the pace first, then the page under it.
    if (pace_open())
        ClosePace();
    else
        OnClose();
    closed_by_back_ = engine().time().frame;
}

void LearningPage::describe(tt::Describer& d) {
    d("page", page)("handsSwitch", handsSwitch)("waits", waits)("saved", saved);
    d("onSprite", onSprite)("offSprite", offSprite);
    d("pacePage", pacePage)("adaptSwitch", adaptSwitch);
}

void LearningPage::operations(tt::Ops& ops) {
    ops.add("Open", [this] { Open(); });
    ops.add("OnClose", [this] { OnClose(); });
    ops.add_string("OnSwitch", [this](const std::string& k) { OnSwitch(k); });
    ops.add("OnExport", [this] { OnExport(); });
    ops.add_string("OnLock", [this](const std::string& s) { OnLock(s); });
    ops.add("OpenPace", [this] { OpenPace(); });
    ops.add("ClosePace", [this] { ClosePace(); });
    ops.add_string("OnPace", [this](const std::string& s) { OnPace(s); });
}

// Both pages must start hidden because being active is what counts as open: one left active in the
// scene would answer taps and the back key without passing Open's check.
void LearningPage::validate(tt::Validation& v) const {
    if (!page)
        v.error("page", "expected the page of learning, found none");
    else if (page->active_self())
        v.error("page", "expected the page hidden until a grown-up opens it");
    if (!handsSwitch) v.error("handsSwitch", "expected the hands' switch, found none");
    if (!waits) v.error("waits", "expected the label of the hands' waits, found none");
    if (!saved) v.error("saved", "expected the label that says where the report went, found none");
    if (!onSprite || !offSprite) v.error("onSprite", "expected both pictures of a switch");
    if (!pacePage)
        v.error("pacePage", "expected the page of the pace, found none");
    else if (pacePage->active_self())
        v.error("pacePage", "expected the page of the pace hidden until a grown-up opens it");
    if (!adaptSwitch) v.error("adaptSwitch", "expected the pace's switch, found none");
}

}  // namespace game

/*
 * Prepares one button of a level list from the child's store and checks its scene data. At start
 * it reads the stars and the lock state under keys built from the button's name, lets a grown-up's
 * lock close it further, then makes it beat if it is the newest open level. The name therefore
 * doubles as the level number, and validation refuses a button whose name and number differ.
 */
#include "game/checkout/LevelProperties.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "game/framework/StoreKeys.h"

namespace game {

namespace {
// Gives -1 unless the whole name is a number that fits 32 bits: "12" gives 12, "12b" gives -1.
int32_t parse_name(const std::string& s) {
    int32_t n = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && p == s.data() + s.size() ? n : -1;
}
}  // namespace

void LevelProperties::pulse_if_newest(bool newest) {
    // The newest open level beats gently, so a child who cannot read the numbers finds it; on
    // unscaled time, like the shops' own beat.
    auto* b = object().get_component<tt::Button>();
    // Reads the button's state, so the locks must be settled before this is called; a level that
    // cannot be pressed does not beat.
    newest = newest && b && b->interactable;
    auto* beat = object().get_component<tt::TweenScale>();
    // Most calls can end here: a button that has no beat and needs none is not given one.
    if (!beat && !newest) return;
    if (!beat) {
        // These settings go only to a beat made here; one that the scene placed on the button
        // keeps its own.
        beat = object().add_component<tt::TweenScale>();
        beat->to = {1.06f, 1.06f, 1};
        beat->duration = 0.6f;
        beat->curve = tt::Curve::EaseInOut;
        beat->style = tt::Tween::Style::PingPong;
        beat->ignoreTimeScale = true;
    }
    if (!newest) {
        beat->ResetToBeginning();
        beat->set_enabled(false);
    } else {
        beat->PlayForward();
    }
}

void LevelProperties::start() {
    tt::ProgressStore& store = engine().store();
    const std::string& name = object().name();
    const std::string starKey = traits_.starPrefix + name;
    const std::string marker = traits_.unlockMarker + name;
    // A missing key is written as 0 and `stars` keeps the value it had; later starts find the key
    // and read it.
    if (store.has(starKey))
        stars = store.get(starKey, 0);
    else
        store.set(starKey, 0);
    if (store.has(marker)) {
        // With 5 as the unlocked level, button 5 is open and button 6 locked. The child "number"
        // shows only while the level is locked.
        const bool locked = store.get(traits_.unlockedKey, 0) < parse_name(name);
        if (auto* b = object().get_component<tt::Button>()) b->interactable = !locked;
        if (tt::Object* lock = object().find("number")) lock->set_active(locked);
    } else {
        // Until its marker exists the button keeps the lock state the level list was made with.
        store.set(marker, 0);
    }
    // A grown-up's lock holds the levels past it shut, whatever was won ("Lock" + the shop's
    // letter, 0 or missing: no lock).
    if (const int32_t cap = store.get(keys::shop_key(keys::kLock, traits_), 0);
        cap > 0 && parse_name(name) > cap) {
        // This only ever closes: with a cap of 3, level 4 is shut even if it was won, and level 3
        // stays as the steps above left it.
        if (auto* b = object().get_component<tt::Button>()) b->interactable = false;
        if (tt::Object* lock = object().find("number")) lock->set_active(true);
    }
    // Comes after both locks: with level 5 unlocked and a cap of 3, button 5 matches but is shut,
    // so it does not beat.
    pulse_if_newest(store.get(traits_.unlockedKey, 0) == parse_name(name));
    // The range keeps the loop within its three entries; a stored 4 lights no star.
    if (stars >= 0 && stars <= 3) {
        engine().log().info("In switch");
        // Stars light in order, so 2 lights the first two. None is switched off here, so the rest
        // stay as the scene set them.
        const tt::Ref<tt::Object>* shown[] = {&starOne, &starTwo, &starThree};
        for (int32_t i = 0; i < stars; ++i)
            if (tt::Object* s = shown[i]->get()) s->set_active(true);
    }
    store.flush();
}

void LevelProperties::describe(tt::Describer& d) {
    d("levelNumber", levelNumber)("minNo_Ofitems", minNo_Ofitems)("maxNo_OfItems", maxNo_OfItems);
    d("totalCustomers", totalCustomers);
    // Described as state, apart from the level's data, because start() takes it from the store.
    d.state("stars", stars);
    d("starOne", starOne)("starTwo", starTwo)("starThree", starThree);
}

void LevelProperties::validate(tt::Validation& v) const {
    // The shop plays exactly what these say, so a level that cannot be played is refused here.
    if (levelNumber < 1 || levelNumber > kMaxLevel)
        v.error("levelNumber", "expected a level number 1.." + std::to_string(kMaxLevel) +
                                   ", found " + std::to_string(levelNumber));
    else if (parse_name(object().name()) != levelNumber)
        v.error("levelNumber", "expected the button to be named after its level " +
                                   std::to_string(levelNumber) + ", found \"" + object().name() +
                                   "\"");
    if (minNo_Ofitems < 1 || minNo_Ofitems > kMaxBasket)
        v.error("minNo_Ofitems", "expected 1.." + std::to_string(kMaxBasket) + ", found " +
                                     std::to_string(minNo_Ofitems));
    // The lower end in the message follows the minimum but not below 1: a minimum of 4 with a
    // maximum of 2 reports 4 as the least allowed.
    if (maxNo_OfItems < minNo_Ofitems || maxNo_OfItems > kMaxBasket)
        v.error("maxNo_OfItems", "expected " + std::to_string(std::max(minNo_Ofitems, 1)) + ".." +
                                     std::to_string(kMaxBasket) +
                                     " (at least minNo_Ofitems), found " +
                                     std::to_string(maxNo_OfItems));
    if (totalCustomers < 1 || totalCustomers > kMaxCustomers)
        v.error("totalCustomers", "expected 1.." + std::to_string(kMaxCustomers) + ", found " +
                                      std::to_string(totalCustomers));
    // start() passes over a missing button without a word, so its absence has to be reported here.
    if (!object().get_component<tt::Button>())
        v.error("", "expected a Button on the level button, found none");
    v.require_child(&object(), "number", "");
    // One error, under starOne, stands for any of the three being unset.
    if (!starOne || !starTwo || !starThree)
        v.error("starOne", "expected the three star objects of the button");
}

}  // namespace game

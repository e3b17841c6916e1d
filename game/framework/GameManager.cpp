#include "game/framework/GameManager.h"

#include <algorithm>
#include <iterator>

#include "engine/SceneLoader.h"
#include "game/framework/MenuManager.h"
#include "game/framework/Profiles.h"
#include "game/framework/ShopTable.h"
#include "game/framework/ShopTraits.h"
#include "game/framework/StoreKeys.h"

namespace game {

const std::vector<GameManager::KeyDefault>& GameManager::key_defaults() {
    using namespace keys;
    static const std::vector<KeyDefault> table = {
        {kRateUs, 0},
        {kBeverageTraits.unlockedKey, 1},
        {kBakeryTraits.unlockedKey, 0},
        {kFastFoodTraits.unlockedKey, 0},
        {kBeverageTraits.nextShopFirstTime, 0},
        {kBakeryTraits.nextShopFirstTime, 0},
        // The parents' corner.
        {kMusicOn, 1, true},
        {kSoundOn, 1, true},
        {kVoiceOn, 1, true},
        {kGentleMode, 0, true},
        {kRefusedSound, 0, true},
        {kHandsFade, 0},
        {kAdapt, 0},
        // 0: off; 1 to 5: one-switch play, the focus moving on every that many seconds.
        {kSwitchScan, 0},
        {kBigButtons, 0, true},
        {kCurrency, 0},  // play money, euro, pound, dollar (Money.h)
        {kCents, 0},
    };
    return table;
}

int32_t GameManager::stored(const tt::ProgressStore& store, const std::string& key) {
    for (const KeyDefault& kd : key_defaults())
        if (key == kd.key) return store.get(key, kd.value);
    return store.get(key, 0);
}

void GameManager::WriteDefaults(tt::ProgressStore& store, bool child_only) {
    for (const KeyDefault& kd : key_defaults())
        if (!(child_only && Profiles::device_key(kd.key)) && !store.has(kd.key))
            store.set(kd.key, kd.value);
}

void GameManager::ResetProgress(tt::ProgressStore& store) {
    // The device's keys (the consent and rating answers, music and sounds, the language, the
    // children's list) and the child's own settings are not progress: a parent who resets the
    // stars keeps the voice off, and is asked neither the consent question nor, once they said
    // yes, to rate the game again.
    using namespace keys;
    std::vector<std::string> kept = {kVoiceOn,    kGentleMode, kRefusedSound, kHandsFade, kAdapt,
                                     kSwitchScan, kCurrency,   kCents,        kBigButtons};
    for (const ShopRow& row : shop_table()) {
        for (const char* what : {kLock, kShut, kPacePin})
            kept.push_back(shop_key(what, row.traits));
        // A pace a grown-up pinned stays where they put it.
        if (store.get(shop_key(kPacePin, row.traits), 0) == 1)
            kept.push_back(shop_key(kPace, row.traits));
    }
    for (const auto& [key, value] : store.snapshot())
        if (!Profiles::device_key(key) && std::find(kept.begin(), kept.end(), key) == kept.end())
            store.erase(key);
    WriteDefaults(store, true);
    store.flush();
}

bool GameManager::setting_on(const std::string& key) {
    tt::Engine* e = tt::Engine::current_or_null();
    return e && stored(e->store(), key) != 0;
}

void GameManager::awake() {
    // The manager must outlive every screen change. A copy that arrives with a scene loaded
    // again gives way to the one already living. Two in one scene are a mistake in the data:
    // that is said, the first serves and the second stays in place, idle.
    Shared& s = shared();
    const uint64_t frame = engine().time().frame;
    const int32_t scene = engine().loaded_build_index();
    if (s._instance && !s.alive.expired() && s._instance != this) {
        gaveWay_ = true;
        if (s._instance->wokeFrame_ == frame && s._instance->wokeScene_ == scene) {
            engine().log().error(kTooManySingletons);
            return;
        }
        engine().destroy(&object());
        return;
    }
    wokeFrame_ = frame;
    wokeScene_ = scene;
    s._instance = this;
    s.alive = token();
    if (!object().parent()) engine().dont_destroy_on_load(&object());
}

void GameManager::on_enable() {
    if (gaveWay_) return;
    subscription_ = GameStateChanged.connect([this] { OnGameStateChanged(); });
}

void GameManager::on_disable() {
    if (!subscription_) return;
    GameStateChanged.disconnect(subscription_);
    subscription_ = 0;
}

void GameManager::OnGameStateChanged() {
    if (auto* mm = MenuManager::Instance()) Stack_Peek = mm->NavigationStackPeek();
}

void GameManager::start() {
    if (gaveWay_) return;
    engine().ads().banner_top_centre();
    OpenLevelSelectionB = OpenLevelSelectionS = OpenLevelSelectionF = false;
    tt::ProgressStore& store = engine().store();
    // A switch is 0 or 1: another value (a later version's, a hand edit) goes back to its
    // default with a warning, and the rest of the progress stays as it is.
    for (const KeyDefault& kd : key_defaults()) {
        if (!kd.is_switch || !store.has(kd.key)) continue;
        if (const int32_t v = store.get(kd.key); v != 0 && v != 1) {
            engine().log().warning("progress store: " + std::string(kd.key) + " is " +
                                   std::to_string(v) + ", not 0 or 1; set back to " +
                                   std::to_string(kd.value));
            store.set(kd.key, kd.value);
        }
    }
    WriteDefaults(store, false);
    store.flush();
}

void GameManager::on_destroy() {
    // The copy that gave way is not the game manager going away: leaving the flag alone keeps
    // the living one reachable.
    if (!gaveWay_) Singleton::on_destroy();
}

void GameManager::describe(tt::Describer& d) {
    d.enumeration("initialState", initialState, kGameStateNames);
    d.state("Stack_Peek", Stack_Peek);
    d.state("rateUsCount", rateUsCount);
    d.state("OpenLevelSelectionB", OpenLevelSelectionB);
    d.state("OpenLevelSelectionS", OpenLevelSelectionS);
    d.state("OpenLevelSelectionF", OpenLevelSelectionF);
    d.state("currentLevel", currentLevel);
    d.state("SelectedLevel", SelectedLevel);
    d.state("customerTurn", customerTurn);
}

void GameManager::validate(tt::Validation& v) const {
    // Only a root object can be kept across scene loads.
    if (const tt::Object* p = object().parent())
        v.error("",
                "expected the GameManager on a root object, so that it survives scene loads; found "
                "it under \"" +
                    p->name() + "\"");
}

}  // namespace game

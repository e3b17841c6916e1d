#pragma once
// The names of the progress store's keys the game manager's table gives a default
// (GameManager::key_defaults): code reads them by these names and with that default
// (GameManager::stored, setting_on), never by a spelling and a default of its own. A shop's
// progress keys are its traits' (ShopTraits.h); the keys below the table's have no default.
// The texts are those of saved files: changing one loses what children have stored under it.
#include <string>

#include "engine/Services.h"
#include "game/framework/ShopTraits.h"

namespace game::keys {

inline constexpr const char* kRateUs = "RateUs";
// The parents' corner.
inline constexpr const char* kMusicOn = "MusicOn";
inline constexpr const char* kSoundOn = "SoundOn";
inline constexpr const char* kVoiceOn = "VoiceOn";
inline constexpr const char* kGentleMode = "GentleMode";
inline constexpr const char* kRefusedSound = "RefusedSound";
inline constexpr const char* kHandsFade = "HandsFade";
inline constexpr const char* kAdapt = "Adapt";
inline constexpr const char* kSwitchScan = "SwitchScan";
inline constexpr const char* kBigButtons = "BigButtons";  // keys, notes and coins of 12 mm
inline constexpr const char* kCurrency = "Currency";
inline constexpr const char* kCents = "Cents";

// The device's own, shared by its children (Profiles::device_key).
inline constexpr const char* kLanguage = tt::kLanguageKey;  // read by the engine at the start
inline constexpr const char* kTermsShown = "TermsShown";
inline constexpr const char* kUserConsent = "userConsent";
// A child on the device's list: this and the slot, "Profile2".
inline constexpr const char* kProfile = "Profile";
// A shop's pace (Pace.h): each of these and the shop's letter, "PaceB".
inline constexpr const char* kPace = "Pace";
inline constexpr const char* kPaceRun = "PaceRun";
inline constexpr const char* kPaceHard = "PaceHard";
inline constexpr const char* kPacePin = "PacePin";
// A grown-up's hold on a shop (LearningPage.h): "LockB" the last level open, "ShutB" 1 shut.
inline constexpr const char* kLock = "Lock";
inline constexpr const char* kShut = "Shut";

// The waits of the hands, per skill and not per shop: this and the skill, "HandWaitKeys".
inline constexpr const char* kHandWait = "HandWait";
inline constexpr const char* kHandRight = "HandRight";
// Written by nothing: a shop's second start event (ShopTraits) reads it, and says "Level_0".
inline constexpr const char* kLevel = "level";

// One shop's key: `what` and the shop's letter, the one its stars' prefix ends in ("StarB",
// kPace -> "PaceB").
inline std::string shop_key(const char* what, const ShopTraits& shop) {
    return std::string(what) + (shop.starPrefix + 4);
}

}  // namespace game::keys

#pragma once
// The names of the progress store's keys the game manager's table gives a default
// (GameManager::key_defaults): code reads them by these names and with that default
// (GameManager::stored, setting_on), never by a spelling and a default of its own. A shop's
// progress keys are its traits' (ShopTraits.h); the keys below the table's have no default.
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
inline constexpr const char* kLanguage = "Language";
inline constexpr const char* kTermsShown = "TermsShown";
inline constexpr const char* kUserConsent = "userConsent";
// A child on the device's list: this and the slot, "Profile2".
inline constexpr const char* kProfile = "Profile";
// A shop's pace (Pace.h): each of these and the shop's letter, "PaceB".
inline constexpr const char* kPace = "Pace";
inline constexpr const char* kPaceRun = "PaceRun";
inline constexpr const char* kPaceHard = "PaceHard";
inline constexpr const char* kPacePin = "PacePin";

}  // namespace game::keys

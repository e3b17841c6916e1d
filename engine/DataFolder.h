#pragma once
// The loader's checks of the data folder's sprite, sound and settings files; each puts what it
// accepts into the engine and reports the rest through the loader.
#include <string>

#include <nlohmann/json.hpp>

#include "FieldReader.h"

namespace tt {

// `check_label_keys`: false when the words themselves were refused (no second, false error).
void check_sprites(FieldReaderHost& host, const std::string& file, const nlohmann::json& doc,
                   bool check_label_keys);
void check_sounds(FieldReaderHost& host, const std::string& file, const nlohmann::json& doc);
void check_settings(FieldReaderHost& host, const std::string& file, const nlohmann::json& doc);
// Whether the build's own check of this folder still holds: its checked.json names the
// folder's fingerprint (data_fingerprint, SceneLoader.h).
bool checked_before(const std::string& data_dir);

}  // namespace tt

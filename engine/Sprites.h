#pragma once
// The sprites the data names (data/sprites.json): an emoji glyph, a generated shape, or a PNG.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "Math.h"

namespace tt {

struct SpriteDef {
    enum class Kind { Emoji, Shape, Png } kind = Kind::Shape;
    std::string name;
    Vec2 size{100, 100};    // natural size in pixels
    std::string emoji;      // Emoji: the glyph, UTF-8
    std::string shape;      // Shape: "panel", "circle", "note", "coin", "star", "hand", "belt", ...
    std::string file;       // Png: path relative to the data folder
    nlohmann::json params;  // shape parameters: colours, radius, label, border...
    // "labelKey": words drawn over the picture by the engine, in the language in use, so the
    // picture itself stays the same in every language ("labelColor", "labelSize" as for "label").
    std::string label_key;
    Color label_color{1, 1, 1, 1};
    float label_size = 48;  // pixels of the picture's natural size
    // "labelSizeWith": the key of another state's words (a sign's "closed" beside its "open"):
    // drawn at the one size both fit, so a sign does not change its letters with its state.
    std::string label_size_with;
};

class SpriteTable {
  public:
    static constexpr float kPixelsPerUnit = 100.f;

    // More than any screen could use; each is drawn into a texture when first shown.
    static constexpr size_t kMaxSprites = 4096;

    // Parses the table; on failure returns false with a message and the JSON pointer of the fault.
    bool load(const nlohmann::json& doc, std::string& error, std::string* pointer = nullptr);
    std::optional<int32_t> find(const std::string& name) const;
    const SpriteDef& at(int32_t id) const { return defs_.at(static_cast<size_t>(id)); }
    size_t size() const { return defs_.size(); }
    const std::vector<SpriteDef>& all() const { return defs_; }
    int32_t add(SpriteDef def);

  private:
    std::vector<SpriteDef> defs_;
    std::unordered_map<std::string, int32_t> by_name_;
};

}  // namespace tt

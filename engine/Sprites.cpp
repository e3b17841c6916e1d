/*
 * Turns the sprite section of a JSON document into definitions held in a vector, where a sprite's
 * id is its index, with a map from name to id beside it. Loading checks the document's shape and
 * the total count first, then validates each entry in full before handing it to add, which either
 * appends it or replaces the one of the same name. Entries go in one by one, so those before a
 * faulty entry stay in the table when loading fails. Nothing is ever removed, which keeps ids
 * valid as the table grows.
 */
#include "Sprites.h"

namespace tt {

namespace {

// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool hex_colour(const nlohmann::json& v, Color& out) {
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Alpha starts at 1, so the six-digit form comes out opaque.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int byte = 0;
        for (size_t j = i; j < i + 2; ++j) {
            const char ch = s[j];
            const int d = ch >= '0' && ch <= '9'   ? ch - '0'
                          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                          : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                   : -1;
            if (d < 0) return false;
            // In "#ff8000" the pair "80" gives 8 * 16 + 0 = 128, stored as 128/255, about 0.502.
            byte = byte * 16 + d;
        }
        c[k] = static_cast<float>(byte) / 255.f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

}  // namespace

std::optional<int32_t> SpriteTable::find(const std::string& name) const {
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return std::nullopt;
    return it->second;
}

int32_t SpriteTable::add(SpriteDef def) {
    // A replaced sprite keeps its id, so ids handed out earlier now show the new definition; the
    // name map needs no change.
    if (auto existing = find(def.name)) {
        defs_[static_cast<size_t>(*existing)] = std::move(def);
        return *existing;
    }
    const auto id = static_cast<int32_t>(defs_.size());
    // The name must be read before the definition is moved into the vector on the next line.
    by_name_[def.name] = id;
    defs_.push_back(std::move(def));
    return id;
}

bool SpriteTable::load(const nlohmann::json& doc, std::string& error, std::string* pointer) {
    auto fail = [&](const std::string& at, const std::string& message) {
        if (pointer) *pointer = at;
        error = message;
        return false;
    };
    if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_object())
        return fail("", "expected an object with \"sprites\"");
    // Names are not compared yet, so an entry that would replace an existing sprite still counts:
    // 4000 held plus 100 given is refused.
    if (doc["sprites"].size() + defs_.size() > kMaxSprites)
        return fail("/sprites", "expected at most " + std::to_string(kMaxSprites) +
                                    " sprites in all, found " +
                                    std::to_string(doc["sprites"].size() + defs_.size()));
    // The JSON library iterates objects in key order by default, so new ids follow the sorted
    // names, not the order in the file.
    for (auto& [name, v] : doc["sprites"].items()) {
        std::string at = "/sprites/";
        // JSON Pointer escaping: a sprite called "a/b" is reported at /sprites/a~1b, otherwise the
        // slash would read as another level.
        for (char c : name) at += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
        if (!v.is_object()) return fail(at, "sprite \"" + name + "\": expected an object");
        SpriteDef d;
        d.name = name;
        // The order decides when several kinds are given: emoji wins over png, and png over shape.
        if (v.contains("emoji") && v["emoji"].is_string()) {
            d.kind = SpriteDef::Kind::Emoji;
            d.emoji = v["emoji"].get<std::string>();
        } else if (v.contains("png") && v["png"].is_string()) {
            d.kind = SpriteDef::Kind::Png;
            d.file = v["png"].get<std::string>();
        } else if (v.contains("shape") && v["shape"].is_string()) {
            d.kind = SpriteDef::Kind::Shape;
            d.shape = v["shape"].get<std::string>();
        } else {
            return fail(at, "sprite \"" + name + "\": expected \"emoji\", \"shape\" or \"png\"");
        }
        if (v.contains("size")) {
            auto& s = v["size"];
            // The type checks come first because reading a number from another JSON type throws.
            if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number() ||
                s[0].get<double>() <= 0 || s[1].get<double>() <= 0 || s[0].get<double>() > 8192 ||
                s[1].get<double>() > 8192) {
                return fail(at + "/size",
                            "sprite \"" + name +
                                "\": expected two numbers within 0..8192 for \"size\", found " +
                                s.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                                    .substr(0, 40));
            }
            d.size = {s[0].get<float>(), s[1].get<float>()};
        }
        if (v.contains("labelKey")) {
            // Checked against the language files by the loader, which knows them.
            if (v["labelKey"].is_string()) d.label_key = v["labelKey"].get<std::string>();
            if (v.contains("labelColor") && !hex_colour(v["labelColor"], d.label_color))
                return fail(at + "/labelColor", "expected a colour \"#rrggbb\"");
            if (v.contains("labelSize")) {
                if (!v["labelSize"].is_number() ||
                    !(v["labelSize"].get<double>() > 0 && v["labelSize"].get<double>() <= 1000))
                    return fail(at + "/labelSize", "expected a size above 0 and at most 1000");
                d.label_size = v["labelSize"].get<float>();
            }
            if (v.contains("labelSizeWith") && v["labelSizeWith"].is_string())
                d.label_size_with = v["labelSizeWith"].get<std::string>();
        }
        // The whole entry is kept, including the keys already read above.
        d.params = v;
        add(std::move(d));
    }
    return true;
}

}  // namespace tt

/*
 * Loads the words of each language, checks the translations against English and looks texts up by
 * key. Loading builds its lists on the side and passes them to set() only when every check has
 * held, so a failed load leaves the words in use as they were. Language i and table i belong
 * together, with English at index 0 as the measure for the others and the fallback for a bad
 * index. Lookups go through the index that select() sets, and format() fills placeholders into a
 * copy of the text found.
 */
#include "Strings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace tt {

using nlohmann::json;

namespace {

// Both ways to fail put the path into the error, so callers can pass it on unchanged. An empty
// file counts as invalid JSON, because the parser throws on empty input.
bool read_json(const std::string& path, json& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": expected a readable file, found none";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        out = json::parse(ss.str());
    } catch (const json::parse_error& pe) {
        error = path + ": not valid JSON: " + pe.what();
        return false;
    }
    return true;
}

// The test for an empty key comes first; an empty key is an ordinary key, not a comment.
bool comment(const std::string& key) {
    return !key.empty() && key[0] == '_';
}

}  // namespace

// Names come back exactly as written, quotes included, in text order and with repeats. load()
// compares these lists directly, so a translation must also quote its link names as English does.
std::vector<std::string> link_names(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = text.find("<link="); i != std::string_view::npos;
         i = text.find("<link=", i + 1)) {
        const size_t close = text.find('>', i);
        // With no closing bracket after this point, no later link can be complete either.
        if (close == std::string_view::npos) break;
        // Six is the length of the opening mark up to and including the equals sign.
        out.emplace_back(text.substr(i + 6, close - i - 6));
    }
    return out;
}

std::vector<std::string> placeholders(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = text.find('{'); i != std::string_view::npos; i = text.find('{', i + 1)) {
        const size_t close = text.find('}', i);
        if (close == std::string_view::npos) break;
        out.emplace_back(text.substr(i + 1, close - i - 1));
    }
    // Sorting lets a translation move its placeholders: "{b} of {a}" matches "{a} times {b}".
    // Repeats are kept, so each name must also occur as often as in English.
    std::sort(out.begin(), out.end());
    return out;
}

bool Strings::load(const std::string& data_dir, std::string& error) {
    const std::string dir = data_dir + "/lang/";
    std::error_code ec;
    // Without a language list the present languages and tables stay, and this counts as success.
    // Passing ec keeps exists() from throwing.
    if (!std::filesystem::exists(dir + "languages.json", ec)) return true;
    json list;
    if (!read_json(dir + "languages.json", list, error)) return false;
    const std::string list_file = dir + "languages.json";
    if (!list.is_object() || !list.contains("languages") || !list["languages"].is_array() ||
        list["languages"].empty()) {
        error = list_file + ": /languages: expected a non-empty list of {\"code\", \"name\"}";
        return false;
    }
    std::vector<Language> languages;
    for (size_t i = 0; i < list["languages"].size(); ++i) {
        const json& l = list["languages"][i];
        const std::string where = list_file + ": /languages/" + std::to_string(i);
        if (!l.is_object() || !l.contains("code") || !l["code"].is_string() ||
            !l.contains("name") || !l["name"].is_string() || l["name"].get<std::string>().empty()) {
            error = where + ": expected {\"code\": \"de\", \"name\": \"Deutsch\"}";
            return false;
        }
        const std::string code = l["code"].get<std::string>();
        // The code names a file: lower-case letters only, so it can never climb out of lang/.
        if (code.empty() || code.size() > 8 ||
            !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
            error = where + "/code: expected a code of lower-case letters, found \"" + code + "\"";
            return false;
        }
        // A code must be unique because index_of() returns the first match, so a second entry
        // could never be selected.
        for (auto& known : languages)
            if (known.code == code) {
                error = where + "/code: \"" + code + "\" is listed twice";
                return false;
            }
        languages.push_back({code, l["name"].get<std::string>()});
    }
    // The comparison below takes table 0 as English, and set() makes index 0 the language in use.
    // The list is known not to be empty here.
    if (languages[0].code != "en") {
        error = list_file + ": /languages/0: expected English (\"en\") first, found \"" +
                languages[0].code + "\"";
        return false;
    }
    std::vector<std::map<std::string, std::string>> tables;
    for (auto& lang : languages) {
        const std::string file = dir + lang.code + ".json";
        json doc;
        if (!read_json(file, doc, error)) return false;
        if (!doc.is_object()) {
            error = file + ": expected an object of \"key\": \"text\"";
            return false;
        }
        // One table is added for each language in list order, which keeps the two indexes in step.
        // The reference is used only within this round, since the next emplace_back may move the
        // tables.
        auto& table = tables.emplace_back();
        for (auto& [key, v] : doc.items()) {
            if (comment(key)) continue;
            if (!v.is_string() || v.get<std::string>().empty()) {
                error = file + ": key \"" + key + "\": expected a text, found " + v.dump();
                return false;
            }
            table[key] = v.get<std::string>();
        }
    }
    // Two passes for each translation: the first finds English keys it lacks and compares links
    // and placeholders, the second finds keys English lacks. Together they make the key sets
    // equal, which is why has() need only ask table 0.
    const auto& english = tables[0];
    const std::string english_file = "lang/en.json";
    for (size_t i = 1; i < languages.size(); ++i) {
        const std::string file = dir + languages[i].code + ".json";
        for (auto& [key, text] : english) {
            auto it = tables[i].find(key);
            if (it == tables[i].end()) {
                error = file + ": key \"" + key + "\" is missing (" + english_file + " has it)";
                return false;
            }
            if (link_names(it->second) != link_names(text)) {
                error = file + ": key \"" + key + "\": expected the links of " + english_file +
                        " in the same order";
                return false;
            }
            if (placeholders(it->second) != placeholders(text)) {
                error =
                    file + ": key \"" + key + "\": expected the placeholders of " + english_file;
                return false;
            }
        }
        for (auto& [key, text] : tables[i])
            if (!english.count(key)) {
                error = file + ": key \"" + key + "\" is not a key of " + english_file;
                return false;
            }
    }
    set(std::move(languages), std::move(tables));
    return true;
}

// Needs at least one language, because has() and text_in() read table 0. The resize gives a
// language without a table an empty one and drops surplus tables. References to texts from the old
// tables end here.
void Strings::set(std::vector<Language> languages,
                  std::vector<std::map<std::string, std::string>> tables) {
    languages_ = std::move(languages);
    tables_ = std::move(tables);
    tables_.resize(languages_.size());
    current_ = 0;
}

std::optional<size_t> Strings::index_of(std::string_view code) const {
    for (size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i].code == code) return i;
    return std::nullopt;
}

bool Strings::select(std::string_view code) {
    auto i = index_of(code);
    if (!i) return false;
    current_ = *i;
    return true;
}

bool Strings::has(const std::string& key) const {
    return tables_[0].count(key) != 0;
}

const std::string& Strings::text_in(size_t language, const std::string& key) const {
    // An index past the end falls back to table 0.
    const auto& table = tables_[language < tables_.size() ? language : 0];
    if (auto it = table.find(key); it != table.end()) return it->second;
    // Only code can ask for a key the data lacks (the scenes' keys are checked at load): show
    // the key itself, kept here so the reference outlives the caller's string.
    return unknown_.emplace(key, key).first->second;
}

const std::string& Strings::text(const std::string& key) const {
    return text_in(current_, key);
}

// Values are filled in one after another, so a value that itself contains the mark of a later name
// has that mark replaced too. Marks without a value stay in the text.
std::string Strings::format(const std::string& key,
                            const std::vector<std::pair<std::string, std::string>>& values) const {
    std::string out = text(key);
    for (auto& [name, value] : values) {
        const std::string mark = "{" + name + "}";
        // The search goes on behind the inserted value, so a value that contains its own mark
        // cannot loop for ever. With n = "10", "{n} of {n}" is replaced at 0, searched again from
        // 2, and ends as "10 of 10".
        for (size_t at = out.find(mark); at != std::string::npos;
             at = out.find(mark, at + value.size()))
            out.replace(at, mark.size(), value);
    }
    return out;
}

}  // namespace tt

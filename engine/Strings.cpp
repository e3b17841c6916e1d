#include "Strings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "JsonText.h"

namespace tt {

using nlohmann::json;

namespace {

bool read_json(const std::string& path, json& out, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": expected a readable file, found none";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    JsonFault fault;
    auto parsed = parse_json(text, fault);
    if (!parsed) {
        error = path + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) +
                ": " + fault.message;
        return false;
    }
    out = std::move(*parsed);
    return true;
}

// "file:line:column: /key: message", at the key's place in the file's text (its first line
// when the key is not there).
std::pair<int, int> key_place(const std::string& text, const std::string& key) {
    const std::string quoted = json(key).dump();
    size_t at = 0;
    for (size_t i = text.find(quoted); i != std::string::npos; i = text.find(quoted, i + 1)) {
        const size_t colon = text.find_first_not_of(" \t\r\n", i + quoted.size());
        if (colon != std::string::npos && text[colon] == ':') {
            at = i;
            break;
        }
    }
    return line_column(text, at);
}

std::string at_key(const std::string& file, const std::string& text, const std::string& key,
                   const std::string& message) {
    const auto [line, column] = key_place(text, key);
    std::string pointer = "/";
    for (char c : key) pointer += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return located(file, line, column, pointer, message);
}

bool comment(const std::string& key) {
    return !key.empty() && key[0] == '_';
}

}  // namespace

std::vector<std::string> link_names(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = text.find("<link="); i != std::string_view::npos;
         i = text.find("<link=", i + 1)) {
        const size_t close = text.find('>', i);
        if (close == std::string_view::npos) break;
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
    std::sort(out.begin(), out.end());
    return out;
}

bool Strings::load(const std::string& data_dir, std::string& error) {
    const std::string dir = data_dir + "/lang/";
    std::error_code ec;
    if (!std::filesystem::exists(dir + "languages.json", ec)) return true;
    json list;
    std::string list_text;
    if (!read_json(dir + "languages.json", list, list_text, error)) return false;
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
        for (auto& known : languages)
            if (known.code == code) {
                error = where + "/code: \"" + code + "\" is listed twice";
                return false;
            }
        languages.push_back({code, l["name"].get<std::string>()});
    }
    if (languages[0].code != "en") {
        error = list_file + ": /languages/0: expected English (\"en\") first, found \"" +
                languages[0].code + "\"";
        return false;
    }
    std::vector<std::map<std::string, std::string>> tables;
    std::vector<std::string> texts;
    for (auto& lang : languages) {
        const std::string file = dir + lang.code + ".json";
        json doc;
        if (!read_json(file, doc, texts.emplace_back(), error)) return false;
        if (!doc.is_object()) {
            error = file + ": expected an object of \"key\": \"text\"";
            return false;
        }
        auto& table = tables.emplace_back();
        for (auto& [key, v] : doc.items()) {
            if (comment(key)) continue;
            if (!v.is_string() || v.get<std::string>().empty()) {
                error = at_key(file, texts.back(), key, "expected a text, found " + v.dump());
                return false;
            }
            table[key] = v.get<std::string>();
        }
    }
    const auto& english = tables[0];
    const std::string english_file = "lang/en.json";
    for (size_t i = 1; i < languages.size(); ++i) {
        const std::string file = dir + languages[i].code + ".json";
        const std::string& own = texts[i];
        for (auto& [key, text] : english) {
            auto it = tables[i].find(key);
            if (it == tables[i].end()) {
                const auto [line, column] = key_place(texts[0], key);
                error = at_key(file, own, key,
                               "missing (" + english_file + ":" + std::to_string(line) + ":" +
                                   std::to_string(column) + " has it)");
                return false;
            }
            if (link_names(it->second) != link_names(text)) {
                error = at_key(file, own, key,
                               "expected the links of " + english_file + " in the same order");
                return false;
            }
            if (placeholders(it->second) != placeholders(text)) {
                error = at_key(file, own, key, "expected the placeholders of " + english_file);
                return false;
            }
        }
        for (auto& [key, text] : tables[i])
            if (!english.count(key)) {
                error = at_key(file, own, key, "not a key of " + english_file);
                return false;
            }
    }
    set(std::move(languages), std::move(tables));
    return true;
}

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
    const auto& table = tables_[language < tables_.size() ? language : 0];
    if (auto it = table.find(key); it != table.end()) return it->second;
    // Only code can ask for a key the data lacks (the scenes' keys are checked at load): show
    // the key itself, kept here so the reference outlives the caller's string.
    return unknown_.emplace(key, key).first->second;
}

const std::string& Strings::text(const std::string& key) const {
    return text_in(current_, key);
}

std::string Strings::format(const std::string& key,
                            const std::vector<std::pair<std::string, std::string>>& values) const {
    std::string out = text(key);
    for (auto& [name, value] : values) {
        const std::string mark = "{" + name + "}";
        for (size_t at = out.find(mark); at != std::string::npos;
             at = out.find(mark, at + value.size()))
            out.replace(at, mark.size(), value);
    }
    return out;
}

}  // namespace tt

#include "Strings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "Files.h"
#include "JsonText.h"
#include "UI.h"

namespace tt {

using nlohmann::json;

namespace {

// Reads and parses a language file, nesting bounded before any value is used. `why` of the
// reader says what stood in the file's place when it could not be read.
bool read_json(const Strings::Reader& read, const std::string& dir, const std::string& name,
               json& out, std::string& text, std::string& error) {
    std::string why;
    auto got = read(name, why);
    if (!got) {
        error = dir + name + ": expected a readable file, found " + (why.empty() ? "none" : why);
        return false;
    }
    text = std::move(*got);
    JsonFault fault;
    auto parsed = parse_json(text, fault);
    if (!parsed) {
        error = dir + name + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) +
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

// The test for an empty key comes first; an empty key is an ordinary key, not a comment.
bool comment(const std::string& key) {
    return !key.empty() && key[0] == '_';
}

// One member of the outermost object: where its key and its value begin.
struct Member {
    std::string key;
    size_t key_at, value_at;
};

size_t skip_space(const std::string& t, size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    return i;
}

size_t skip_string(const std::string& t, size_t i) {  // i at the opening quote
    for (++i; i < t.size() && t[i] != '"'; ++i)
        if (t[i] == '\\') ++i;
    return i + 1;
}

size_t skip_value(const std::string& t, size_t i) {
    if (t[i] == '"') return skip_string(t, i);
    int depth = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') {
            i = skip_string(t, i) - 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) return i;
            if (--depth == 0) return i + 1;
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return i;
}

// The members of a text already parsed as one JSON object, in the order written, duplicates
// included: the parser keeps only the last of two equal keys, and gives no places.
std::vector<Member> members(const std::string& t) {
    std::vector<Member> out;
    size_t i = skip_space(t, t.starts_with("\xEF\xBB\xBF") ? 3 : 0);  // the parser allows a BOM
    if (i >= t.size() || t[i] != '{') return out;
    ++i;
    while (i < t.size()) {
        i = skip_space(t, i);
        if (i >= t.size() || t[i] != '"') break;
        const size_t key_at = i;
        i = skip_string(t, i);
        const std::string key =
            nlohmann::json::parse(t.substr(key_at, i - key_at)).get<std::string>();
        i = skip_space(t, i) + 1;  // past ':'
        const size_t value_at = skip_space(t, i);
        out.push_back({key, key_at, value_at});
        i = skip_space(t, skip_value(t, value_at));
        if (i < t.size() && t[i] == ',') ++i;
    }
    return out;
}

// Code points that draw nothing or move the text about: a leading NUL would end the words for a
// C string, a carriage return or a direction mark would garble the line. New lines are kept.
bool control(uint32_t cp) {
    return (cp < 0x20 && cp != '\n') || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 ||
           cp == 0x2029 || (cp >= 0x200E && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

// The first control character of UTF-8 text (the parser has checked that it is UTF-8).
std::optional<uint32_t> first_control(std::string_view s) {
    for (uint32_t cp : code_points(s))
        if (control(cp)) return cp;
    return std::nullopt;
}

std::string hex(uint32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", cp);
    return buf;
}

}  // namespace

std::vector<uint32_t> code_points(std::string_view s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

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

namespace {

// The list of languages.json, English first, each code a file name that stays in lang/.
bool read_languages(const json& list, const std::string& list_file,
                    std::vector<Language>& languages, std::string& error) {
    if (!list.is_object() || !list.contains("languages") || !list["languages"].is_array() ||
        list["languages"].empty()) {
        error = list_file + ": /languages: expected a non-empty list of {\"code\", \"name\"}";
        return false;
    }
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
        const std::string name = l["name"].get<std::string>();
        if (name.size() > 64 || first_control(name)) {
            error = where + "/name: expected a short name without control characters";
            return false;
        }
        languages.push_back({code, name});
    }
    if (languages[0].code != "en") {
        error = list_file + ": /languages/0: expected English (\"en\") first, found \"" +
                languages[0].code + "\"";
        return false;
    }
    return true;
}

// One language's words: each key once, each text short and free of control characters.
bool read_words(const json& doc, const std::string& file, const std::string& text,
                std::map<std::string, std::string>& table, std::string& error) {
    if (!doc.is_object()) {
        error = file + ": expected an object of \"key\": \"text\"";
        return false;
    }
    // The parser keeps the last of two equal keys: the text says which came twice, and where.
    std::set<std::string> seen;
    for (const Member& mb : members(text))
        if (!comment(mb.key) && !seen.insert(mb.key).second) {
            const auto [line, column] = line_column(text, mb.key_at);
            error = located(file, line, column, "/" + mb.key, "given twice");
            return false;
        }
    for (auto& [key, v] : doc.items()) {
        if (comment(key)) continue;
        if (!v.is_string() || v.get<std::string>().empty()) {
            error = at_key(file, text, key, "expected a text, found " + v.dump());
            return false;
        }
        const std::string& words = v.get_ref<const std::string&>();
        // Each text becomes one picture: bounded as a scene's texts are.
        if (words.size() > kMaxTextBytes) {
            error = at_key(file, text, key,
                           "expected a text of at most " + std::to_string(kMaxTextBytes) +
                               " bytes, found " + std::to_string(words.size()));
            return false;
        }
        if (auto cp = first_control(words)) {
            error = at_key(file, text, key,
                           "expected a text without control characters, found " + hex(*cp));
            return false;
        }
        table[key] = words;
    }
    return true;
}

// A translation has English's keys and no others, each with English's links and placeholders.
bool matches_english(const std::map<std::string, std::string>& english,
                     const std::string& english_text,
                     const std::map<std::string, std::string>& table, const std::string& file,
                     const std::string& own, std::string& error) {
    const std::string english_file = "lang/en.json";
    for (auto& [key, text] : english) {
        auto it = table.find(key);
        if (it == table.end()) {
            const auto [line, column] = key_place(english_text, key);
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
    for (auto& [key, text] : table)
        if (!english.count(key)) {
            error = at_key(file, own, key, "not a key of " + english_file);
            return false;
        }
    return true;
}

}  // namespace

bool Strings::load(const std::string& data_dir, std::string& error, const Reader& reader) {
    const std::string dir = data_dir + "/lang/";
    const Reader read = [&](const std::string& name, std::string& why) {
        return reader ? reader("lang/" + name, why) : read_regular(dir + name, &why);
    };
    missing_.clear();
    if (std::string why;
        !read("languages.json", why) && (why.empty() || why == std::strerror(ENOENT))) {
        // Only English and no words: a data folder for tests. A label that names a key then
        // says what is missing.
        missing_ = dir + "languages.json";
        return true;
    }
    json list;
    std::string list_text;
    if (!read_json(read, dir, "languages.json", list, list_text, error)) return false;
    std::vector<Language> languages;
    if (!read_languages(list, dir + "languages.json", languages, error)) return false;
    std::vector<std::map<std::string, std::string>> tables;
    std::vector<std::string> texts;
    for (auto& lang : languages) {
        json doc;
        if (!read_json(read, dir, lang.code + ".json", doc, texts.emplace_back(), error) ||
            !read_words(doc, dir + lang.code + ".json", texts.back(), tables.emplace_back(), error))
            return false;
    }
    for (size_t i = 1; i < languages.size(); ++i)
        if (!matches_english(tables[0], texts[0], tables[i], dir + languages[i].code + ".json",
                             texts[i], error))
            return false;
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

#pragma once
// The words on screen, in every language the game speaks.
//
//   data/lang/languages.json   {"languages": [{"code": "en", "name": "English"}, ...]}
//                              in the order of the stored "Language" index; English first
//   data/lang/<code>.json      {"key": "text", ...}, one file per language; keys starting
//                              with "_" are comments
//
// Every language file holds exactly English's keys: a key missing in one file, or one English
// does not know, is an error naming the file and the key, so a game that starts never shows a
// key instead of a word. A text with links (<link=name>...</link>) names the same links in
// every language, because the scene binds the names. "{name}" in a text is a placeholder that
// code fills in (format()); every language uses the same placeholders.
//
// Log lines, analytics events and stored keys are not words on screen: they stay English.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tt {

struct Language {
    std::string code;  // "de"
    std::string name;  // in its own language: "Deutsch"
};

class Strings {
  public:
    // Reads a file of the data folder ("lang/de.json"): its text, or nullopt with `why` saying
    // what was found instead (empty for none).
    using Reader = std::function<std::optional<std::string>(const std::string&, std::string& why)>;
    // Reads lang/ of a data folder, through `read` when given. A data folder without one has
    // only English and no words, and missing() names what it lacks.
    bool load(const std::string& data_dir, std::string& error, const Reader& read = {});
    // The languages.json a folder without words lacks, or empty.
    const std::string& missing() const { return missing_; }
    // From texts, for tests: the languages in order, English first, each with its table.
    void set(std::vector<Language> languages,
             std::vector<std::map<std::string, std::string>> tables);

    const std::vector<Language>& languages() const { return languages_; }
    std::optional<size_t> index_of(std::string_view code) const;
    // Makes `code` the language in use; false (and no change) when it is not one of ours.
    bool select(std::string_view code);
    size_t current() const { return current_; }
    const std::string& code() const { return languages_[current_].code; }

    // A key of the English file (and so of every file).
    bool has(const std::string& key) const;
    // The text of `key` in the language in use; an unknown key gives the key back. The
    // reference stays valid for the life of the table (drawing holds it for a frame).
    const std::string& text(const std::string& key) const;
    const std::string& text_in(size_t language, const std::string& key) const;
    // text(key) with every "{name}" replaced by its value.
    std::string format(const std::string& key,
                       const std::vector<std::pair<std::string, std::string>>& values) const;
    const std::map<std::string, std::string>& table(size_t language) const {
        return tables_[language];
    }

  private:
    std::vector<Language> languages_{{"en", "English"}};
    std::vector<std::map<std::string, std::string>> tables_{1};
    size_t current_ = 0;
    std::string missing_;
    mutable std::map<std::string, std::string> unknown_;
};

// The code points of UTF-8 text as the parser has checked it (a cut sequence ends early).
std::vector<uint32_t> code_points(std::string_view text);
// The link names of a text with links, in order ("privacy", "terms").
std::vector<std::string> link_names(std::string_view text);
// The placeholders of a text, sorted ("a", "b" of "{a} times {b}").
std::vector<std::string> placeholders(std::string_view text);

}  // namespace tt

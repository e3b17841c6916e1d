/*
 * Parses JSON text into a value or a located fault. A linear scan first measures bracket nesting,
 * and only text within the limit reaches the parser. Both kinds of failure end in a byte offset,
 * which is turned into a line and column for the caller.
 */
#include "JsonText.h"

namespace tt {

std::pair<int, int> line_column(const std::string& text, size_t offset) {
    int line = 1, col = 1;
    for (size_t k = 0; k < offset && k < text.size(); ++k) {
        if (text[k] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return {line, col};
}

std::string located(const std::string& file, int line, int column, const std::string& pointer,
                    const std::string& message) {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
           (pointer.empty() ? "/" : pointer) + ": " + message;
}

namespace {

// Where the text first opens more than kMaxJsonDepth containers, or npos.
size_t too_deep_at(const std::string& text) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Skip the escaped byte, so that \" doesn't end the string and expose its brackets to
            // the count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            // Depth 256 passes; the 257th open bracket is reported.
            if (++depth > kMaxJsonDepth) return i;
        } else if ((c == '}' || c == ']') && depth > 0) {
            // Stray closers stop at zero, or they would buy later openers extra levels.
            --depth;
        }
    }
    return std::string::npos;
}

// The parser's reason without its own prefix ("[json.exception.parse_error.101] parse error at
// line 3, column 7: "), since the position is given in the usual form.
std::string reason(const char* what) {
    std::string s = what;
    // The bracketed tag spells it "parse_error", so this finds the words after it.
    const size_t at = s.find("parse error");
    if (at == std::string::npos) return s;
    const size_t colon = s.find(": ", at);
    return colon == std::string::npos ? s : s.substr(colon + 2);
}

}  // namespace

std::optional<nlohmann::json> parse_json(const std::string& text, JsonFault& fault) {
    if (const size_t at = too_deep_at(text); at != std::string::npos) {
        std::tie(fault.line, fault.column) = line_column(text, at);
        fault.message = "expected objects and arrays nested at most " +
                        std::to_string(kMaxJsonDepth) + " deep, found deeper";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& pe) {
        // The parser counts bytes from 1, line_column from 0.
        std::tie(fault.line, fault.column) = line_column(text, pe.byte > 0 ? pe.byte - 1 : 0);
        fault.message = "not valid JSON: " + reason(pe.what());
    } catch (const nlohmann::json::exception& ex) {
        fault = {1, 1, std::string("not valid JSON: ") + ex.what()};
    }
    return std::nullopt;
}

}  // namespace tt

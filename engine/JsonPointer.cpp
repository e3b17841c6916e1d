// Where a place in a data file is, and how a value is named in an error: JSON pointers
// escaped, found back in the file's text as line and column, and a value described in a few
// words ("a string \"x\"", "an array of 3").
#include "JsonPointer.h"

#include <string>
#include <vector>

#include "JsonText.h"
#include "SceneLoader.h"

namespace tt {

// One pass over the input, so the '~' written for a '/' is not escaped again: "~/" becomes "~0~1".
// pointer_tokens undoes this.
std::string escape_token(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out.push_back(c);
    }
    return out;
}

// Null, arrays and objects return early, so a large container is never dumped; only scalars reach
// the dump and the shortening at the end.
std::string describe_value(const nlohmann::json& v) {
    using nlohmann::json;
    std::string kind;
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            kind = "a boolean";
            break;
        case json::value_t::string:
            kind = "a string";
            break;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            kind = "an integer";
            break;
        case json::value_t::number_float:
            kind = "a number";
            break;
        case json::value_t::array:
            return "an array of " + std::to_string(v.size());
        case json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
    // The replace handler substitutes invalid UTF-8, where the default strict one would throw
    // while an error message is being built. A text over 40 bytes keeps 37 and gains three dots,
    // so it ends at 40.
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return kind + " " + text;
}

namespace {

// A forgiving cursor over raw JSON text: malformed input is stepped over, not reported. i can pass
// s.size(), so reads test the bound first.
struct Scan {
    const std::string& s;
    size_t i = 0;
    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
    }
    // Returns the text between the quotes and leaves i after the closing one; without an opening
    // quote it returns empty and moves nothing. A backslash takes the next character with it, so
    // \" does not end the string.
    std::string string_token() {
        std::string out;
        if (i >= s.size() || s[i] != '"') return out;
        ++i;
        while (i < s.size() && s[i] != '"') {
            if (s[i] == '\\' && i + 1 < s.size()) {
                out.push_back(s[i + 1]);
                i += 2;
            } else {
                out.push_back(s[i++]);
            }
        }
        ++i;
        return out;
    }
    // Moves i past one value, recursing into containers. Beyond depth 512 it returns without
    // consuming the value, which bounds the stack; the caller's forced step keeps the scan moving.
    void skip_value(int depth = 0) {
        ws();
        if (i >= s.size() || depth > 512) return;
        const char c = s[i];
        if (c == '"') {
            string_token();
        } else if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++i;
            while (true) {
                ws();
                if (i >= s.size()) return;
                if (s[i] == close) {
                    ++i;
                    return;
                }
                if (s[i] == ',') {
                    ++i;
                    continue;
                }
                if (c == '{') {
                    string_token();
                    ws();
                    if (i < s.size() && s[i] == ':') ++i;
                }
                const size_t before = i;
                skip_value(depth + 1);
                if (i == before) ++i;  // never stall on bad input
            }
        } else {
            while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && s[i] != '\n') ++i;
        }
    }
};

// Splits at '/' before unescaping, so an escaped slash stays within its token: "/a~1b/0" gives
// "a/b" and "0". An empty pointer gives no tokens.
std::vector<std::string> pointer_tokens(const std::string& p) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < p.size()) {
        if (p[i] == '/') ++i;
        size_t j = p.find('/', i);
        std::string t = p.substr(i, j == std::string::npos ? std::string::npos : j - i);
        std::string u;
        for (size_t k = 0; k < t.size(); ++k) {
            if (t[k] == '~' && k + 1 < t.size()) {
                u.push_back(t[k + 1] == '1' ? '/' : '~');
                ++k;
            } else {
                u.push_back(t[k]);
            }
        }
        out.push_back(u);
        if (j == std::string::npos) break;
        i = j;
    }
    return out;
}

}  // namespace

std::pair<int, int> SceneLoader::locate(const std::string& text, const std::string& pointer) {
    Scan sc{text};
    sc.ws();
    size_t best = sc.i;
    for (const std::string& tok : pointer_tokens(pointer)) {
        sc.ws();
        if (sc.i >= text.size()) break;
        bool found = false;
        if (text[sc.i] == '{') {
            ++sc.i;
            while (true) {
                sc.ws();
                if (sc.i >= text.size() || text[sc.i] == '}') break;
                if (text[sc.i] == ',') {
                    ++sc.i;
                    continue;
                }
                const std::string key = sc.string_token();
                sc.ws();
                if (sc.i < text.size() && text[sc.i] == ':') ++sc.i;
                sc.ws();
                // Compared only after the colon and whitespace are passed, so a match leaves sc.i
                // at the value, not the key.
                if (key == tok) {
                    found = true;
                    break;
                }
                const size_t before = sc.i;
                sc.skip_value();
                if (sc.i == before) ++sc.i;
            }
        } else if (text[sc.i] == '[') {
            ++sc.i;
            size_t want = 0;
            try {
                want = std::stoul(tok);
            } catch (...) {
                // Leaves the token loop: a token that is no number cannot index an array, so the
                // array's own position is reported.
                break;
            }
            size_t idx = 0;
            while (true) {
                sc.ws();
                if (sc.i >= text.size() || text[sc.i] == ']') break;
                if (text[sc.i] == ',') {
                    ++sc.i;
                    continue;
                }
                if (idx == want) {
                    found = true;
                    break;
                }
                const size_t before = sc.i;
                sc.skip_value();
                if (sc.i == before) ++sc.i;
                ++idx;
            }
        }
        if (!found) break;
        best = sc.i;
    }
    // Happens when the text ends inside the matching key: {"a with "/a" leaves best at 4 in a text
    // of 3 bytes.
    if (best > text.size()) return {0, 0};
    return line_column(text, best);
}

}  // namespace tt

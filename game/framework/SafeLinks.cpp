/*
 * Decides whether a web address may be opened and hands those that pass to the parental gate found
 * in the loaded scenes. open_page_safely runs the whole path: url_allowed checks the text and the
 * host, find_page_gate looks for a gate, and Ask passes the address on. A failure at either of the
 * first two steps ends in an error line.
 */
#include "game/framework/SafeLinks.h"

#include <cctype>

#include "engine/Engine.h"

namespace game {

namespace {

constexpr size_t kMaxUrl = 2048;
constexpr const char* kScheme = "https://";

bool hex(char c) {
    // The cast matters: isxdigit is undefined for a negative char, which a byte above 127 can be.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The characters RFC 3986 lets a URL carry, minus the backslash, quotes and angle brackets that
// some parsers read differently (no space, no control byte, nothing outside ASCII).
bool url_char(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case ':':
        case '/':
        case '?':
        case '#':
        case '[':
        case ']':
        case '@':
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case '%':
            return true;
        default:
            return false;
    }
}

// Always returns false, so a caller can set the reason and leave in one statement.
bool refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

}  // namespace

bool url_allowed(const tt::Engine& e, const std::string& url, std::string* why) {
    if (url.empty()) return refuse(why, "the address is empty");
    if (url.size() > kMaxUrl) return refuse(why, "the address is longer than 2048 characters");
    for (size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        if (!url_char(c))
            return refuse(why, "the address holds a character a web address may not carry");
        // The length is tested before the digits are read: in "a%2" the sign is at 1, and 1 + 2
        // reaches the size of 3, so the address is refused without reading past its end.
        if (c == '%' && (i + 2 >= url.size() || !hex(url[i + 1]) || !hex(url[i + 2])))
            return refuse(why, "the address holds a broken %-escape");
    }
    // Lower case only: "HTTPS:" is valid, but one spelling leaves nothing to interpretation.
    if (url.rfind(kScheme, 0) != 0) return refuse(why, "not an https address");
    const size_t start = std::char_traits<char>::length(kScheme);
    // The host ends at the first slash, question mark or hash, or at the end of the address when
    // there is none.
    const size_t end = url.find_first_of("/?#", start);
    const std::string authority =
        url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Whatever the list holds: browsers read "https:///evil.example/" as a link to evil.example.
    if (authority.empty()) return refuse(why, "the address has no host");
    if (authority.find('@') != std::string::npos)
        return refuse(why, "the address carries a user name");
    if (authority.find(':') != std::string::npos) return refuse(why, "the address names a port");
    const nlohmann::json& settings = const_cast<tt::Engine&>(e).settings();
    auto hosts = settings.find("allowedHosts");
    // The match is exact, so a subdomain or a spelling in capitals needs its own entry. Without a
    // list, every host is refused.
    if (hosts != settings.end() && hosts->is_array())
        for (const auto& h : *hosts)
            if (h.is_string() && h.get<std::string>() == authority) return true;
    return refuse(why,
                  "the host \"" + printable_address(authority) + "\" is not on the allow-list");
}

std::string resolve_address(const tt::Engine& e, const std::string& address) {
    constexpr std::string_view kPrefix = "setting:";
    if (address.rfind(kPrefix, 0) != 0) return address;
    const nlohmann::json& settings = const_cast<tt::Engine&>(e).settings();
    auto it = settings.find(address.substr(kPrefix.size()));
    return it != settings.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

std::string printable_address(const std::string& url) {
    std::string out;
    for (unsigned char c : url) {
        // Tested before each byte, and one byte adds at most four characters, so the result never
        // exceeds 164 plus the three dots.
        if (out.size() > 160) {
            out += "...";
            break;
        }
        // The backslash is escaped too, so an address that spells out "\x0a" cannot pass for one
        // that holds a real line feed.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            static const char* digits = "0123456789abcdef";
            out += "\\x";
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

PageGate* find_page_gate(tt::Engine& e) {
    PageGate* found = nullptr;
    e.each_object([&](tt::Object& o) {
        // Once a gate is found, the remaining objects are passed over, so the first one visited
        // wins. Gates that are disabled, destroyed or on inactive objects do not count.
        if (found || !o.active_in_hierarchy()) return;
        for (auto& c : o.components())
            if (auto* g = dynamic_cast<PageGate*>(c.get()); g && c->enabled() && !c->destroyed()) {
                found = g;
                return;
            }
    });
    return found;
}

bool page_gate_holds_back_key(tt::Engine& e) {
    PageGate* g = find_page_gate(e);
    return g && g->holds_back_key();
}

void open_page_safely(tt::Engine& e, const std::string& url) {
    std::string why;
    if (!url_allowed(e, url, &why)) {
        e.log().error("refused to open \"" + printable_address(url) + "\": " + why);
        return;
    }
    PageGate* gate = find_page_gate(e);
    if (!gate) {
        e.log().error("refused to open \"" + url + "\": no parental gate in this scene");
        return;
    }
    // Nothing is opened here; the gate now holds the address and decides when the question is
    // answered.
    gate->Ask(url);
}

}  // namespace game

#pragma once
// Web pages leave the game only through here: the address must be on the allow-list of the
// settings, and a grown-up must answer the parental gate first. Nothing here starts a program
// or a shell; the page goes to the engine's browser interface or nowhere.
//
// Settings (data/settings.json):
//   "allowedHosts": ["host", ...]   exact host names; nothing else opens
#include <functional>
#include <string>

namespace tt {
class Engine;
}

namespace game {

// True when the address may be opened at all: "https://" in lower case, then a host that is on
// the allow-list exactly (no user part, no port), then only characters a URL may carry, at most
// 2048 of them. Otherwise false, with the reason in `why`.
bool url_allowed(const tt::Engine& e, const std::string& url, std::string* why = nullptr);

// Checks the address, then asks the parental gate; the page opens only after a right answer.
// A refused address, or a scene without a gate, writes an error line and opens nothing.
void open_page_safely(tt::Engine& e, const std::string& url);

// The address itself, or, for "setting:key", the string under that key of the settings
// (empty when there is none), so scene data can name addresses that live in the settings.
std::string resolve_address(const tt::Engine& e, const std::string& address);

// The address as it may be written to a log line: control and non-ASCII bytes escaped, cut short.
std::string printable_address(const std::string& url);

// Whatever asks a grown-up before a page opens. The front end's parental gate implements it;
// `open_page_safely` finds the first active one in the loaded scenes.
class PageGate {
  public:
    virtual ~PageGate() = default;
    // Shows the question; `url` opens only when it is answered right. Asking again while a
    // question is up replaces the address.
    virtual void Ask(const std::string& url) = 0;
    // The same gate before something of the game's own (the parents' corner): `on_pass` runs
    // only after a right answer; `what` names it in the log.
    virtual void AskFor(const std::string& what, std::function<void()> on_pass) = 0;
    virtual bool is_open() const = 0;
    // The back key of this frame is the gate's: it is open, or the key has just closed it.
    virtual bool holds_back_key() const = 0;
};

PageGate* find_page_gate(tt::Engine& e);
// Screens leave the back key alone while a gate holds it.
bool page_gate_holds_back_key(tt::Engine& e);

}  // namespace game

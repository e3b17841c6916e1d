#pragma once
// Web pages leave the game only through here: the address must be on the allow-list of the
// settings, and a grown-up must answer the parental gate first.
#include <string>

namespace tt {
class Engine;
}

namespace game {

// True when the address may be opened at all (https, a host on the allow-list, nothing odd).
bool url_allowed(const tt::Engine& e, const std::string& url, std::string* why = nullptr);
// Checks the address, then asks the parental gate; the page opens only after a right answer.
void open_page_safely(tt::Engine& e, const std::string& url);

}  // namespace game

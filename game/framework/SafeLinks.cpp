#include "game/framework/SafeLinks.h"

#include "engine/Engine.h"

namespace game {

bool url_allowed(const tt::Engine& e, const std::string& url, std::string* why) {
    (void)e;
    if (url.rfind("https://", 0) != 0) {
        if (why) *why = "not an https address";
        return false;
    }
    return true;
}

void open_page_safely(tt::Engine& e, const std::string& url) {
    std::string why;
    if (!url_allowed(e, url, &why)) {
        e.log().error("refused to open a page: " + why);
        return;
    }
    e.browser().open(url);
}

}  // namespace game

#include "game/screens/HrefManager.h"

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/framework/SafeLinks.h"

namespace game {

// Subscribed once however often start and enable both ask: a second subscription would open
// every tapped page twice.
void HrefManager::subscribe() {
    if (subscription_) return;
    if (auto* label = object().get_component<tt::LinkText>())
        subscription_ =
            label->link_clicked.connect([this](const std::string& name) { OnHrefClick(name); });
}

void HrefManager::start() {
    subscribe();
}
void HrefManager::on_enable() {
    subscribe();
}

void HrefManager::on_disable() {
    if (auto* label = object().get_component<tt::LinkText>(); label && subscription_)
        label->link_clicked.disconnect(subscription_);
    subscription_ = 0;
}

void HrefManager::OnHrefClick(const std::string& hrefName) {
    engine().log().info("Click on the " + hrefName);
    for (const HyperLinkDetails& link : hyperLinkDetails) {
        if (link.hyperlinkName != hrefName) continue;
        open_page_safely(engine(), resolve_address(engine(), link.hyperlinkURL));
        return;
    }
}

void HrefManager::operations(tt::Ops& ops) {
    ops.add_string("OnHrefClick", [this](const std::string& name) { OnHrefClick(name); });
}

void HrefManager::validate(tt::Validation& v) const {
    if (!object().get_component<tt::LinkText>())
        v.error("", "expected a LinkText on the same object, found none");
    // An address that would be refused at the tap is refused here, when the data is loaded.
    const tt::Engine& e = tt::Engine::current();
    for (size_t i = 0; i < hyperLinkDetails.size(); ++i) {
        const std::string url = resolve_address(e, hyperLinkDetails[i].hyperlinkURL);
        std::string why;
        if (!url_allowed(e, url, &why))
            v.error("hyperLinkDetails/" + std::to_string(i) + "/hyperlinkURL",
                    "expected an address the game may open, found \"" + printable_address(url) +
                        "\" (" + why + ")");
    }
}

}  // namespace game

#pragma once
// Serves the link label on its own object: a tapped link opens the address recorded for its
// name, through the safe-link path (allow-list, then the parental gate).
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"

namespace game {

struct HyperLinkDetails {
    std::string hyperlinkName;
    // An address, or "setting:key" for an address kept in the settings.
    std::string hyperlinkURL;
    void describe(tt::Describer& d) {
        d("hyperlinkName", hyperlinkName)("hyperlinkURL", hyperlinkURL);
    }
};

class HrefManager : public tt::Component {
    TT_COMPONENT(HrefManager)
  public:
    std::vector<HyperLinkDetails> hyperLinkDetails;

    void OnHrefClick(const std::string& hrefName);

    void start() override;
    void on_enable() override;
    void on_disable() override;
    void describe(tt::Describer& d) override { d("hyperLinkDetails", hyperLinkDetails); }
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    void subscribe();
    uint64_t subscription_ = 0;
};

}  // namespace game

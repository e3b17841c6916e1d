#pragma once
// The splash scene's one behaviour: consent on the very first start, then the advertising
// initialisation, the app-open request at 8 s and the main scene at 11 s. Outside the first
// scene in build order it only offers a privacy button.
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Scheduler.h"

namespace game {

class SplashManage : public tt::Component {
    TT_COMPONENT(SplashManage)
  public:
    tt::Ref<tt::Object> TermsPanel;
    tt::Ref<tt::Object> PrivacyButton;
    tt::Ref<tt::Object> Background;

    void OnClickYes();
    void OnClickNo();
    tt::Sequence LoadNextScene();

    void start() override;
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    void answer(bool yes);
    void initialise_ads();
    bool userConsent = false;
};

}  // namespace game

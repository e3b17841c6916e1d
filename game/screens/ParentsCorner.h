#pragma once
// The parents' corner: a panel over the main menu, reached from a small unlabelled button and
// only through the parental gate. Big switches for music, sounds, the soft sound of a wrong move,
// the voice and gentle mode (patience never runs out), a row kept for the language, reset
// progress behind a second question, and the progress report drawn as a picture with a plain
// list below. The switches stand on pages behind a row of tabs, so the corner keeps room for
// more; the language row and reset stay on every page.
//
// Every switch is a progress-store key of the game manager's table ("MusicOn", "SoundOn",
// "VoiceOn", "GentleMode", "RefusedSound", "SwitchScan", "BigButtons"), written and flushed at
// once, and the sound manager and the focus ring obey it at once (big buttons at the next shop).
// One-switch play keeps its speed in its key (1 to 5 seconds a step).
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"
#include "game/screens/ReportPicture.h"

namespace tt {
class Engine;
}

namespace game {

class ParentsCorner : public tt::Component {
    TT_COMPONENT(ParentsCorner)
  public:
    tt::Ref<tt::Object> panel;  // hidden until the gate lets a grown-up in
    // One switch per key, in the order of `kSwitchKeys`: an object with a Button and an Image
    // whose sprite shows the state, and a child "Label" saying it in words.
    std::vector<tt::Ref<tt::Object>> switches;
    // The pages of switches and their tabs, one tab a page in the same order; the first page
    // shows when the corner opens. A tab is named as its page.
    std::vector<tt::Ref<tt::Object>> pages;
    std::vector<tt::Ref<tt::Object>> pageTabs;
    tt::Ref<tt::Object> languageRow;   // kept for the language choice
    tt::Ref<tt::Object> scanSpeed;     // the one-switch scan's seconds, pressed for the next
    tt::Ref<tt::Object> resetConfirm;  // the second question before progress is reset
    tt::Ref<tt::Object> reportView;    // the picture of the report; filled when the corner opens
    tt::SpriteRef onSprite, offSprite;
    tt::SpriteRef tabOnSprite, tabOffSprite;

    void Open();                                    // asks the gate first
    void OnSwitch(const std::string& key);          // flips one setting
    void OnPage(const std::string& name);           // shows the page of that name
    void OnScanSpeed();                             // the one-switch scan's next speed
    void OnReportMeasure(const std::string& name);  // the report's bars show this measure
    void OnReset();                                 // asks again
    void OnResetYes();
    void OnResetNo();
    void OnClose();
    // The switches, the report and the picture of the child playing, read again.
    void Refresh();

    bool is_open() const { return panel && panel->active_self(); }
    // The back key of this frame is the corner's (the main menu leaves it alone).
    bool holds_back_key() const;
    static bool any_holds_back_key(tt::Engine& e);

    void update() override;
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

    static const std::vector<std::string>& switch_keys();

  private:
    void show();
    void refresh_switches();
    void show_page(size_t index);
    void refresh_report();
    uint64_t closed_by_back_ = 0;
    ReportMeasure measure_ = ReportMeasure::Mistakes;
    std::string report_language_;  // the list is drawn in words, read again when it changes
};

}  // namespace game

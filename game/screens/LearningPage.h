#pragma once
// The parents' corner's page of learning, for the child playing now: the switch "Hands wait
// while your child learns" ("HandsFade") with the waits each skill has reached, a lock per shop
// of the levels the child may open (or of the whole shop), and a button that saves the child's
// report as report.csv beside their progress. Over it, its page of the pace: the switch "Adapt to
// my child" ("Adapt") and where each shop's pace stands, which a tap pins (Pace.h). Opened from
// the corner, so only behind the gate.
#include <string>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"

namespace game {

class LearningPage : public tt::Component {
    TT_COMPONENT(LearningPage)
  public:
    tt::Ref<tt::Object> page;         // hidden until opened from the corner
    tt::Ref<tt::Object> handsSwitch;  // an Image showing the state, a child "Label"
    tt::Ref<tt::Text> waits;          // what the hands wait now, skill by skill
    tt::Ref<tt::Text> saved;          // where the report went, or why it did not
    tt::SpriteRef onSprite, offSprite;
    tt::Ref<tt::Object> pacePage;     // over the page, hidden until opened from it
    tt::Ref<tt::Object> adaptSwitch;  // as handsSwitch

    void Open();
    void OnClose();
    void OnSwitch(const std::string& key);
    void OnExport();
    // One shop's lock, one step on: every level, then levels 1 to 1, 1 to 2 ... 1 to 10, then
    // the whole shop shut, then every level again.
    void OnLock(const std::string& shop);
    void OpenPace();
    void ClosePace();
    // One shop's pace, one step on: following the child, then pinned at 1, 2 ... 5, then
    // following again from where it was pinned.
    void OnPace(const std::string& shop);
    bool pace_open() const { return is_open() && pacePage && pacePage->active_self(); }

    bool is_open() const { return page && page->active_self(); }
    bool holds_back_key() const;
    // The child's report.csv beside their progress; false with `why`.
    static bool SaveReport(tt::Engine& e, std::string& path, std::string& why);

    void update() override;
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    void refresh();
    void show_switch(tt::Object* s, bool on);
    uint64_t closed_by_back_ = 0;
};

}  // namespace game

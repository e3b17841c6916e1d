#pragma once
// The parents' corner's page of children: a tile for each profile with its picture (a tap gives
// it the next animal no other child has), "Reset" and "Remove", each asked a second time, and a
// tile to add a child while fewer than six are known. Opened from the corner, so only behind the
// gate. Resetting or removing one child never touches another's store or report.
//
// Tiles are named "1" to "6" after their slots, each with children "Picture", "Reset" and
// "Remove"; the add tile takes the place of the first free slot.
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"

namespace game {

class ChildrenPage : public tt::Component {
    TT_COMPONENT(ChildrenPage)
  public:
    tt::Ref<tt::Object> page;  // hidden until opened from the corner
    std::vector<tt::Ref<tt::Object>> tiles;
    tt::Ref<tt::Object> addTile;
    tt::Ref<tt::Object> confirm;  // the second question; children "Picture", "Question"

    void Open();
    void OnClose();
    void OnPicture(const std::string& slot);
    void OnReset(const std::string& slot);
    void OnRemove(const std::string& slot);
    void OnAdd();
    void OnConfirmYes();
    void OnConfirmNo();

    bool is_open() const { return page && page->active_self(); }
    bool holds_back_key() const;

    void update() override;
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    bool usable() const;  // open, and within an open corner
    void refresh();
    void ask(const std::string& what, int slot);
    std::string asked_;  // "reset" or "remove" while the question stands
    int askedSlot_ = 0;
    uint64_t closed_by_back_ = 0;
};

}  // namespace game

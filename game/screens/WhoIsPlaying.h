#pragma once
// "Who is playing?": with more than one child on the device, the main scene opens with a big
// picture for each, and the one tapped plays from then on (their stars, their report, their
// voice and gentle mode). With one child it never shows. A small picture of the child playing
// stands on the main menu; a tap on it asks again.
//
// A profile's picture is one of `pictures` (the profile list stores its number, from 1); the
// buttons are named "1" to "6" after the slots they choose, each with a child "Picture".
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"

namespace tt {
class Engine;
}

namespace game {

class WhoIsPlaying : public tt::Component {
    TT_COMPONENT(WhoIsPlaying)
  public:
    tt::Ref<tt::Object> panel;  // hidden until asked
    std::vector<tt::Ref<tt::Object>> buttons;
    std::vector<tt::SpriteRef> pictures;

    void Open();  // asks again (the main menu's picture of the child playing)
    void Choose(const std::string& slot);

    bool is_open() const { return panel && panel->active_self(); }
    // The picture of profile picture number `n` (1 up), from the scene's list; none without one.
    static tt::SpriteRef picture_of(tt::Engine& e, int n);

    void start() override;
    void update() override;
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    void show();
    void badge();  // the main menu's picture of the child playing
};

}  // namespace game

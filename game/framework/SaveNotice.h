#pragma once
// A small note at the foot of the screen, for a parent: what is played now will not be kept
// (another window owns the save folder, or the device will not take the file). It takes no
// touches, so the child plays on beneath it, and it goes by itself after a while.
#include <string>

#include "engine/Engine.h"

namespace game {

class SaveNotice : public tt::Component {
    TT_COMPONENT(SaveNotice)
  public:
    // Unscaled, so a paused level does not keep it up: long enough to be read over the splash
    // and the menus, gone (fading over the last second) before most children reach a shop.
    float seconds = 20;

    void update() override;
    void describe(tt::Describer& d) override;

    // Shows `text` over every screen, each text (or key) once per game, in place of any note
    // still up: later calls with the same one do nothing. Returns the
    // notice's object the first time, nullptr after. With a `key` of the language files the
    // screen shows that key's words in the language in use, and the log keeps `text`.
    static tt::Object* Show(tt::Engine& e, const std::string& text, const std::string& key = {});

  private:
    float shown_ = 0;
};

}  // namespace game

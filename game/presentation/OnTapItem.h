#pragma once
// Starts one of its object's position tweens on a tap, and makes the object's button pressable
// again a while after the first tween has run.
#include "engine/Object.h"

namespace game {

class OnTapItem : public tt::Component {
    TT_COMPONENT(OnTapItem)
  public:
    void OnTap();       // fourth position tween
    void OnTapMoney();  // second
    void OnTapSweet();  // third
    void SetIntractAble();

    void operations(tt::Ops& ops) override;
    void update() override;  // tween watch

  private:
    // Starts the position tween at `index` in data order; an object without it is left alone.
    void play(size_t index);
};

}  // namespace game

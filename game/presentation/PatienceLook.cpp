/*
 * Each frame picks the bar's sprite and the mood's sprite from the bar's fill alone, keeping no
 * state between frames.
 */
#include "game/presentation/PatienceLook.h"

namespace game {

void PatienceLook::describe(tt::Describer& d) {
    d("bar", bar)("mood", mood)("green", green)("yellow", yellow)("red", red);
    d("content", content)("impatient", impatient)("yellowBelow", yellowBelow)("redBelow", redBelow);
}

void PatienceLook::update() {
    tt::Image* b = bar.get();
    if (!b) return;
    const float fill = b->fillAmount();
    // Both limits are strict: with the defaults 0.5 is still green, and 0.25 still yellow with a
    // content face.
    b->sprite = fill < redBelow ? red : fill < yellowBelow ? yellow : green;
    if (tt::Image* m = mood.get()) m->sprite = fill < redBelow ? impatient : content;
}

}  // namespace game

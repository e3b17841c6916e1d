/*
 * Ties ad requests to the object's visibility: enabling asks for both, disabling hides the banner.
 */
#include "game/presentation/onenabledisable.h"

#include "engine/Engine.h"

namespace game {

void onenabledisable::on_enable() {
    engine().ads().interstitial();
    engine().ads().rect_banner_bottom_right();
}

void onenabledisable::on_disable() {
    engine().ads().hide_rect_banner();
}

}  // namespace game

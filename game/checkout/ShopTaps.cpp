// Tap to place: where a tapped item, note or coin goes. The place is the one its drop is taken
// on, so the glide there ends exactly as that drop would (the same trigger, log lines and keys).
#include "engine/Engine.h"
#include "game/checkout/ShopController.h"
#include "game/checkout/Triggers.h"

namespace game {

using tt::Object;

namespace {

bool centre_of(const tt::Engine& e, const Object* o, tt::Vec2& stage) {
    float x, y, w, h;
    if (!o || !o->active_in_hierarchy() || !e.stage_box(*o, x, y, w, h)) return false;
    stage = {x + w / 2, y + h / 2};
    return true;
}

bool ends_with(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool ShopController::PlaceFor(const Object& piece, tt::Vec2& stage) const {
    if (handOverRunning_) return false;
    const std::string& n = piece.name();
    if (rackOfItems && piece.parent() == rackOfItems.get()) {
        if (itemsOnTrayCount < 0 || itemsOnTrayCount > 4) return false;
        const Object* tray = nullptr;
        object().each_in_children<ItemTrayTriggerBase>([&](ItemTrayTriggerBase& t) {
            if (!tray && t.object().active_in_hierarchy()) tray = &t.object();
        });
        return centre_of(engine(), tray, stage);
    }
    Object* tray = moneyTray.get();
    if (!tray) return false;
    if (ends_with(n, "Note(Clone)")) {
        if (noteCount <= 0) return false;
        return centre_of(engine(), tray->find(n.substr(0, n.size() - 11)), stage);
    }
    if (piece.parent() == tray && (n == "1(Clone)" || n == "2(Clone)" || n == "5(Clone)")) {
        if (n[0] - '0' > remainingAmountForTempUse) return false;
        return centre_of(engine(), wallet.get(), stage);
    }
    return false;
}

void ShopController::RefuseTap(Object& piece) {
    answer_touch(piece, false);
}

}  // namespace game

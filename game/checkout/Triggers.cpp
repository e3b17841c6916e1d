/*
 * Passes physics contacts on to the shop controller, looked up through shop() at the moment of
 * contact; when that gives none the contact is dropped, and nothing is remembered here between
 * contacts.
 */
#include "game/checkout/Triggers.h"

#include "engine/SceneLoader.h"

namespace game {

void ShopTrigger::validate(tt::Validation& v) const {
    // A trigger that is not a trigger area would only ever hear collisions.
    auto* box = object().get_component<tt::BoxCollider2D>();
    if (!box || !box->isTrigger)
        v.error("", std::string("expected a BoxCollider2D with isTrigger on \"") + object().name() +
                        "\" for " + type_name() + ", found none");
}

void ItemHandTriggerBase::on_trigger_enter(tt::BoxCollider2D&) {
    if (ShopController* s = shop()) s->ItemHandEntered();
}

void ItemTrayTriggerBase::on_trigger_enter(tt::BoxCollider2D& other) {
    // The tray's own object goes first and the one that entered it second, the same order as for
    // the money slots.
    if (ShopController* s = shop()) s->ItemTrayEntered(object(), other.object());
}

void MoneyTrayTriggerBase::on_trigger_enter(tt::BoxCollider2D& other) {
    if (ShopController* s = shop()) s->MoneySlotEntered(object(), other.object());
}

void MoneyWalletTriggerBase::on_trigger_enter(tt::BoxCollider2D& other) {
    if (ShopController* s = shop()) s->ChangeDropEntered(other.object());
}

}  // namespace game

/*
 * Reacts to taps by enabling one of the object's position tweens by index, and watches the first
 * tween to make the button pressable again later. The taps start indexes 1 to 3, while update
 * looks only at index 0.
 */
#include "game/presentation/OnTapItem.h"

#include "engine/Tween.h"
#include "engine/UI.h"

namespace game {

void OnTapItem::operations(tt::Ops& ops) {
    ops.add("OnTap", [this] { OnTap(); });
    ops.add("OnTapMoney", [this] { OnTapMoney(); });
    ops.add("OnTapSweet", [this] { OnTapSweet(); });
    // The same name that update passes to invoke, so the two must change together.
    ops.add("SetIntractAble", [this] { SetIntractAble(); });
}

void OnTapItem::update() {
    auto tweens = object().get_components<tt::TweenPosition>();
    // One call per frame while the tween plays: the last one lands 6 s after it stopped.
    if (!tweens.empty() && tweens[0]->enabled()) invoke("SetIntractAble", 6);
}

void OnTapItem::SetIntractAble() {
    if (auto* b = object().get_component<tt::Button>()) b->interactable = true;
}

void OnTapItem::play(size_t index) {
    auto tweens = object().get_components<tt::TweenPosition>();
    if (index < tweens.size()) tweens[index]->set_enabled(true);
}

void OnTapItem::OnTap() {
    play(3);
}
void OnTapItem::OnTapMoney() {
    play(1);
}
void OnTapItem::OnTapSweet() {
    play(2);
}

}  // namespace game

#include "game/presentation/TouchCues.h"

#include "engine/Tween.h"
#include "game/framework/GameManager.h"
#include "game/framework/SoundManager.h"
#include "game/framework/StoreKeys.h"

namespace game {

void TouchCues::describe(tt::Describer& d) {
    d("refused", refused)("right", right)("shakeSeconds", shakeSeconds)("shakeDegrees",
                                                                        shakeDegrees);
}

void TouchCues::Refused(tt::Object& thing) {
    if (TouchCues* c = InScene()) {
        c->shake(thing);
        // A wrong move is silent unless a parent chose the soft sound for it.
        if (GameManager::setting_on(keys::kRefusedSound)) c->play(c->refused);
    }
}

void TouchCues::Right() {
    if (TouchCues* c = InScene()) c->play(c->right);
}

void TouchCues::play(tt::ClipRef clip) {
    if (!clip || GameManager::stored(engine().store(), keys::kSoundOn) == 0) return;
    if (SoundManager* sm = SoundManager::InScene()) sm->PlayOneShots(clip);
}

void TouchCues::shake(tt::Object& thing) {
    // The thing's own wiggle, made on its first refusal; a bob or a pulse it has stays its own.
    tt::Animation* wiggle = nullptr;
    // Looping wiggles are passed over; if several others match, the last one is used.
    for (auto* a : thing.get_components<tt::Animation>())
        if (a->kind == tt::Animation::Kind::Wiggle && !a->loop) wiggle = a;
    if (!wiggle) {
        wiggle = thing.add_component<tt::Animation>();
        wiggle->kind = tt::Animation::Kind::Wiggle;
        wiggle->loop = false;
    }
    // Set on each refusal, so a reused wiggle follows the current settings, and restarted so that
    // quick repeats each shake from the beginning.
    wiggle->duration = shakeSeconds;
    wiggle->amplitude = shakeDegrees;
    wiggle->Restart();
    wiggle->set_enabled(true);
}

}  // namespace game

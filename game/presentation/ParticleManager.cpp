/*
 * Places an effect, shows it and schedules its end on the engine's scheduler. With Instance set,
 * each call gets a clone with a sequence of its own, so overlapping calls do not disturb each
 * other; otherwise the one object is moved and reused.
 */
#include "game/presentation/ParticleManager.h"

#include "engine/Engine.h"

namespace game {

void ParticleManager::ShowParticle(tt::Object* current_particle, float lifetime, tt::Vec3 position,
                                   bool Instance) {
    if (!current_particle) return;
    if (Instance) {
        tt::Object* clone = engine().instantiate(*current_particle, nullptr);
        // Placed before set_active, so a clone of a hidden effect is already in position when it
        // is shown.
        clone->set_world_position(position);
        clone->set_local_rotation({});
        clone->set_active(true);
        ParticleDestroyer(clone, lifetime);
    } else {
        current_particle->set_world_position(position);
        current_particle->set_active(true);
        ParticleLifeTime(current_particle, lifetime);
    }
}

void ParticleManager::ParticleLifeTime(tt::Object* current, float timer) {
    // An earlier call's sequence still hides the object when its own time is up, even if a later
    // call showed it again meanwhile.
    tt::Ref<tt::Object> effect(current);
    engine().scheduler().start(*this, tt::Sequence().wait(timer).then([effect] {
        if (tt::Object* o = effect.get()) o->set_active(false);
    }),
                               engine().time().frame);
}

void ParticleManager::ParticleDestroyer(tt::Object* newParticle, float timer) {
    tt::Ref<tt::Object> effect(newParticle);
    engine().scheduler().start(*this, tt::Sequence().wait(timer).then([this, effect] {
        if (tt::Object* o = effect.get()) engine().destroy(o);
    }),
                               engine().time().frame);
}

}  // namespace game

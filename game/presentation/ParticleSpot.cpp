/*
 * Shows one effect through the particle manager, on enable or on demand, and quietly does nothing
 * when there is no manager or no effect.
 */
#include "game/presentation/ParticleSpot.h"

#include "engine/SceneLoader.h"
#include "game/presentation/ParticleManager.h"

namespace game {

void ParticleSpot::describe(tt::Describer& d) {
    d("particle", particle)("lifetime", lifetime)("Instance", Instance)("onEnable", onEnable)(
        "offset", offset);
}

void ParticleSpot::validate(tt::Validation& v) const {
    // Written as a negated range so that a NaN, which fails both comparisons, is reported too.
    if (!(lifetime >= 0 && lifetime <= 60))
        v.error("lifetime", "expected 0..60 seconds, found " + std::to_string(lifetime));
}

void ParticleSpot::on_enable() {
    if (onEnable) Show();
}

void ParticleSpot::Show() {
    ParticleManager* pm = ParticleManager::Instance();
    if (!pm) return;
    tt::Object* effect = particle.get() ? particle.get() : pm->Appreciation.get();
    if (!effect) return;
    pm->ShowParticle(effect, lifetime, object().world_position() + offset, Instance);
}

}  // namespace game

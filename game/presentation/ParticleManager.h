#pragma once
// Shows an effect object at a world position for a while: the object itself (moved, shown,
// hidden again) or a clone of it (shown, then destroyed).
#include "engine/Object.h"
#include "game/framework/Singleton.h"

namespace game {

class ParticleManager : public Singleton<ParticleManager> {
    TT_COMPONENT(ParticleManager)
  public:
    tt::Ref<tt::Object> Appreciation;
    tt::Ref<tt::Object> LevelCompleted;

    // `lifetime` counts scaled seconds; the sequence that ends the effect belongs to this manager,
    // so it ends unfinished (leaving the effect shown) if the manager goes away.
    void ShowParticle(tt::Object* current_particle, float lifetime, tt::Vec3 position,
                      bool Instance);

    void describe(tt::Describer& d) override {
        d("Appreciation", Appreciation)("LevelCompleted", LevelCompleted);
    }

  private:
    void ParticleLifeTime(tt::Object* current, float timer);
    void ParticleDestroyer(tt::Object* newParticle, float timer);
};

}  // namespace game

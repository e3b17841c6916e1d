#pragma once
#include "Audio.h"
#include "Fields.h"
#include "Object.h"

namespace tt {

class AudioSource : public Component {
    TT_COMPONENT(AudioSource)
  public:
    ClipRef clip;
    bool loop = false;
    bool music = false;  // plays on the one music channel
    float volume = 1;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool isPlaying() const;
    void PlayOneShot(ClipRef c);  // overlaps whatever the source plays

    void on_enable() override;
    void on_disable() override { Stop(); }
    void describe(Describer& d) override;

  private:
    uint32_t voice_ = 0;
};

}  // namespace tt

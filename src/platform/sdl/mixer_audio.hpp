#pragma once
// Sound through SDL's own audio device. Each file is loaded once, converted to the device's
// format, and played on a free voice of the mix; pausing a file stops every voice playing it.
// Without a sound device (or with SDL's dummy driver) the game goes on in silence: the failure
// is reported once on stderr and every call does nothing.

#include <SDL_audio.h>

#include <map>
#include <memory>
#include <string>

#include "engine/services.hpp"
#include "platform/sdl/voice_mixer.hpp"

namespace sdlfront {

class MixerAudio : public engine::Audio {
  public:
    explicit MixerAudio(std::string assetDir);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void load(const std::string& file) override;
    void play(const std::string& file) override;
    void pause(const std::string& file) override;

    bool hasDevice() const { return device_ != 0; }
    // The voices playing now, for tests.
    std::size_t voicesPlaying();

  private:
    // The device's thread asks for the next samples here.
    static void fill(void* self, Uint8* stream, int bytes);
    const Samples* sound(const std::string& file);

    std::string dir_;
    SDL_AudioSpec spec_{};
    SDL_AudioDeviceID device_ = 0;
    std::map<std::string, std::unique_ptr<Samples>> sounds_;  // null for a file not read
    VoiceMixer mixer_;                                        // under the device's lock
};

}  // namespace sdlfront

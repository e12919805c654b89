#pragma once
// Sound through SDL2_mixer. Each file is loaded once and played on a free channel; pausing a
// file pauses every channel playing it. Without a sound device (or with SDL's dummy driver) the
// game goes on in silence: the failure is reported once on stderr and every call does nothing.

#include <map>
#include <string>

#include "engine/services.hpp"

struct Mix_Chunk;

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

    bool hasDevice() const { return open_; }

  private:
    Mix_Chunk* chunk(const std::string& file);
    std::string dir_;
    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;  // null for a file that could not be read
};

}  // namespace sdlfront

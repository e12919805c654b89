#pragma once
// The game's few short sounds mixed into one stream: a fixed number of voices, each playing one
// sound from its start, which may be paused where it is. Samples are 16-bit, interleaved as the
// device takes them; the mix is their sum, held within the 16-bit range. Not thread-safe: the
// audio device's lock guards it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sdlfront {

using Samples = std::vector<std::int16_t>;

class VoiceMixer {
  public:
    static constexpr std::size_t kVoices = 16;

    // Starts sound on a free voice; a paused play of the same sound gives its voice up first, as
    // it would otherwise hold it for good. False, playing nothing, when every voice is busy.
    bool play(const Samples* sound);
    // Pauses every voice playing sound; a later play starts it again from the start.
    void pause(const Samples* sound);
    // Writes the next count samples of the mix into out: silence where nothing plays.
    void mix(std::int16_t* out, std::size_t count);
    // Voices playing or paused.
    std::size_t busy() const;

  private:
    struct Voice {
        const Samples* sound = nullptr;  // null: free
        std::size_t at = 0;
        bool paused = false;
    };
    std::array<Voice, kVoices> voices_{};
};

}  // namespace sdlfront

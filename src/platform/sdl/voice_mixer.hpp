#pragma once
// The game's few short sounds mixed into one stream: a fixed number of voices, each playing one
// sound from its start until it ends or is paused. Samples are 16-bit, interleaved as the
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

    // Starts sound on a free voice. False, playing nothing, when every voice is busy.
    bool play(const Samples* sound);
    // Silences every voice playing sound and gives it back: nothing resumes a paused play, a
    // later one starts the sound again from its start.
    void pause(const Samples* sound);
    // Writes the next count samples of the mix into out: silence where nothing plays.
    void mix(std::int16_t* out, std::size_t count);
    // Voices playing.
    std::size_t busy() const;

  private:
    struct Voice {
        const Samples* sound = nullptr;  // null: free
        std::size_t at = 0;
    };
    std::array<Voice, kVoices> voices_{};
};

}  // namespace sdlfront

/*
 * Adds the playing voices into the output one after another. The voices point at the caller's
 * samples without owning them, so a sound must stay alive and unchanged until it ends or is
 * paused.
 */
#include "platform/sdl/voice_mixer.hpp"

#include <algorithm>
#include <limits>

namespace sdlfront {

bool VoiceMixer::play(const Samples* sound) {
    if (!sound) return false;
    for (Voice& v : voices_) {
        if (!v.sound) {
            v = Voice{sound, 0};
            return true;
        }
    }
    return false;
}

void VoiceMixer::pause(const Samples* sound) {
    for (Voice& v : voices_) {
        if (sound && v.sound == sound) v = Voice{};
    }
}

void VoiceMixer::mix(std::int16_t* out, std::size_t count) {
    constexpr int kLow = std::numeric_limits<std::int16_t>::min();
    constexpr int kHigh = std::numeric_limits<std::int16_t>::max();
    std::fill_n(out, count, std::int16_t{0});
    for (Voice& v : voices_) {
        if (!v.sound) continue;
        // at never passes size(), so the subtraction cannot wrap.
        const std::size_t n = std::min(count, v.sound->size() - v.at);
        const std::int16_t* in = v.sound->data() + v.at;
        // Held in range after each voice: 30000 + 10000 gives 32767, and a third voice's -10000
        // then 22767.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(out[i] + in[i], kLow, kHigh));
        v.at += n;
        if (v.at == v.sound->size()) v = Voice{};
    }
}

std::size_t VoiceMixer::busy() const {
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.sound; }));
}

}  // namespace sdlfront

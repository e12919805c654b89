#pragma once
// A tiny additive synthesiser: notes with a pitch glide and an attack/decay envelope, mixed
// into one buffer.

#include <vector>

namespace assets {

// The rate the game's mixer plays at: a sound is loaded without being resampled.
inline constexpr int kSampleRate = 44100;

enum class Wave { Sine, Square, Bell };

struct Note {
    float start = 0;      // seconds
    float length = 0.1f;  // seconds; the note fades to silence by its end
    float freq = 440;     // Hz at the start
    float endFreq = 0;    // Hz at the end; 0 holds the pitch
    float gain = 0.5f;
    Wave wave = Wave::Sine;
    float attack = 0.004f;  // seconds
    float decay = 0;        // exponential time constant in seconds; 0 sustains
};

// Mixes the notes into a buffer exactly `seconds` long, scaled so its peak is `peak`.
std::vector<float> synthesize(const std::vector<Note>& notes, float seconds, float peak = 0.6f);

}  // namespace assets

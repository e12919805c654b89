#include "synth.hpp"

#include <algorithm>
#include <cmath>

namespace assets {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kFadeOut = 0.008f;  // long enough that a note never ends in a click

// Odd harmonics only up to Nyquist: a square without the aliasing whine of a naive one.
double square(double phase, double freq) {
    double sum = 0;
    for (int k = 1; k * freq < kSampleRate / 2.0; k += 2) sum += std::sin(phase * k) / k;
    return sum * 4 / 3.14159265358979;
}

double oscillator(Wave wave, double phase, double freq) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(phase);
        case Wave::Square:
            return square(phase, freq);
        case Wave::Bell:
            // An inharmonic upper partial is what makes a struck metal sound.
            return 0.75 * std::sin(phase) + 0.25 * std::sin(phase * 2.76);
    }
    return 0;
}

float envelope(const Note& n, float t) {
    float level = std::min(1.0f, t / std::max(n.attack, 1e-4f));
    if (n.decay > 0) level *= std::exp(-t / n.decay);
    const float fade = std::min(kFadeOut, n.length / 2);
    level *= std::clamp((n.length - t) / fade, 0.0f, 1.0f);
    return level;
}

}  // namespace

std::vector<float> synthesize(const std::vector<Note>& notes, float seconds, float peak) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kSampleRate), 0.0f);
    for (const Note& n : notes) {
        const auto first = static_cast<std::size_t>(n.start * kSampleRate);
        const auto count = static_cast<std::size_t>(n.length * kSampleRate);
        const float endFreq = n.endFreq > 0 ? n.endFreq : n.freq;
        double phase = 0;
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            // Glide in pitch ratio, which the ear hears as even.
            const double freq = n.freq * std::pow(endFreq / n.freq, t / n.length);
            out[first + i] +=
                n.gain * envelope(n, t) * static_cast<float>(oscillator(n.wave, phase, freq));
            phase += kTwoPi * freq / kSampleRate;
        }
    }
    float loudest = 0;
    for (float s : out) loudest = std::max(loudest, std::abs(s));
    if (loudest > 0) {
        for (float& s : out) s *= peak / loudest;
    }
    return out;
}

}  // namespace assets

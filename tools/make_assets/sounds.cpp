/*
 * Describes each sound as a list of notes and has synthesize mix them into samples. The table
 * pairs a file stem with the function that makes the sound, so nothing is computed until a caller
 * runs that function. The last two arguments to synthesize are the length in seconds and the peak
 * that the loudest sample is scaled to. Gains therefore set only the balance between notes, not
 * the final loudness.
 */
#include "sounds.hpp"

#include <cstdint>
#include <random>

#include "synth.hpp"

namespace assets {
namespace {

std::vector<float> tileTick() {
    return synthesize(
        {{.length = 0.04f, .freq = 1600, .endFreq = 900, .attack = 0.001f, .decay = 0.008f},
         {.length = 0.04f, .freq = 3200, .gain = 0.15f, .attack = 0.001f, .decay = 0.004f}},
        0.04f, 0.45f);
}

std::vector<float> winArpeggio() {
    // C major climbing an octave, each note a bell that rings under the next.
    const float pitches[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    std::vector<Note> notes;
    for (int i = 0; i < 4; ++i) {
        // Notes start at 0, 0.1, 0.2 and 0.3 seconds, and each length is cut so that they all end
        // together at 0.8.
        const float start = 0.1f * static_cast<float>(i);
        notes.push_back({.start = start,
                         .length = 0.8f - start,
                         .freq = pitches[i],
                         .gain = 0.4f,
                         .wave = Wave::Bell,
                         .attack = 0.005f,
                         .decay = 0.22f});
    }
    // A quiet chord enters with the fourth bell and also ends at 0.3 + 0.5 = 0.8 seconds. Its
    // slower attack lets it swell in beneath the bell.
    for (float pitch : {261.63f, 392.0f, 523.25f}) {
        notes.push_back({.start = 0.3f,
                         .length = 0.5f,
                         .freq = pitch,
                         .gain = 0.12f,
                         .attack = 0.03f,
                         .decay = 0.25f});
    }
    return synthesize(notes, 0.8f, 0.6f);
}

// One falling octave. The glide is even in pitch ratio, so halfway through it is at about 622 Hz
// rather than 660.
std::vector<float> softBlip() {
    return synthesize(
        {{.length = 0.15f, .freq = 880, .endFreq = 440, .attack = 0.005f, .decay = 0.06f}}, 0.15f,
        0.5f);
}

// The pair starts 7 Hz apart and ends 5 Hz apart, so the beating slows as the pitch drops.
std::vector<float> lowBuzz() {
    // Two slightly detuned squares beat against each other: a soft "no" rather than an alarm.
    return synthesize({{.length = 0.4f,
                        .freq = 130,
                        .endFreq = 98,
                        .gain = 0.4f,
                        .wave = Wave::Square,
                        .attack = 0.01f,
                        .decay = 0.3f},
                       {.length = 0.4f,
                        .freq = 137,
                        .endFreq = 103,
                        .gain = 0.3f,
                        .wave = Wave::Square,
                        .attack = 0.01f,
                        .decay = 0.3f}},
                      0.4f, 0.45f);
}

// The pitch rises here and falls in closePop, which makes the two sounds a contrasting pair.
std::vector<float> openPop() {
    return synthesize(
        {{.length = 0.06f, .freq = 520, .endFreq = 1100, .attack = 0.003f, .decay = 0.03f}}, 0.06f,
        0.5f);
}

std::vector<float> closePop() {
    return synthesize(
        {{.length = 0.08f, .freq = 1000, .endFreq = 480, .attack = 0.003f, .decay = 0.035f}}, 0.08f,
        0.5f);
}

std::vector<float> coinSparkle() {
    // High pentatonic bells at fixed pseudo-random moments; a fixed seed keeps builds identical.
    const float pitches[] = {1567.98f, 1760.0f, 2093.0f, 2349.3f, 2637.0f, 3136.0f};
    // Each note draws from the engine twice, first for its start and then for its pitch. Adding or
    // reordering draws changes the sound from that point on.
    std::mt19937 engine(11);
    std::vector<Note> notes;
    for (int i = 0; i < 9; ++i) {
        // The jitter is 0 to 11 milliseconds, less than the 40 between notes, so they stay in
        // order. The latest possible start is 0.32 + 0.011 = 0.331 seconds, which keeps every
        // length positive.
        const float start =
            0.04f * static_cast<float>(i) + static_cast<float>(engine() % 12) / 1000;
        notes.push_back({.start = start,
                         .length = 0.5f - start,
                         .freq = pitches[engine() % 6],
                         .gain = 0.3f,
                         .wave = Wave::Bell,
                         .attack = 0.002f,
                         .decay = 0.07f});
    }
    return synthesize(notes, 0.5f, 0.55f);
}

const SoundEntry kSounds[] = {
    {"click2", tileTick}, {"win", winArpeggio}, {"reset", softBlip},    {"wrong", lowBuzz},
    {"click", openPop},   {"close", closePop},  {"coins", coinSparkle},
};

}  // namespace

// The span views the constant table, so it stays valid for the whole run.
std::span<const SoundEntry> allSounds() {
    return kSounds;
}

}  // namespace assets

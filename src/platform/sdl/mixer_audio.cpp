#include "platform/sdl/mixer_audio.hpp"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/log.hpp"
#include "platform/sdl/stderr_hold.hpp"

namespace sdlfront {

namespace {
// What every sound is made at and the device plays: 16-bit stereo at 44.1 kHz.
constexpr int kRate = 44100;
constexpr Uint8 kChannels = 2;
constexpr Uint16 kFrames = 1024;  // 46 ms of latency at most (two buffers of 23 ms)

// The device's lock for as long as it lives.
class Locked {
  public:
    explicit Locked(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~Locked() { SDL_UnlockAudioDevice(device_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

  private:
    SDL_AudioDeviceID device_;
};

// The sound in the file at path as the device plays it, or null, told once, when it cannot be.
std::unique_ptr<Samples> loadSamples(const std::string& path) {
    auto fail = [&](const std::string& why) {
        engine::logLine("cannot load the sound " + path + ": " + why);
        return nullptr;
    };
    SDL_RWops* in = SDL_RWFromFile(path.c_str(), "rb");
    if (!in) return fail(std::strerror(errno));
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(in, 1, &spec, &data, &length)) return fail(SDL_GetError());
    std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> wav(data, &SDL_FreeWAV);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kChannels,
                          kRate) < 0)
        return fail(SDL_GetError());
    std::vector<Uint8> bytes(static_cast<size_t>(length) * std::max(1, cvt.len_mult));
    std::memcpy(bytes.data(), data, length);
    cvt.buf = bytes.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return fail(SDL_GetError());
    const int converted = cvt.needed ? cvt.len_cvt : cvt.len;
    auto samples = std::make_unique<Samples>(static_cast<size_t>(converted) / sizeof(std::int16_t));
    std::memcpy(samples->data(), bytes.data(), samples->size() * sizeof(std::int16_t));
    return samples;
}

}  // namespace

MixerAudio::MixerAudio(std::string assetDir) : dir_(std::move(assetDir)) {
    std::string why;
    {
        // Without a sound device the libraries under SDL print their whole search (eight lines
        // from ALSA alone); the game's one line says what a player needs: no sound, and why.
        StderrHold quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else {
            SDL_AudioSpec wanted{};
            wanted.freq = kRate;
            wanted.format = AUDIO_S16SYS;
            wanted.channels = kChannels;
            wanted.samples = kFrames;
            wanted.callback = &MixerAudio::fill;
            wanted.userdata = this;
            // No changes allowed: SDL converts to whatever the hardware takes.
            device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec_, 0);
            if (device_ == 0) {
                why = SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    if (device_ == 0) {
        engine::logLine("no sound (" + why + ")");
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

MixerAudio::~MixerAudio() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // its thread has stopped once this returns
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::fill(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<MixerAudio*>(self);
    audio->mixer_.mix(reinterpret_cast<std::int16_t*>(stream),
                      static_cast<size_t>(bytes) / sizeof(std::int16_t));
}

const Samples* MixerAudio::sound(const std::string& file) {
    auto it = sounds_.find(file);
    if (it != sounds_.end()) return it->second.get();
    const std::string path = dir_ + "/" + file;
    std::unique_ptr<Samples> made = loadSamples(path);
    return sounds_.emplace(file, std::move(made)).first->second.get();
}

void MixerAudio::load(const std::string& file) {
    if (device_ != 0) sound(file);
}

void MixerAudio::play(const std::string& file) {
    if (device_ == 0) return;
    const Samples* s = sound(file);
    if (!s) return;
    Locked hold(device_);
    mixer_.play(s);  // every voice busy: this sound is skipped
}

std::size_t MixerAudio::voicesPlaying() {
    if (device_ == 0) return 0;
    Locked hold(device_);
    return mixer_.busy();
}

void MixerAudio::pause(const std::string& file) {
    if (device_ == 0) return;
    auto it = sounds_.find(file);
    if (it == sounds_.end() || !it->second) return;
    Locked hold(device_);
    mixer_.pause(it->second.get());
}

}  // namespace sdlfront

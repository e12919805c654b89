#include "platform/sdl/mixer_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/log.hpp"
#include "platform/sdl/stderr_hold.hpp"

namespace sdlfront {

namespace {
constexpr int kChannels = 16;
}

MixerAudio::MixerAudio(std::string assetDir) : dir_(std::move(assetDir)) {
    bool failed = true;
    std::string why;
    {
        // Without a sound device the libraries under SDL print their whole search (eight lines
        // from ALSA alone); the game's one line says what a player needs: no sound, and why.
        StderrHold quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            why = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            failed = false;
        }
    }
    if (failed) {
        engine::logLine("no sound (" + why + ")");
        return;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [file, c] : chunks_) {
        if (c) Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunk(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    std::string path = dir_ + "/" + file;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) engine::logLine(std::string("cannot load the sound ") + path + ": " + Mix_GetError());
    chunks_.emplace(file, c);
    return c;
}

void MixerAudio::load(const std::string& file) {
    if (open_) chunk(file);
}

void MixerAudio::play(const std::string& file) {
    if (!open_) return;
    Mix_Chunk* c = chunk(file);
    if (!c) return;
    // A paused play of the same sound would hold its channel for good; a new play replaces it.
    for (int ch = 0; ch < kChannels; ++ch) {
        if (Mix_GetChunk(ch) == c && Mix_Paused(ch)) Mix_HaltChannel(ch);
    }
    Mix_PlayChannel(-1, c, 0);  // every channel busy: this sound is skipped
}

void MixerAudio::pause(const std::string& file) {
    if (!open_) return;
    auto it = chunks_.find(file);
    if (it == chunks_.end() || !it->second) return;
    for (int ch = 0; ch < kChannels; ++ch) {
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == it->second) Mix_Pause(ch);
    }
}

}  // namespace sdlfront

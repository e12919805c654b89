#include "platform/sdl/mixer_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <iostream>

#include "engine/log.hpp"

namespace sdlfront {

namespace {
constexpr int kChannels = 16;
}

MixerAudio::MixerAudio(std::string assetDir) : dir_(std::move(assetDir)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::logLine(std::string("no sound (") + SDL_GetError() + ")");
        return;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::logLine(std::string("no sound (") + Mix_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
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

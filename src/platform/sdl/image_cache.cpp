#include "platform/sdl/image_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <iostream>

#include "app/display_config.hpp"

namespace sdlfront {

namespace {
bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Images whose every pixel is opaque are drawn without blending: the full-screen backgrounds
// then cost a copy instead of a blend per pixel on the software renderer.
bool fullyOpaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    if (SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            Uint32 px = *reinterpret_cast<const Uint32*>(row + x * 4);
            if ((px & s->format->Amask) != s->format->Amask) {
                opaque = false;
                break;
            }
        }
    }
    SDL_UnlockSurface(s);
    return opaque;
}
}  // namespace

ImageCache::ImageCache(SDL_Renderer* renderer, std::string assetDir)
    : renderer_(renderer), dir_(std::move(assetDir)) {}

ImageCache::~ImageCache() {
    for (auto& [path, pic] : byPath_) {
        if (pic.texture) SDL_DestroyTexture(pic.texture);
    }
}

Picture ImageCache::get(const std::string& file, double pixelsPerUnit) {
    const char tier = pixelsPerUnit >= 3 ? '4' : pixelsPerUnit >= 1.5 ? '2' : '1';
    std::string key = file + '\n' + tier;
    auto c = chosen_.find(key);
    if (c == chosen_.end()) {
        std::string path = app::imageVariant(dir_ + "/" + file, pixelsPerUnit, &fileExists);
        c = chosen_.emplace(key, path).first;
    }
    auto t = byPath_.find(c->second);
    if (t != byPath_.end()) return t->second;
    Picture pic = load(c->second, file);
    byPath_.emplace(c->second, pic);
    return pic;
}

Picture ImageCache::load(const std::string& path, const std::string& file) {
    if (!fileExists(path)) {
        std::cerr << "galdren-quiz: no image " << file << " in " << dir_ << "; it is not drawn\n";
        return {};
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        std::cerr << "galdren-quiz: cannot read the image " << path << ": " << IMG_GetError() << '\n';
        return {};
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return {};
    bool opaque = fullyOpaque(argb);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, argb);
    SDL_FreeSurface(argb);
    if (!tex) {
        std::cerr << "galdren-quiz: cannot make a texture of " << path << ": " << SDL_GetError() << '\n';
        return {};
    }
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return {tex, opaque};
}

}  // namespace sdlfront

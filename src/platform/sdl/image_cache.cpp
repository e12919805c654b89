#include "platform/sdl/image_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <iostream>

#include "app/display_config.hpp"
#include "engine/log.hpp"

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
    if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return false;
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
    : renderer_(renderer), dir_(std::move(assetDir)) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

ImageCache::~ImageCache() {
    for (auto& [path, e] : byPath_) {
        for (auto& [size, s] : e.sized) SDL_DestroyTexture(s.texture);
        if (e.texture) SDL_DestroyTexture(e.texture);
        if (e.source) SDL_FreeSurface(e.source);
    }
}

ImageCache::Picture ImageCache::get(const std::string& file, double pixelsPerUnit) {
    const char tier = pixelsPerUnit >= 3 ? '4' : pixelsPerUnit >= 1.5 ? '2' : '1';
    std::string key = file + '\n' + tier;
    auto c = chosen_.find(key);
    if (c == chosen_.end()) {
        std::string path = app::imageVariant(dir_ + "/" + file, pixelsPerUnit, &fileExists);
        c = chosen_.emplace(key, path).first;
    }
    auto [it, fresh] = byPath_.try_emplace(c->second);
    if (fresh) load(c->second, file, it->second);
    Picture p;
    if (it->second.texture) p.entry_ = &it->second;
    return p;
}

SDL_Texture* ImageCache::texture(Picture p) const {
    return p.entry_ ? p.entry_->texture : nullptr;
}

bool ImageCache::opaque(Picture p) const {
    return p.entry_ && p.entry_->opaque;
}

SDL_Texture* ImageCache::atSize(Picture p, int width, int height) {
    Entry* e = p.entry_;
    if (!e) return nullptr;
    if (!e->source || (width == e->width && height == e->height) || width <= 0 || height <= 0) {
        return e->texture;
    }
    auto [it, fresh] = e->sized.try_emplace({width, height});
    it->second.used = true;
    if (!fresh) return it->second.texture ? it->second.texture : e->texture;
    SDL_Surface* copy =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, e->source->format->format);
    if (copy && SDL_SoftStretchLinear(e->source, nullptr, copy, nullptr) == 0) {
        it->second.texture = SDL_CreateTextureFromSurface(renderer_, copy);
    }
    if (copy) SDL_FreeSurface(copy);
    return it->second.texture ? it->second.texture : e->texture;
}

void ImageCache::endFrame() {
    for (auto& [path, e] : byPath_) {
        for (auto it = e.sized.begin(); it != e.sized.end();) {
            if (it->second.used) {
                it->second.used = false;
                ++it;
            } else {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = e.sized.erase(it);
            }
        }
    }
}

bool ImageCache::load(const std::string& path, const std::string& file, Entry& e) {
    if (!fileExists(path)) {
        engine::logLine(std::string("no image ") + file + " in " + dir_ + "; it is not drawn");
        return false;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        engine::logLine(std::string("cannot read the image ") + path + ": " + IMG_GetError());
        return false;
    }
    if (software_) {
        // Stretching works on 32-bit pixels only.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        if (!argb) return false;
        loaded = argb;
    }
    e.opaque = fullyOpaque(loaded);
    e.width = loaded->w;
    e.height = loaded->h;
    e.texture = SDL_CreateTextureFromSurface(renderer_, loaded);
    if (software_ && e.texture)
        e.source = loaded;
    else
        SDL_FreeSurface(loaded);
    if (!e.texture) {
        engine::logLine(std::string("cannot make a texture of ") + path + ": " + SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
    return true;
}

}  // namespace sdlfront

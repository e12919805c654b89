#include "platform/sdl/image_cache.hpp"

#include <SDL.h>
#include <png.h>

#include <cstring>
#include <filesystem>

#include "app/display_config.hpp"
#include "engine/log.hpp"

namespace sdlfront {

namespace {
// Pictures of at least this many bytes are kept no longer than they are drawn.
constexpr size_t kLargeBytes = 1 << 20;
// Smaller ones stay for this many frames without being drawn.
constexpr int kSmallKeptFrames = 60;

size_t bytesOf(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Reads a PNG straight into 32-bit pixels laid out as SDL's ARGB8888 on this machine (bytes
// B, G, R, A), the format every later step wants: no second copy for a conversion.
SDL_Surface* readPng(const std::string& path, std::string& why, bool& hasAlpha) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        why = image.message;
        return nullptr;
    }
    hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                                    static_cast<int>(image.height), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        png_image_free(&image);
        why = SDL_GetError();
        return nullptr;
    }
    if (!png_image_finish_read(&image, nullptr, s->pixels, s->pitch, nullptr)) {
        why = image.message;
        SDL_FreeSurface(s);
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);  // copied as it is into each texture
    return s;
}

// Images whose every pixel is opaque are drawn without blending: the full-screen backgrounds
// then cost a copy instead of a blend per pixel on the software renderer.
bool fullyOpaque(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            if (row[4 * x + 3] != 255) return false;
        }
    }
    return true;
}
}  // namespace

ImageCache::ImageCache(SDL_Renderer* renderer, std::string assetDir)
    : renderer_(renderer), dir_(std::move(assetDir)) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

ImageCache::~ImageCache() {
    for (auto& [path, e] : byPath_) {
        for (auto& [size, s] : e.sizes) SDL_DestroyTexture(s.texture);
        if (e.decoded) SDL_FreeSurface(e.decoded);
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
    Entry& e = it->second;
    if (fresh) {
        e.path = c->second;
        if (!fileExists(e.path)) {
            engine::logLine(std::string("no image ") + file + " in " + dir_ + "; it is not drawn");
            e.failed = true;
        }
    }
    Picture p;
    if (!e.failed) p.entry_ = &e;
    return p;
}

bool ImageCache::opaque(Picture p) const {
    return p.entry_ && p.entry_->opaque;
}

SDL_Texture* ImageCache::texture(Picture p) {
    Entry* e = p.entry_;
    if (!e || (!e->read && !decode(*e))) return nullptr;
    return atSize(p, e->width, e->height);
}

SDL_Texture* ImageCache::atSize(Picture p, int width, int height) {
    Entry* e = p.entry_;
    if (!e || e->failed || width <= 0 || height <= 0) return nullptr;
    // Other renderers scale as they draw: one texture at the file's size serves every size.
    if (!software_) {
        if (!e->read && !decode(*e)) return nullptr;
        width = e->width;
        height = e->height;
    }
    auto found = e->sizes.find({width, height});
    if (found != e->sizes.end()) {
        found->second.used = true;
        return found->second.texture;
    }
    if (!e->decoded && !decode(*e)) return nullptr;
    SDL_Texture* made = make(*e, width, height);
    e->decodedUsed = true;
    e->sizes[{width, height}] = {made, true, 0};
    if (bytesOf(e->width, e->height) >= kLargeBytes) {
        SDL_FreeSurface(e->decoded);  // read again only if another size is ever wanted
        e->decoded = nullptr;
    }
    return made;
}

SDL_Texture* ImageCache::make(Entry& e, int width, int height) {
    SDL_Texture* t = nullptr;
    if (!software_) {
        t = SDL_CreateTextureFromSurface(renderer_, e.decoded);
    } else {
        // An opaque ARGB pixel is an XRGB one byte for byte: kept in the target's format, it is
        // copied to a window's surface without a conversion.
        const Uint32 format = e.opaque && targetFormat_ == SDL_PIXELFORMAT_RGB888
                                  ? SDL_PIXELFORMAT_RGB888
                                  : SDL_PIXELFORMAT_ARGB8888;
        // The software renderer's texture is a surface of its own; the pixels are stretched (or
        // copied) straight into it, with no third copy between.
        t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width, height);
        void* pixels = nullptr;
        int pitch = 0;
        bool filled = false;
        if (t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
            SDL_Surface* into = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch,
                                                                   SDL_PIXELFORMAT_ARGB8888);
            if (into && width == e.width && height == e.height) {
                filled = SDL_BlitSurface(e.decoded, nullptr, into, nullptr) == 0;
            } else if (into) {
                filled = SDL_SoftStretchLinear(e.decoded, nullptr, into, nullptr) == 0;
            }
            if (into) SDL_FreeSurface(into);
            SDL_UnlockTexture(t);
        }
        if (t && !filled) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    }
    if (!t) {
        engine::logLine("cannot make a texture of " + e.path + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(t, e.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return t;
}

bool ImageCache::decode(Entry& e) {
    if (e.failed) return false;
    std::string why;
    bool hasAlpha = true;
    e.decoded = readPng(e.path, why, hasAlpha);
    if (!e.decoded) {
        engine::logLine("cannot read the image " + e.path + ": " + why);
        e.failed = true;
        return false;
    }
    e.read = true;
    e.width = e.decoded->w;
    e.height = e.decoded->h;
    e.opaque = !hasAlpha || fullyOpaque(e.decoded);
    e.decodedUsed = true;
    if (!software_) {
        // The one texture is made now and the pixels go at once.
        SDL_Texture* t = make(e, e.width, e.height);
        e.sizes[{e.width, e.height}] = {t, true, 0};
        SDL_FreeSurface(e.decoded);
        e.decoded = nullptr;
    }
    return true;
}

void ImageCache::endFrame() {
    for (auto& [path, e] : byPath_) {
        // Without a software renderer the one texture serves every size and stays.
        for (auto it = e.sizes.begin(); software_ && it != e.sizes.end();) {
            Sized& sized = it->second;
            const int keep =
                bytesOf(it->first.first, it->first.second) >= kLargeBytes ? 0 : kSmallKeptFrames;
            sized.unusedFrames = sized.used ? 0 : sized.unusedFrames + 1;
            sized.used = false;
            if (sized.unusedFrames <= keep) {
                ++it;
            } else {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = e.sizes.erase(it);
            }
        }
        if (e.decoded && !e.decodedUsed) {
            SDL_FreeSurface(e.decoded);
            e.decoded = nullptr;
        }
        e.decodedUsed = false;
    }
}

size_t ImageCache::textureCount() const {
    size_t n = 0;
    for (const auto& [path, e] : byPath_) n += e.sizes.size();
    return n;
}

size_t ImageCache::decodedCount() const {
    size_t n = 0;
    for (const auto& [path, e] : byPath_) n += e.decoded ? 1 : 0;
    return n;
}

}  // namespace sdlfront

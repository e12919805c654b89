#include "platform/sdl/image_cache.hpp"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/display_config.hpp"
#include "engine/log.hpp"
#include "platform/sdl/large_block.hpp"
#include "platform/sdl/png_source.hpp"

namespace sdlfront {

namespace {
// Pictures smaller than a large block stay for this many frames without being drawn.
constexpr int kSmallKeptFrames = 60;

size_t bytesOf(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
}  // namespace

ImageCache::ImageCache(SDL_Renderer* renderer, std::string assetDir, bool software)
    : renderer_(renderer), dir_(std::move(assetDir)), software_(software) {}

ImageCache::~ImageCache() {
    for (auto& [path, e] : byPath_) {
        for (auto& [size, s] : e.sizes) SDL_DestroyTexture(s.texture);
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

bool ImageCache::opaque(Picture p, int width, int height) const {
    const Entry* e = p.entry_;
    if (!e) return false;
    if (e->opaque) return true;
    if (!software_) width = e->width, height = e->height;
    auto found = e->sizes.find({width, height});
    return found != e->sizes.end() && found->second.opaque;
}

bool ImageCache::opaqueByHeader(Picture p) {
    return p.entry_ && readHeader(*p.entry_) && p.entry_->opaque;
}

bool ImageCache::drawStraight(Picture p, const SDL_Rect& to, SDL_Surface* target,
                              const SDL_Rect& clip) {
    Entry* e = p.entry_;
    const std::pair<int, int> size{to.w, to.h};
    if (!software_ || !e || !target || target->format->BytesPerPixel != 4 || to.w <= 0 ||
        to.h <= 0 || !opaqueByHeader(p) || e->sizes.count(size) || e->straight.count(size)) {
        return false;
    }
    e->straight.insert(size);
    SDL_Rect shown;
    const SDL_Rect surface{0, 0, target->w, target->h};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&clip, &surface, &visible) || !SDL_IntersectRect(&to, &visible, &shown))
        return true;  // nothing of it shows
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    auto* at = static_cast<char*>(target->pixels) + static_cast<size_t>(shown.y) * target->pitch +
               static_cast<size_t>(shown.x) * 4;
    bool opaque = false;
    std::string why;
    const bool read =
        readPngPart(e->path, to.w, to.h, {shown.x - to.x, shown.y - to.y, shown.w, shown.h}, at,
                    target->pitch, opaque, why);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (!read) {
        // As when its texture cannot be read: told once, then not drawn.
        engine::logLine("cannot read the image " + e->path + ": " + why);
        e->failed = true;
        return true;
    }
    drawnStraight_.push_back({e, to.w, to.h});
    return true;
}

bool ImageCache::makeDeferred() {
    while (!deferred_.empty()) {
        const AtSize d = deferred_.back();
        deferred_.pop_back();
        if (d.entry->failed || d.entry->sizes.count({d.width, d.height})) continue;
        // Kept if the next frame draws it, as any large size is.
        Sized& made = d.entry->sizes[{d.width, d.height}];
        made.texture = make(*d.entry, d.width, d.height, made.opaque);
        made.used = false;
        return true;
    }
    return false;
}

bool ImageCache::readHeader(Entry& e) {
    if (e.known || e.failed) return e.known;
    PngInfo info;
    std::string why;
    if (!readPngInfo(e.path, info, why)) {
        engine::logLine("cannot read the image " + e.path + ": " + why);
        e.failed = true;
        return false;
    }
    e.known = true;
    e.width = info.width;
    e.height = info.height;
    e.opaque = !info.alpha;
    return true;
}

SDL_Texture* ImageCache::texture(Picture p, int& width, int& height) {
    Entry* e = p.entry_;
    if (!e || !readHeader(*e)) return nullptr;
    width = e->width, height = e->height;
    return atSize(p, width, height);
}

SDL_Texture* ImageCache::atSize(Picture p, int width, int height) {
    Entry* e = p.entry_;
    if (!e || width <= 0 || height <= 0 || !readHeader(*e)) return nullptr;
    // Other renderers scale as they draw: one texture at the file's size serves every size.
    if (!software_) {
        width = e->width;
        height = e->height;
    }
    auto found = e->sizes.find({width, height});
    if (found != e->sizes.end()) {
        found->second.used = true;
        return found->second.texture;
    }
    Sized& made = e->sizes[{width, height}];
    made.texture = make(*e, width, height, made.opaque);
    return made.texture;
}

SDL_Texture* ImageCache::make(Entry& e, int width, int height, bool& opaque) {
    // An opaque ARGB pixel is an XRGB one byte for byte: kept in the window's format, it is
    // copied to the window's surface without a conversion.
    const Uint32 format = software_ && e.opaque && targetFormat_ == SDL_PIXELFORMAT_RGB888
                              ? SDL_PIXELFORMAT_RGB888
                              : SDL_PIXELFORMAT_ARGB8888;
    std::string why;
    bool read = false;
    opaque = false;
    SDL_Texture* t = nullptr;
    if (software_) {
        // The software renderer's texture is a surface of its own: the file is read into it.
        t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width, height);
        void* pixels = nullptr;
        int pitch = 0;
        if (t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
            read = readPngScaled(e.path, width, height, pixels, pitch, opaque, why);
            SDL_UnlockTexture(t);
        }
    } else {
        std::vector<Uint32> pixels(static_cast<size_t>(width) * height);
        read = readPngScaled(e.path, width, height, pixels.data(), width * 4, opaque, why);
        t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, width, height);
        if (t && read) SDL_UpdateTexture(t, nullptr, pixels.data(), width * 4);
    }
    if (!t || !read) {
        if (t) SDL_DestroyTexture(t);
        if (why.empty()) why = SDL_GetError();
        engine::logLine("cannot read the image " + e.path + ": " + why);
        e.failed = true;  // logged once: it is not drawn from now on
        return nullptr;
    }
    // A file with an alpha channel may still be opaque all over at this size, and only at this
    // size: made smaller, a picture's see-through corners can fall between the pixels sampled.
    opaque = opaque || e.opaque;
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return t;
}

bool ImageCache::readsLarge(Picture p, int width, int height) const {
    const Entry* e = p.entry_;
    if (!e || e->failed) return false;
    if (!software_) return e->sizes.empty() && bytesOf(e->width, e->height) >= kLargeBlockBytes;
    return bytesOf(width, height) >= kLargeBlockBytes && e->sizes.count({width, height}) == 0;
}

void ImageCache::endFrame() {
    // Only what the frame just finished drew straight is still worth a texture: a later frame
    // has either made it or does not draw it.
    deferred_ = std::move(drawnStraight_);
    drawnStraight_.clear();
    for (auto& [path, e] : byPath_) {
        // Without a software renderer the one texture serves every size and stays.
        for (auto it = e.sizes.begin(); software_ && it != e.sizes.end();) {
            Sized& sized = it->second;
            const int keep = bytesOf(it->first.first, it->first.second) >= kLargeBlockBytes
                                 ? 0
                                 : kSmallKeptFrames;
            sized.unusedFrames = sized.used ? 0 : sized.unusedFrames + 1;
            sized.used = false;
            if (sized.unusedFrames <= keep) {
                ++it;
            } else {
                if (sized.texture) SDL_DestroyTexture(sized.texture);
                it = e.sizes.erase(it);
            }
        }
    }
}

size_t ImageCache::textureCount() const {
    size_t n = 0;
    for (const auto& [path, e] : byPath_) n += e.sizes.size();
    return n;
}

}  // namespace sdlfront

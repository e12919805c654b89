/*
 * Turns each text into one texture per line and hands the same ones back until its version
 * changes. get() finds the entry by serial, redraws it when stale and marks it used; endFrame()
 * reads that mark, clears it and drops the entries no longer wanted. The renderer must outlive the
 * cache, as destroying a renderer frees its textures too.
 */
#include "platform/sdl/text_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace sdlfront {

TextCache::TextCache(SDL_Renderer* renderer, std::shared_ptr<const engine::TextMetrics> metrics)
    : renderer_(renderer), metrics_(std::move(metrics)) {}

TextCache::~TextCache() {
    for (auto& [serial, e] : entries_) release(e);
}

void TextCache::release(Entry& e) {
    for (auto& l : e.image.lines) {
        if (l.texture) SDL_DestroyTexture(l.texture);
    }
    e.image.lines.clear();
}

TextCache::Version TextCache::versionOf(const engine::Text& text, double pixelsPerUnit) {
    // The size is in whole pixels, at least 1: size 13 at 2.5 pixels a unit is 32.5, rounded to
    // 33. render() then gives 13 / 33 units per pixel, which makes up for the rounding.
    return {text.revision(),
            std::max(1, static_cast<int>(std::lround(text.style().size * pixelsPerUnit))),
            text.tint()};
}

// The reference survives calls for other texts, as a map does not move its entries, but not an
// endFrame() that drops this one.
const RenderedText& TextCache::get(const engine::Text& text, double pixelsPerUnit) {
    const Version version = versionOf(text, pixelsPerUnit);
    auto [it, fresh] = entries_.try_emplace(text.serial());
    Entry& e = it->second;
    if (fresh || !(e.version == version)) {
        // The old lines go first, as render() appends to the list.
        release(e);
        render(text, version, e);
    }
    e.used = true;
    if (fresh) e.text = text.weak_from_this();
    return e.image;
}

void TextCache::render(const engine::Text& text, const Version& version, Entry& e) {
    e.version = version;
    e.image.unitsPerPixel = text.style().size / version.pixelSize;
    auto channel = [](int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); };
    const engine::Rgb& c = version.colour;
    const SDL_Color colour{channel(c.r), channel(c.g), channel(c.b), 255};
    TTF_Font* font = fonts_.get(metrics_->fonts().file(text.style().font), version.pixelSize);
    e.image.fontAscent = font ? TTF_FontAscent(font) : 0;
    for (const auto& line : text.lines()) {
        RenderedLine out;
        // Null for an empty line or a font that cannot be opened.
        SDL_Surface* s = font && !line.text.empty()
                             ? TTF_RenderUTF8_Blended(font, line.text.c_str(), colour)
                             : nullptr;
        if (s) {
            out.texture = SDL_CreateTextureFromSurface(renderer_, s);
            out.width = s->w;
            out.height = s->h;
            SDL_FreeSurface(s);
            if (out.texture) {
                SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(out.texture, SDL_ScaleModeLinear);
            }
        }
        // Pushed without a texture too, so that indexes match text.lines().
        e.image.lines.push_back(out);
    }
}

void TextCache::endFrame() {
    constexpr int kKeptFrames = 60;
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        e.unusedFrames = e.used ? 0 : e.unusedFrames + 1;
        e.used = false;
        auto text = e.text.lock();
        // The 61st frame in a row without a get() drops the entry.
        if (!text || text->removed() || e.unusedFrames > kKeptFrames) {
            release(e);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace sdlfront

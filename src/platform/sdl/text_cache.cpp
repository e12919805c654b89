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

const RenderedText& TextCache::get(const engine::Text& text, double pixelsPerUnit) {
    int pixelSize = std::max(1, static_cast<int>(std::lround(text.style().size * pixelsPerUnit)));
    auto [it, fresh] = entries_.try_emplace(text.serial());
    Entry& e = it->second;
    if (fresh || e.revision != text.revision() || e.pixelSize != pixelSize ||
        !(e.colour == text.tint())) {
        release(e);
        render(text, pixelSize, e);
    }
    e.used = true;
    if (fresh) e.text = text.weak_from_this();
    return e.image;
}

void TextCache::render(const engine::Text& text, int pixelSize, Entry& e) {
    e.revision = text.revision();
    e.pixelSize = pixelSize;
    e.colour = text.tint();
    auto channel = [](int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); };
    const SDL_Color colour{channel(e.colour.r), channel(e.colour.g), channel(e.colour.b), 255};
    e.image.unitsPerPixel = text.style().size / pixelSize;
    TTF_Font* font = fonts_.get(metrics_->fonts().file(text.style().font), pixelSize);
    e.image.fontAscent = font ? TTF_FontAscent(font) : 0;
    for (const auto& line : text.lines()) {
        RenderedLine out;
        if (font && !line.text.empty()) {
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.text.c_str(), colour);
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
        }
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
        if (!text || text->removed() || e.unusedFrames > kKeptFrames) {
            release(e);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace sdlfront

#include "platform/sdl/text_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace sdlfront {

TextCache::TextCache(SDL_Renderer* renderer, std::shared_ptr<const engine::TextMetrics> metrics)
    : renderer_(renderer), metrics_(std::move(metrics)) {}

TextCache::~TextCache() {
    collect();
    dropDrawn();
    for (auto& [serial, e] : entries_) release(e);
}

void TextCache::release(Entry& e) {
    for (auto& l : e.image.lines) {
        if (l.texture) SDL_DestroyTexture(l.texture);
    }
    e.image.lines.clear();
}

TextCache::Version TextCache::versionOf(const engine::Text& text, double pixelsPerUnit) {
    return {text.revision(),
            std::max(1, static_cast<int>(std::lround(text.style().size * pixelsPerUnit))),
            text.tint()};
}

const RenderedText& TextCache::get(const engine::Text& text, double pixelsPerUnit) {
    const Version version = versionOf(text, pixelsPerUnit);
    auto [it, fresh] = entries_.try_emplace(text.serial());
    Entry& e = it->second;
    if (fresh || !(e.version == version)) {
        release(e);
        render(text, version, e);
    }
    e.used = true;
    if (fresh) e.text = text.weak_from_this();
    return e.image;
}

void TextCache::prepare(const std::vector<const engine::Text*>& texts, double pixelsPerUnit) {
    collect();
    std::vector<Wanted> wanted;
    for (const engine::Text* t : texts) {
        const Version version = versionOf(*t, pixelsPerUnit);
        auto it = entries_.find(t->serial());
        if (it != entries_.end() && it->second.version == version) continue;
        Wanted w;
        w.serial = t->serial();
        w.font = metrics_->fonts().file(t->style().font);
        for (const auto& line : t->lines()) w.lines.push_back(line.text);
        w.drawn.version = version;
        wanted.push_back(std::move(w));
    }
    if (wanted.empty()) return;
    try {
        drawing_ = std::async(std::launch::async, [this, wanted = std::move(wanted)]() mutable {
            for (Wanted& w : wanted) draw(w.font, w.lines, w.drawn);
            return std::move(wanted);
        });
    } catch (const std::system_error&) {
        // No thread to spare: get() draws them as it comes to them.
    }
}

void TextCache::collect() {
    if (!drawing_.valid()) return;
    for (Wanted& w : drawing_.get()) {
        auto [it, fresh] = drawn_.try_emplace(w.serial);
        if (!fresh) {
            for (SDL_Surface* s : it->second.lines) SDL_FreeSurface(s);
        }
        it->second = std::move(w.drawn);
    }
}

void TextCache::dropDrawn() {
    for (auto& [serial, d] : drawn_) {
        for (SDL_Surface* s : d.lines) SDL_FreeSurface(s);
    }
    drawn_.clear();
}

void TextCache::draw(const std::string& file, const std::vector<std::string>& lines, Drawn& out) {
    auto channel = [](int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); };
    const engine::Rgb& c = out.version.colour;
    const SDL_Color colour{channel(c.r), channel(c.g), channel(c.b), 255};
    TTF_Font* font = fonts_.get(file, out.version.pixelSize);
    out.fontAscent = font ? TTF_FontAscent(font) : 0;
    for (const auto& line : lines) {
        out.lines.push_back(
            font && !line.empty() ? TTF_RenderUTF8_Blended(font, line.c_str(), colour) : nullptr);
    }
}

void TextCache::render(const engine::Text& text, const Version& version, Entry& e) {
    collect();
    e.version = version;
    e.image.unitsPerPixel = text.style().size / version.pixelSize;
    Drawn d;
    auto ready = drawn_.find(text.serial());
    if (ready != drawn_.end() && ready->second.version == version) {
        d = std::move(ready->second);
        drawn_.erase(ready);
    } else {
        d.version = version;
        std::vector<std::string> lines;
        for (const auto& line : text.lines()) lines.push_back(line.text);
        draw(metrics_->fonts().file(text.style().font), lines, d);
    }
    e.image.fontAscent = d.fontAscent;
    for (SDL_Surface* s : d.lines) {
        RenderedLine out;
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
        e.image.lines.push_back(out);
    }
}

void TextCache::endFrame() {
    constexpr int kKeptFrames = 60;
    // Lines drawn ahead for a frame serve that frame only.
    collect();
    dropDrawn();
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

#include "platform/sdl/font_cache.hpp"

#include <SDL_ttf.h>

#include <iostream>

#include "engine/log.hpp"

namespace sdlfront {

FontCache::~FontCache() {
    for (auto& [key, font] : fonts_) {
        if (font) TTF_CloseFont(font);
    }
}

TTF_Font* FontCache::get(const std::string& file, int pixelSize) {
    auto key = std::make_pair(file, pixelSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);  // 72 dpi: points are pixels
    if (font) {
        // Light hinting keeps the advances close to the unhinted widths the layout was made with.
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    } else if (failed_.insert(file).second) {
        engine::logLine(std::string("cannot open the font ") + file + ": " + TTF_GetError() +
                        "; its texts are not drawn");
    }
    fonts_.emplace(key, font);
    return font;
}

}  // namespace sdlfront

#pragma once
// Reading pixels back from PNG files (the drawn assets, screenshots) for the window tests.

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/display_object.hpp"

namespace sdl_test {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

class PngPixels {
  public:
    explicit PngPixels(const std::string& file) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (!loaded) throw std::runtime_error("cannot read " + file + ": " + IMG_GetError());
        surface_.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0));
        SDL_FreeSurface(loaded);
        if (!surface_) throw std::runtime_error("cannot convert " + file);
    }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    Rgba at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width() || y >= height()) return {};
        auto* row =
            static_cast<const Uint8*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
        Uint32 px = *reinterpret_cast<const Uint32*>(row + x * 4);
        Uint8 r, g, b, a;
        SDL_GetRGBA(px, surface_->format, &r, &g, &b, &a);
        return {r, g, b, a};
    }

  private:
    struct Free {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, Free> surface_;
};

inline std::string assetFile(const std::string& name) {
    return std::string(GALDREN_ASSET_DIR) + "/" + name;
}

// Colours match within a step of rounding (scaled blits and blending may differ by one or two).
inline bool near(const engine::Rgb& a, const Rgba& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::string show(const engine::Rgb& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}
inline std::string show(const Rgba& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

}  // namespace sdl_test

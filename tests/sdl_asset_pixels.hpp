#pragma once
// Reading pixels back from PNG files (the drawn assets, screenshots) for the window tests.

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/display_object.hpp"
#include "platform/sdl/png_source.hpp"
#include "sdl_process.hpp"

namespace sdl_test {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// Read at the file's own size, every pixel is the file's own.
class PngPixels {
  public:
    explicit PngPixels(const std::string& file) {
        sdlfront::PngInfo info;
        std::string why;
        bool opaque = false;
        if (!sdlfront::readPngInfo(file, info, why))
            throw std::runtime_error("cannot read " + file + ": " + why);
        width_ = info.width;
        height_ = info.height;
        pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
        if (!sdlfront::readPngScaled(file, width_, height_, pixels_.data(), width_ * 4, opaque,
                                     why))
            throw std::runtime_error("cannot read " + file + ": " + why);
    }
    int width() const { return width_; }
    int height() const { return height_; }
    Rgba at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width() || y >= height()) return {};
        const std::uint32_t px = pixels_[static_cast<size_t>(y) * width_ + x];  // A, R, G, B
        return {static_cast<int>(px >> 16 & 255), static_cast<int>(px >> 8 & 255),
                static_cast<int>(px & 255), static_cast<int>(px >> 24)};
    }

  private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> pixels_;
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

// A window's picture as 0xRRGGBB, row by row: what the server shows, or a screenshot.
struct RgbPicture {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    bool operator==(const RgbPicture&) const = default;
    std::uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// A fresh screenshot of the frame a window run shows once it is at rest: the run was started
// with GALDREN_WINDOW_SHOT=file and writes it at its first turn with nothing to draw and nothing
// due after SIGUSR1. Nothing if none comes within 20 s or the game ends.
inline std::optional<RgbPicture> shotAtRest(Child& run, const std::string& file) {
    using namespace std::chrono_literals;
    std::error_code ec;
    std::filesystem::remove(file, ec);
    run.signal(SIGUSR1);
    for (const auto until = std::chrono::steady_clock::now() + 20s;
         !std::filesystem::exists(file);) {
        if (std::chrono::steady_clock::now() > until || run.wait(20ms) != -1) return std::nullopt;
    }
    PngPixels png(file);
    RgbPicture p;
    p.w = png.width(), p.h = png.height();
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            const Rgba c = png.at(x, y);
            p.px.push_back(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
        }
    }
    return p;
}

}  // namespace sdl_test

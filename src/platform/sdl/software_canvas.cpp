/*
 * Draws frames into a 32-bit surface in memory through SDL's software renderer and reads them back
 * as single pixels or as a PNG. The surface, the SDL renderer on it and the FrameRenderer on that
 * are made in this order and released in reverse. SDL may queue drawing commands, so pixel and
 * savePng flush them before reading the surface's memory.
 */
#include "platform/sdl/software_canvas.hpp"

#include <SDL.h>

#include <stdexcept>

#include "app/saved_file.hpp"
#include "platform/sdl/png_encode.hpp"

namespace sdlfront {

SoftwareCanvas::SoftwareCanvas(int width, int height, std::string assetDir,
                               std::shared_ptr<const engine::TextMetrics> metrics)
    : width_(width), height_(height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_)
        throw std::runtime_error(std::string("cannot make a surface: ") + SDL_GetError());
    sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) {
        // A constructor that throws skips the destructor, so the surface is freed here.
        SDL_FreeSurface(surface_);
        throw std::runtime_error(std::string("cannot make a software renderer: ") + SDL_GetError());
    }
    renderer_ =
        std::make_unique<FrameRenderer>(sdlRenderer_, std::move(assetDir), std::move(metrics));
    renderer_->setSoftwareTarget(surface_);
}

SoftwareCanvas::~SoftwareCanvas() {
    renderer_.reset();  // its textures belong to the renderer
    SDL_DestroyRenderer(sdlRenderer_);
    SDL_FreeSurface(surface_);
}

void SoftwareCanvas::render(const engine::Group& root, const engine::Screen& screen) {
    renderer_->begin(Viewport::fit(screen, width_, height_));
    renderer_->draw(root);
    renderer_->finish();
    SDL_RenderPresent(sdlRenderer_);
}

engine::Rgb SoftwareCanvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0};
    SDL_RenderFlush(sdlRenderer_);
    // pitch is in bytes and may exceed width * 4, so rows are stepped in bytes; the pixel at x = 3
    // starts 12 bytes into its row.
    auto* row =
        static_cast<const Uint8*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    Uint32 px = *reinterpret_cast<const Uint32*>(row + x * 4);
    Uint8 r, g, b;
    SDL_GetRGB(px, surface_->format, &r, &g, &b);
    return {r, g, b};
}

bool SoftwareCanvas::savePng(const std::string& file, std::string& why) const {
    SDL_RenderFlush(sdlRenderer_);
    // The whole picture is made before a byte of the file is written.
    std::string png;
    if (!encodePng(surface_->pixels, surface_->pitch, surface_->w, surface_->h, png, why)) {
        why = "cannot make the picture for " + file + ": " + why;
        return false;
    }
    // An empty reason means the file was written, so success also clears why.
    why = app::writeWholeFile(file, png);
    return why.empty();
}

}  // namespace sdlfront

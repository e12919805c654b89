#pragma once
// A frame drawn without any display: SDL's software renderer on a surface in memory, with the
// same drawing code as the window. Serves screenshots, the tests and the benchmark.

#include <memory>
#include <string>

#include "engine/display_object.hpp"
#include "engine/runtime.hpp"
#include "engine/text_metrics.hpp"
#include "platform/sdl/frame_renderer.hpp"
#include "platform/sdl/sdl_library.hpp"
#include "platform/sdl/viewport.hpp"

struct SDL_Surface;
struct SDL_Renderer;

namespace sdlfront {

class SoftwareCanvas {
  public:
    // Throws std::runtime_error when SDL cannot make the surface or its renderer.
    SoftwareCanvas(int width, int height, std::string assetDir,
                   std::shared_ptr<const engine::TextMetrics> metrics);
    ~SoftwareCanvas();
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    // Draws a whole frame of the display list, letterboxed as the window would show it.
    void render(const engine::Group& root, const engine::Screen& screen);

    int width() const { return width_; }
    int height() const { return height_; }
    engine::Rgb pixel(int x, int y) const;  // black outside the surface
    bool savePng(const std::string& file, std::string& why) const;

    // For drawing more over a frame (dialogs): begin, draw, finish.
    FrameRenderer& renderer() { return *renderer_; }

  private:
    SdlLibrary library_;
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<FrameRenderer> renderer_;
};

}  // namespace sdlfront

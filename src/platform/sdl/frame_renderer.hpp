#pragma once
// Draws display lists with an SDL renderer: the window's and the screenshots' one drawing code.
// Every object is drawn at its size in content units, through the position, rotation and scale of
// each group above it; opacities multiply down the tree and an object at opacity 0 is skipped
// with everything in it. Images take the tint as a colour modulation, rectangles are filled with
// it, texts are drawn in it, buttons show their current face with their label centred on it.

#include <SDL_rect.h>

#include <memory>
#include <string>

#include "engine/display_object.hpp"
#include "engine/text_metrics.hpp"
#include "platform/sdl/image_cache.hpp"
#include "platform/sdl/text_cache.hpp"
#include "platform/sdl/viewport.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace sdlfront {

class FrameRenderer {
  public:
    // The renderer stays the caller's and must outlive this object.
    FrameRenderer(SDL_Renderer* renderer, std::string assetDir,
                  std::shared_ptr<const engine::TextMetrics> metrics);

    // The surface a software renderer draws into, for the fills it is slow at; null for none.
    // A window's surface changes when it is resized, so set it for every frame.
    void setSoftwareTarget(SDL_Surface* target) { target_ = target; }
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Clears the whole target to black and limits drawing to the viewport's visible area.
    void begin(const Viewport& viewport);
    // Draws a group (with its own position, scale and rotation) and all its members in order.
    void draw(const engine::Group& root);
    // Ends the frame: text textures and sized images not drawn in it are released.
    void finish();

    const TextCache& texts() const { return texts_; }

  private:
    struct Affine {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        Affine then(double x, double y, double degrees, double sx, double sy) const;
        void apply(double x, double y, double& ox, double& oy) const;
    };
    struct Quad {
        double left, top, width, height;  // in the object's own units
    };
    // Where a quad lands in pixels: whole pixels when it stands upright, else turned.
    struct Placed {
        bool upright = true, flip = false;
        SDL_Rect rect{};
        SDL_FRect turned{};
        double angle = 0;
    };
    void drawObject(const engine::DisplayObject& o, const Affine& parent, double alpha);
    void drawImage(const std::string& file, const Affine& m, const Quad& q, engine::Rgb tint,
                   double alpha);
    void drawText(const engine::Text& t, const Affine& m, double alpha);
    void drawRect(const Affine& m, const Quad& q, engine::Rgb fill, double alpha);
    static bool place(const Affine& m, const Quad& q, Placed& out);
    void blit(SDL_Texture* tex, const Placed& at, engine::Rgb tint, double alpha, bool opaque);
    static Quad ownBox(const engine::DisplayObject& o);

    SDL_Renderer* renderer_;
    ImageCache images_;
    TextCache texts_;
    std::shared_ptr<const engine::TextMetrics> metrics_;
    SDL_Texture* white_ = nullptr;  // one pixel, stretched for rotated rectangles
    SDL_Surface* target_ = nullptr;
    Viewport viewport_;
};

}  // namespace sdlfront

#pragma once
// Draws display lists with an SDL renderer: the window's and the screenshots' one drawing code.
// A frame is gathered first (begin, draw, draw...) into a DrawList, which tells whether it would
// differ from the last one drawn, so the window can skip it when not; finish draws it. Images
// take the tint as a colour modulation, rectangles are filled with it, texts are drawn in it,
// buttons show their current face with their label centred on it.
//
// Drawing leaves out what cannot show: nothing is drawn beneath the topmost opaque picture that
// covers the whole visible area, and the screen is not cleared under it. With the software
// renderer, what lies beneath the topmost full-screen cover (the dimming behind a dialog) is kept
// as one picture while it stays the same, and a frame then starts from a copy of it.

#include <SDL_rect.h>
#include <SDL_stdinc.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display_object.hpp"
#include "engine/text_metrics.hpp"
#include "platform/sdl/draw_list.hpp"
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
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // The surface a software renderer draws into: opaque images and the kept layer take its
    // pixel format, so that they are copied without a conversion. A window's surface changes
    // when it is resized, so set it for every frame.
    void setSoftwareTarget(SDL_Surface* target);

    // Whether the renderer is SDL's software one (the window's surface is then its target).
    bool software() const { return software_; }

    // Starts gathering a frame for this viewport; drawing is limited to its visible area and
    // whatever lies outside it is black.
    void begin(const Viewport& viewport) { list_.begin(viewport); }
    // Adds a group (with its own position, scale and rotation) and all its members in order,
    // above what was added before.
    void draw(const engine::Group& root) { list_.add(root); }
    // Whether what was gathered would give other pixels than the last frame finished.
    bool changed() const { return list_.changed(); }
    // Draws what was gathered into the renderer's target. Text textures and image sizes not
    // drawn in it are released.
    void finish();

    // Makes a texture that a frame put off (see ImageCache::drawStraight); call when there is
    // time. False when there was nothing to do.
    bool makeDeferred() { return images_.makeDeferred(); }

    // Keeping the layer beneath the topmost cover (on by default with the software renderer);
    // off, every frame is drawn whole. For tests and the benchmark: the pixels are the same.
    void setLayerCaching(bool on);

    const TextCache& texts() const { return texts_; }
    const ImageCache& images() const { return images_; }
    // How many times the kept layer was drawn anew, and how many frames started from it.
    long layerDraws() const { return layerDraws_; }
    long layerCopies() const { return layerCopies_; }

  private:
    using Key = DrawList::Key;
    using Op = DrawList::Op;
    using View = DrawList::View;
    using What = DrawList::What;
    struct Layer {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        Uint32 format = 0;
        bool valid = false;
        View view;
        std::vector<Key> keys;
    };

    int opaqueCover();  // the index of the last op that hides all before it, or -1
    bool opaque(Op& op);
    // Draws the cover op straight into the target when its picture has no texture yet.
    bool drawCoverStraight(const Op& op, const SDL_Rect& clip);
    void paint(Op& op);
    void paintText(const Op& op);
    void blit(SDL_Texture* tex, const Placed& at, const Key& key, bool opaque);
    void fillBars();
    void fillTranslucent(const SDL_Rect& area, const Key& key);
    bool useLayer(size_t from, size_t to);
    void dropLayerTexture();
    void releaseLayer();

    SDL_Renderer* renderer_;
    bool software_ = false, layerCaching_ = false;
    ImageCache images_;
    TextCache texts_;
    DrawList list_;
    std::shared_ptr<const engine::TextMetrics> metrics_;
    SDL_Texture* white_ = nullptr;  // one pixel, stretched for rotated rectangles
    // A band of one colour for see-through fills, copied row after row: SDL blends a texture of
    // no alpha of its own at a constant alpha many times faster than it blends a fill.
    SDL_Texture* band_ = nullptr;
    int bandW_ = 0;
    engine::Rgb bandColour_;
    Uint32 targetFormat_ = 0;
    SDL_Surface* target_ = nullptr;
    int originX_ = 0, originY_ = 0;  // subtracted from every position while drawing the layer

    Layer layer_;
    std::vector<Key> candidate_;  // the layer as the frame before had it
    View candidateView_;
    long layerDraws_ = 0, layerCopies_ = 0;
};

}  // namespace sdlfront

#pragma once
// Draws display lists with an SDL renderer: the window's and the screenshots' one drawing code.
// Every object is drawn at its size in content units, through the position, rotation and scale of
// each group above it; opacities multiply down the tree and an object at opacity 0 is skipped
// with everything in it. Images take the tint as a colour modulation, rectangles are filled with
// it, texts are drawn in it, buttons show their current face with their label centred on it.
//
// A frame is gathered first (begin, draw, draw...) and drawn by finish. Gathered, it is a list
// of everything that decides its pixels, so the window can ask whether the frame would differ
// from the last one drawn and skip it when not. Drawing leaves out what cannot show: nothing is
// drawn beneath the topmost opaque picture that covers the whole visible area, and the screen is
// not cleared under it. With the software renderer, what lies beneath the topmost full-screen
// cover (the dimming behind a dialog) is kept as one picture while it stays the same, and a
// frame then starts from a copy of it.

#include <SDL_rect.h>
#include <SDL_stdinc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // The surface a software renderer draws into: opaque images and the kept layer take its
    // pixel format, so that they are copied without a conversion. A window's surface changes
    // when it is resized, so set it for every frame.
    void setSoftwareTarget(SDL_Surface* target);

    // Starts gathering a frame for this viewport; drawing is limited to its visible area and
    // whatever lies outside it is black.
    void begin(const Viewport& viewport);
    // Adds a group (with its own position, scale and rotation) and all its members in order,
    // above what was added before.
    void draw(const engine::Group& root);
    // Whether what was gathered would give other pixels than the last frame finished.
    bool changed() const;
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
    enum class What : std::uint8_t { Image, Rect, Text };
    // Everything a drawing operation's pixels depend on, compared whole between frames.
    struct Key {
        What what = What::Rect;
        Uint8 alpha = 255;
        bool upright = true, flip = false;
        int r = 0, g = 0, b = 0;
        int x = 0, y = 0, w = 0, h = 0;  // upright
        float turned[4] = {};            // turned
        double angle = 0;
        const void* image = nullptr;  // one per file for the cache's life
        std::uint64_t text = 0;       // a text's serial and revision: its content and style
        std::uint32_t revision = 0;
        double m[6] = {};  // where a text is drawn
        double anchorX = 0, anchorY = 0;
        bool operator==(const Key&) const = default;
    };
    struct Op {
        Key key;
        ImageCache::Picture picture;
        const engine::Text* text = nullptr;
        Affine m;
        Placed at;
        bool covers = false;  // upright over the whole visible area
    };
    struct View {
        double scale = 0, offsetX = 0, offsetY = 0;
        int x = 0, y = 0, w = 0, h = 0, targetW = 0, targetH = 0;
        bool operator==(const View&) const = default;
    };
    struct Layer {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        Uint32 format = 0;
        bool valid = false;
        View view;
        std::vector<Key> keys;
    };

    void gather(const engine::DisplayObject& o, const Affine& parent, double alpha);
    void addImage(const std::string& file, const Affine& m, const Quad& q, engine::Rgb tint,
                  Uint8 alpha);
    void addRect(const Affine& m, const Quad& q, engine::Rgb fill, Uint8 alpha);
    void addText(const engine::Text& t, const Affine& m, Uint8 alpha);
    void pushPlaced(Op& op);
    bool place(const Affine& m, const Quad& q, Placed& out) const;
    static Quad ownBox(const engine::DisplayObject& o);

    int opaqueCover();  // the index of the last op that hides all before it, or -1
    bool opaque(Op& op);
    // Draws the cover op straight into the target when its picture has no texture yet.
    bool drawCoverStraight(const Op& op, const SDL_Rect& clip);
    void paint(Op& op);
    void paintText(const Op& op);
    void blit(SDL_Texture* tex, const Placed& at, const Key& key, bool opaque);
    void fillBars();
    void fillTranslucent(const SDL_Rect& area, const Key& key);
    // When the frame reads a large picture (a new screen), starts reading its small pictures and
    // drawing its new texts on other threads meanwhile.
    void prepare();
    bool useLayer(size_t from, size_t to);
    void dropLayerTexture();
    void releaseLayer();
    std::vector<Key> keysOf(size_t from, size_t to) const;

    SDL_Renderer* renderer_;
    bool software_ = false, layerCaching_ = false;
    ImageCache images_;
    TextCache texts_;
    std::shared_ptr<const engine::TextMetrics> metrics_;
    SDL_Texture* white_ = nullptr;  // one pixel, stretched for rotated rectangles
    // A band of one colour for see-through fills, copied row after row: SDL blends a texture of
    // no alpha of its own at a constant alpha many times faster than it blends a fill.
    SDL_Texture* band_ = nullptr;
    int bandW_ = 0;
    engine::Rgb bandColour_;
    Uint32 targetFormat_ = 0;
    SDL_Surface* target_ = nullptr;
    Viewport viewport_;
    View view_;
    std::vector<Op> ops_;
    int originX_ = 0, originY_ = 0;  // subtracted from every position while drawing the layer

    std::vector<Key> shown_;  // the last frame finished
    View shownView_;
    bool shownAny_ = false;
    Layer layer_;
    std::vector<Key> candidate_;  // the layer as the frame before had it
    View candidateView_;
    long layerDraws_ = 0, layerCopies_ = 0;
};

}  // namespace sdlfront

#pragma once
// A frame as a list of drawing operations, gathered from display lists before anything is
// drawn: each object at its size in content units, through the position, rotation and scale of
// each group above it, with the opacities multiplied down the tree (an object at opacity 0 is
// left out with everything in it). Every operation carries a key of everything that decides its
// pixels, so two frames are compared key by key and a frame that would give the same pixels as
// the one on screen need not be drawn.

#include <SDL_rect.h>
#include <SDL_stdinc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/display_object.hpp"
#include "platform/sdl/image_cache.hpp"
#include "platform/sdl/viewport.hpp"

namespace sdlfront {

// Content units to pixels.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Affine then(double x, double y, double degrees, double sx, double sy) const;
    void apply(double x, double y, double& ox, double& oy) const;
};
// A box in an object's own units.
struct Quad {
    double left, top, width, height;
    // The object's own box, about its anchor.
    static Quad of(const engine::DisplayObject& o);
};
// Where a quad lands in pixels: whole pixels when it stands upright, else turned.
struct Placed {
    bool upright = true, flip = false;
    SDL_Rect rect{};
    SDL_FRect turned{};
    double angle = 0;
};
// False when the quad has no size on screen.
bool place(const Affine& m, const Quad& q, Placed& out);

class DrawList {
  public:
    enum class What : std::uint8_t { Image, Rect, Text };
    // Everything an operation's pixels depend on.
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
        const engine::Text* text = nullptr;  // the display list's, valid until the next begin
        Affine m;
        Placed at;
        bool covers = false;  // upright over the whole visible area
    };
    // The viewport as far as it decides pixels.
    struct View {
        double scale = 0, offsetX = 0, offsetY = 0;
        int x = 0, y = 0, w = 0, h = 0, targetW = 0, targetH = 0;
        bool operator==(const View&) const = default;
    };

    // Pictures are looked up in images, which must outlive the list.
    explicit DrawList(ImageCache& images) : images_(images) {}

    // Starts a frame for this viewport.
    void begin(const Viewport& viewport);
    // Adds a group and all its members in order, above what was added before.
    void add(const engine::Group& root);
    // Whether the frame would give other pixels than the one last marked shown.
    bool changed() const;
    void markShown();

    const Viewport& viewport() const { return viewport_; }
    const View& view() const { return view_; }
    std::vector<Op>& ops() { return ops_; }
    std::vector<Key> keys(size_t from, size_t to) const;

  private:
    void gather(const engine::DisplayObject& o, const Affine& parent, double alpha);
    void addImage(const std::string& file, const Affine& m, const Quad& q, engine::Rgb tint,
                  Uint8 alpha);
    void addRect(const Affine& m, const Quad& q, engine::Rgb fill, Uint8 alpha);
    void addText(const engine::Text& t, const Affine& m, Uint8 alpha);
    void pushPlaced(Op& op);

    ImageCache& images_;
    Viewport viewport_;
    View view_;
    std::vector<Op> ops_;
    std::vector<Key> shown_;
    View shownView_;
    bool shownAny_ = false;
};

}  // namespace sdlfront

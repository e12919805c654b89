#pragma once
// A float RGBA raster addressed in content units. The same drawing code run on canvases of
// scale 1, 2 and 4 yields the base, @2x and @4x images as true renderings, not resamplings.

#include <vector>

#include "color.hpp"
#include "shapes.hpp"

namespace assets {

class Paint {
  public:
    static Paint solid(Color c) { return Paint(c, {0, 0}, c, {0, 1}); }
    static Paint linear(Vec2 from, Color fromColor, Vec2 to, Color toColor) {
        return Paint(fromColor, from, toColor, to);
    }
    Color at(Vec2 p) const;

  private:
    Paint(Color a, Vec2 from, Color b, Vec2 to) : a_(a), b_(b), from_(from), to_(to) {}
    Color a_, b_;
    Vec2 from_, to_;
};

class Canvas {
  public:
    Canvas(int width, int height, int scale);

    int width() const { return width_; }    // content units
    int height() const { return height_; }  // content units
    int scale() const { return scale_; }
    int pixelWidth() const { return width_ * scale_; }
    int pixelHeight() const { return height_ * scale_; }

    // softness widens the edge to that many content units: soft shadows and glows.
    void fill(const Shape& shape, const Paint& paint, float softness = 0);
    void fill(const Shape& shape, Color color, float softness = 0) {
        fill(shape, Paint::solid(color), softness);
    }
    // Lays a colour on through a coverage (0..1) per pixel, row by row over the whole canvas:
    // what a font rasteriser hands back.
    void fillMask(const std::vector<float>& coverage, Color color);

    Color pixel(int px, int py) const;  // straight alpha

  private:
    int width_, height_, scale_;
    std::vector<Color> premultiplied_;  // so that source-over stays one multiply-add
};

}  // namespace assets

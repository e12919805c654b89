/*
 * Turns shapes given as signed distances into pixels. Canvas::fill finds the pixels a shape can
 * touch, derives a coverage from the distance at each pixel's centre, asks the paint for the
 * colour there and hands both to blend. The buffer holds premultiplied colours throughout, while
 * paints, masks and the result of pixel use straight alpha.
 */
#include "canvas.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assets {
namespace {

// src is straight and dst premultiplied. White at alpha 0.5 with coverage 0.5 adds 0.25 to each
// channel and keeps 0.75 of what was there; an opaque dst stays opaque.
void blend(Color& dst, Color src, float coverage) {
    const float a = src.a * coverage;
    dst = {src.r * a + dst.r * (1 - a), src.g * a + dst.g * (1 - a), src.b * a + dst.b * (1 - a),
           a + dst.a * (1 - a)};
}

}  // namespace

Color Paint::at(Vec2 p) const {
    const Vec2 axis = to_ - from_;
    const float len2 = dot(axis, axis);
    // The point is projected onto the axis: from (0, 0) to (0, 100), the point (30, 25) gives 2500
    // / 10000 = 0.25. Beyond the ends the end colours go on, and an axis of no length gives the
    // first colour instead of dividing by zero.
    const float t = len2 > 0 ? std::clamp(dot(p - from_, axis) / len2, 0.0f, 1.0f) : 0.0f;
    return mix(a_, b_, t);
}

Canvas::Canvas(int width, int height, int scale) : width_(width), height_(height), scale_(scale) {
    if (width <= 0 || height <= 0 || scale <= 0) throw std::invalid_argument("empty canvas");
    premultiplied_.assign(static_cast<std::size_t>(pixelWidth()) * pixelHeight(),
                          Color{0, 0, 0, 0});
}

void Canvas::fill(const Shape& shape, const Paint& paint, float softness) {
    const float s = static_cast<float>(scale_);
    // At least one pixel of ramp so that hard edges are anti-aliased rather than stepped.
    const float edge = std::max(1.0f / s, softness);
    const Bounds b = shape.bounds();
    // Clipping to the canvas lets shapes hang over its edges; one wholly outside leaves an empty
    // range and draws nothing.
    const int px0 = std::max(0, static_cast<int>(std::floor((b.x0 - edge) * s)));
    const int py0 = std::max(0, static_cast<int>(std::floor((b.y0 - edge) * s)));
    const int px1 = std::min(pixelWidth(), static_cast<int>(std::ceil((b.x1 + edge) * s)));
    const int py1 = std::min(pixelHeight(), static_cast<int>(std::ceil((b.y1 + edge) * s)));
    // Distances grow no faster than the point moves, so one sample at a tile's centre tells
    // whether the whole tile is outside or inside the edge ramp; only edge tiles cost per pixel.
    constexpr int kTile = 8;
    for (int ty = py0; ty < py1; ty += kTile) {
        for (int tx = px0; tx < px1; tx += kTile) {
            const int tx1 = std::min(tx + kTile, px1);
            const int ty1 = std::min(ty + kTile, py1);
            const Vec2 mid{static_cast<float>(tx + tx1) / 2 / s,
                           static_cast<float>(ty + ty1) / 2 / s};
            // Half the tile's diagonal: a full tile at scale 1 gives 5.66, so with an edge of 1 it
            // is skipped from d = 6.16 and solid from -6.16.
            const float reach =
                std::hypot(static_cast<float>(tx1 - tx), static_cast<float>(ty1 - ty)) / 2 / s;
            const float d = shape.distance(mid);
            if (d - reach >= edge / 2) continue;
            const bool inside = d + reach <= -edge / 2;
            for (int py = ty; py < ty1; ++py) {
                for (int px = tx; px < tx1; ++px) {
                    const Vec2 p{(static_cast<float>(px) + 0.5f) / s,
                                 (static_cast<float>(py) + 0.5f) / s};
                    // The outline itself gets 0.5, and the ramp reaches half an edge to either
                    // side. At scale 2 the edge is 0.5, so a distance of 0.125 gives 0.25.
                    const float coverage =
                        inside ? 1.0f : std::clamp(0.5f - shape.distance(p) / edge, 0.0f, 1.0f);
                    if (coverage <= 0) continue;
                    blend(premultiplied_[static_cast<std::size_t>(py) * pixelWidth() + px],
                          paint.at(p), coverage);
                }
            }
        }
    }
}

// The mask counts pixels, not content units, and its values must not exceed 1, or blend would
// weigh dst negatively.
void Canvas::fillMask(const std::vector<float>& coverage, Color color) {
    if (coverage.size() != premultiplied_.size()) throw std::invalid_argument("mask size");
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        if (coverage[i] > 0) blend(premultiplied_[i], color, coverage[i]);
    }
}

Color Canvas::pixel(int px, int py) const {
    // px must stay below pixelWidth(): at checks only the whole buffer, so a larger px can land in
    // a later row.
    const Color& c = premultiplied_.at(static_cast<std::size_t>(py) * pixelWidth() + px);
    if (c.a <= 0) return {0, 0, 0, 0};
    return {c.r / c.a, c.g / c.a, c.b / c.a, c.a};
}

}  // namespace assets

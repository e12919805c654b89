/*
 * Builds each shape as a bounding box paired with a function that measures how far a point is from
 * the edge. The basic shapes do the measuring themselves, star passes its corners to polygon, and
 * outline, grown and unite wrap the functions of existing shapes. Captures are by value, so a
 * shape does not depend on the arguments it was made from.
 */
#include "shapes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace assets {
namespace {

float length(Vec2 v) {
    return std::sqrt(dot(v, v));
}

Bounds expanded(Bounds b, float by) {
    return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by};
}

}  // namespace

Shape circle(Vec2 centre, float radius) {
    return Shape({centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius},
                 [=](Vec2 p) { return length(p - centre) - radius; });
}

// The radius should be at most half the shorter side, or the inner box held in half gets a
// negative size.
Shape roundRect(float x, float y, float width, float height, float radius) {
    const Vec2 centre{x + width / 2, y + height / 2};
    const Vec2 half{width / 2 - radius, height / 2 - radius};
    return Shape({x, y, x + width, y + height}, [=](Vec2 p) {
        const Vec2 q{std::abs(p.x - centre.x) - half.x, std::abs(p.y - centre.y) - half.y};
        const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        // The first term measures outside the inner box, the second inside it. For a 10 by 10
        // square at the origin with radius 2, half is (3, 3); the point (10, 5) gives q = (2, -3),
        // so 2 + 0 - 2 = 0, right on the edge.
        return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    });
}

Shape line(Vec2 from, Vec2 to, float thickness) {
    const float r = thickness / 2;
    const Bounds box{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
                     std::max(from.y, to.y)};
    return Shape(expanded(box, r), [=](Vec2 p) {
        const Vec2 along = to - from;
        const float len2 = dot(along, along);
        // The projection is clamped to the segment, which makes the round caps. When both ends
        // coincide, t stays 0 to avoid dividing by zero, and the line becomes a dot.
        const float t = len2 > 0 ? std::clamp(dot(p - from, along) / len2, 0.0f, 1.0f) : 0.0f;
        return length(p - (from + along * t)) - r;
    });
}

Shape polygon(std::vector<Vec2> points) {
    Bounds box{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
               std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (Vec2 v : points) {
        box = {std::min(box.x0, v.x), std::min(box.y0, v.y), std::max(box.x1, v.x),
               std::max(box.y1, v.y)};
    }
    // At least one point is needed, since the function starts from pts[0].
    return Shape(box, [pts = std::move(points)](Vec2 p) {
        // Nearest edge gives the magnitude; counting edge crossings gives the sign.
        float best = dot(p - pts[0], p - pts[0]);
        float sign = 1;
        // j trails i and starts at the last point, so the loop also covers the closing edge.
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Vec2 e = pts[j] - pts[i];
            const Vec2 w = p - pts[i];
            const float t = std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
            const Vec2 b = w - e * t;
            best = std::min(best, dot(b, b));
            // One end is tested with >= and the other with <, so a corner at exactly p's height is
            // not counted for both edges that pass through it. Each crossing flips the sign; an
            // odd number means inside.
            const bool above = p.y >= pts[i].y;
            const bool below = p.y < pts[j].y;
            const bool left = e.x * w.y > e.y * w.x;
            if ((above && below && left) || (!above && !below && !left)) sign = -sign;
        }
        return sign * std::sqrt(best);
    });
}

Shape star(Vec2 centre, float outer, float inner, int points) {
    constexpr float kPi = 3.14159265f;
    std::vector<Vec2> corners;
    for (int i = 0; i < points * 2; ++i) {
        // Corners alternate between outer and inner radius. Five points give ten corners 36
        // degrees apart, and since y grows downwards, starting at minus a quarter turn puts the
        // first at the top.
        const float angle = static_cast<float>(i) * kPi / static_cast<float>(points) - kPi / 2;
        const float r = i % 2 == 0 ? outer : inner;
        corners.push_back(centre + Vec2{std::cos(angle) * r, std::sin(angle) * r});
    }
    return polygon(std::move(corners));
}

Shape outline(Shape shape, float width) {
    // Half the band lies outside the original edge, so the box grows by only half the width.
    return Shape(expanded(shape.bounds(), width / 2),
                 [=](Vec2 p) { return std::abs(shape.distance(p)) - width / 2; });
}

Shape grown(Shape shape, float radius) {
    return Shape(expanded(shape.bounds(), radius),
                 [=](Vec2 p) { return shape.distance(p) - radius; });
}

// Needs at least one part. Taking the smallest distance keeps the sign right, though inside an
// overlap it can understate the depth.
Shape unite(std::vector<Shape> parts) {
    Bounds box = parts.front().bounds();
    for (const Shape& s : parts) {
        const Bounds b = s.bounds();
        box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1),
               std::max(box.y1, b.y1)};
    }
    return Shape(box, [ps = std::move(parts)](Vec2 p) {
        float d = std::numeric_limits<float>::max();
        for (const Shape& s : ps) d = std::min(d, s.distance(p));
        return d;
    });
}

}  // namespace assets

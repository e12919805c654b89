#pragma once
// Shapes as signed distance functions in content units (negative inside). The canvas turns the
// distance at each pixel centre into coverage, which gives anti-aliased edges at any scale from
// one description.

#include <functional>
#include <vector>

namespace assets {

struct Vec2 {
    float x = 0, y = 0;
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
constexpr float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

struct Bounds {
    float x0, y0, x1, y1;
};

class Shape {
  public:
    using Distance = std::function<float(Vec2)>;
    Shape(Bounds bounds, Distance distance) : bounds_(bounds), distance_(std::move(distance)) {}

    Bounds bounds() const { return bounds_; }
    float distance(Vec2 p) const { return distance_(p); }

  private:
    Bounds bounds_;
    Distance distance_;
};

Shape circle(Vec2 centre, float radius);
Shape roundRect(float x, float y, float width, float height, float radius);
Shape line(Vec2 from, Vec2 to, float thickness);  // round caps, so joined lines meet cleanly
Shape polygon(std::vector<Vec2> points);          // any simple polygon, convex or not
Shape star(Vec2 centre, float outer, float inner, int points);  // first point straight up
Shape outline(Shape shape, float width);  // a band of the given width along the edge
Shape grown(Shape shape, float radius);   // rounds every corner by pushing the edge out
Shape unite(std::vector<Shape> parts);    // one shape, so overlaps show no seams

}  // namespace assets

#include "button_faces.hpp"

#include "palette.hpp"

namespace assets {

namespace {
constexpr float kLipDepth = 3;  // how far a key travels when pressed
}

Vec2 raisedFace(Canvas& canvas, float radius, Color face, Color lip, bool pressed) {
    const auto w = static_cast<float>(canvas.width());
    const auto h = static_cast<float>(canvas.height());
    // Half a unit of margin keeps the anti-aliased rim inside the image.
    const float faceHeight = h - 1 - kLipDepth;
    canvas.fill(roundRect(0.5f, 0.5f + kLipDepth, w - 1, faceHeight, radius), lip);
    const float top = pressed ? kLipDepth : 0.5f;
    // Toward the lip colour rather than black, so a pressed face stays warm instead of greying.
    const Color body = pressed ? mix(face, lip, 0.3f) : face;
    canvas.fill(roundRect(0.5f, top, w - 1, faceHeight, radius),
                Paint::linear({0, top}, lighter(body, 0.18f), {0, top + faceHeight}, body));
    return {w / 2, top + faceHeight / 2};
}

Vec2 badge(Canvas& canvas, Color base, bool pressed) {
    const auto w = static_cast<float>(canvas.width());
    const auto h = static_cast<float>(canvas.height());
    const float radius = w / 2 - 2;
    const Vec2 rest{w / 2, h / 2 - 1};
    const Vec2 centre = pressed ? rest + Vec2{0, 1} : rest;
    canvas.fill(circle(rest + Vec2{0, pressed ? 1.0f : 1.5f}, radius), palette::kShadow,
                pressed ? 1.0f : 2.0f);
    const Color body = pressed ? darker(base, 0.15f) : base;
    canvas.fill(circle(centre, radius),
                Paint::linear(centre - Vec2{0, radius}, lighter(body, 0.22f),
                              centre + Vec2{0, radius}, body));
    canvas.fill(outline(circle(centre, radius - 0.6f), 1.2f), darker(body, 0.18f));
    return centre;
}

Color glyphColor() {
    return palette::kCream;
}

}  // namespace assets

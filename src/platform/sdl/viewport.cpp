/*
 * Fits the visible area by the smaller of the two ratios and derives the offsets that put the
 * content point (originX, originY) on its top left corner.
 */
#include "platform/sdl/viewport.hpp"

#include <algorithm>
#include <cmath>

namespace sdlfront {

Viewport Viewport::fit(const engine::Screen& screen, int targetWidth, int targetHeight) {
    Viewport v;
    v.targetWidth_ = std::max(1, targetWidth);
    v.targetHeight_ = std::max(1, targetHeight);
    double visW = std::max(1e-6, screen.width - 2 * screen.originX);
    double visH = std::max(1e-6, screen.height - 2 * screen.originY);
    // A visible area of 320 by 480 in 1000 by 960 pixels has the ratios 3.125 and 2: scale 2, left
    // 180, top 0.
    v.scale_ = std::min(v.targetWidth_ / visW, v.targetHeight_ / visH);
    double left = (v.targetWidth_ - visW * v.scale_) / 2;
    double top = (v.targetHeight_ - visH * v.scale_) / 2;
    v.offsetX_ = left - screen.originX * v.scale_;
    v.offsetY_ = top - screen.originY * v.scale_;
    int x0 = static_cast<int>(std::lround(left)), y0 = static_cast<int>(std::lround(top));
    // The edges are rounded, not the width: 10.4 to 30.7 becomes 10 to 31, 21 wide.
    int x1 = static_cast<int>(std::lround(left + visW * v.scale_));
    int y1 = static_cast<int>(std::lround(top + visH * v.scale_));
    v.visible_ = {x0, y0, x1 - x0, y1 - y0};
    return v;
}

}  // namespace sdlfront

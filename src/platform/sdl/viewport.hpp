#pragma once
// Where the content units land in a target of some pixels. The target shows the visible area of
// the display configuration (the content area and the margins beyond it that the screen's shape
// adds), scaled by one factor to fit whole and centred; what is left over are black bars. At the
// session's own pixel size the visible area fills the target exactly.

#include "engine/runtime.hpp"

namespace sdlfront {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Viewport {
  public:
    static Viewport fit(const engine::Screen& screen, int targetWidth, int targetHeight);

    double scale() const { return scale_; }  // pixels per content unit
    double toPixelX(double x) const { return offsetX_ + x * scale_; }
    double toPixelY(double y) const { return offsetY_ + y * scale_; }
    double toContentX(double px) const { return (px - offsetX_) / scale_; }
    double toContentY(double py) const { return (py - offsetY_) / scale_; }
    // The visible area in target pixels; drawing is clipped to it.
    const PixelRect& visible() const { return visible_; }
    int targetWidth() const { return targetWidth_; }
    int targetHeight() const { return targetHeight_; }

  private:
    double scale_ = 1, offsetX_ = 0, offsetY_ = 0;
    PixelRect visible_;
    int targetWidth_ = 0, targetHeight_ = 0;
};

}  // namespace sdlfront

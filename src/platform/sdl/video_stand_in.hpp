#pragma once
// What the desktop shows for a rewarded video: the whole visible area covered, a title, a line
// saying when the reward comes, a progress bar and the seconds left.

#include <memory>

#include "engine/display_object.hpp"
#include "engine/runtime.hpp"
#include "engine/text_metrics.hpp"

namespace sdlfront {

class VideoStandIn {
  public:
    VideoStandIn(const engine::Screen& screen, std::shared_ptr<const engine::TextMetrics> metrics,
                 double durationMs);

    const engine::Group& view() const { return *view_; }
    // Moves the bar on; returns true once the whole duration has passed.
    bool advance(double ms);
    double progress() const;  // 0 to 1

  private:
    std::shared_ptr<engine::Group> view_;
    std::shared_ptr<engine::Rect> fill_;
    std::shared_ptr<engine::Text> left_;
    double duration_, elapsed_ = 0, barWidth_;
};

}  // namespace sdlfront

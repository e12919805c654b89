/*
 * Builds the whole picture once, in content units; after that advance() adds time and changes just
 * the fill's width and the seconds left. Both are worked out from elapsed_ and duration_, so they
 * cannot drift apart.
 */
#include "platform/sdl/video_stand_in.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace sdlfront {

namespace {
const char* kFont = "KeepCalm-Medium";

std::string secondsLeft(double ms) {
    // Rounded up, so 2001 ms reads "3 seconds", 1000 ms "1 second", and 0 shows only once the time
    // is up.
    int s = static_cast<int>(std::ceil(std::max(0.0, ms) / 1000));
    return std::to_string(s) + (s == 1 ? " second" : " seconds");
}
}  // namespace

// The duration is at least 1 ms, since progress() divides by it.
VideoStandIn::VideoStandIn(const engine::Screen& s,
                           std::shared_ptr<const engine::TextMetrics> metrics, double durationMs)
    : view_(engine::Group::make()), duration_(std::max(1.0, durationMs)) {
    // The visible area runs from originX to width - originX: with width 320 and originX -20 it is
    // 360 wide, still centred on 160.
    const double visW = s.width - 2 * s.originX, visH = s.height - 2 * s.originY;
    const double cx = s.width / 2, cy = s.height / 2;
    barWidth_ = std::min(220.0, visW - 60);

    auto cover = engine::Rect::make(visW, visH, {12, 14, 20});
    cover->setPosition(cx, cy);
    view_->insert(cover);
    auto title = engine::Text::make(metrics, "Rewarded video", {kFont, 22, 0});
    title->setTint({255, 255, 255});
    title->setPosition(cx, cy - 50);
    view_->insert(title);
    auto note = engine::Text::make(metrics, "The coins come when it ends.", {kFont, 13, 0});
    note->setTint({170, 175, 185});
    note->setPosition(cx, cy - 20);
    view_->insert(note);
    auto track = engine::Rect::make(barWidth_, 12, {60, 64, 74});
    track->setPosition(cx, cy + 20);
    view_->insert(track);
    fill_ = engine::Rect::make(0, 12, {240, 190, 60});
    // Anchored at its left edge, so that it grows to the right alone.
    fill_->setAnchor(0, 0.5);
    fill_->setPosition(cx - barWidth_ / 2, cy + 20);
    view_->insert(fill_);
    left_ = engine::Text::make(metrics, secondsLeft(duration_), {kFont, 13, 0});
    left_->setTint({200, 204, 212});
    left_->setPosition(cx, cy + 48);
    view_->insert(left_);
}

double VideoStandIn::progress() const {
    return std::min(1.0, elapsed_ / duration_);
}

bool VideoStandIn::advance(double ms) {
    // A negative step counts as none, so the bar never runs backwards.
    elapsed_ += std::max(0.0, ms);
    fill_->setSize(barWidth_ * progress(), 12);
    left_->setText(secondsLeft(duration_ - elapsed_));
    return elapsed_ >= duration_;
}

}  // namespace sdlfront

#pragma once
// Turns SDL's mouse and finger events into the single touch the engine knows: down, moves while
// down, up, and a cancel when the window takes the touch away. One pointer at a time: a second
// finger, or the mouse while a finger is down, is ignored, and the mouse events that SDL makes up
// from fingers are dropped in favour of the finger events themselves. Of the keyboard, the keys
// the game answers: Enter (either one) and Escape.

#include <SDL_events.h>

#include <optional>

#include "engine/display_object.hpp"

namespace sdlfront {

struct PointerEvent {
    engine::TouchPhase phase;
    double x, y;  // drawable pixels
};

class InputMapper {
  public:
    // The window's size in its own coordinates (mouse events) and its drawable in pixels; they
    // differ on high-density screens.
    void setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    std::optional<PointerEvent> map(const SDL_Event& ev);
    // A key pressed; a held key's repeats are not presses.
    static std::optional<engine::Key> key(const SDL_Event& ev);
    // Ends the touch in progress, if any, as cancelled, at its last point.
    std::optional<PointerEvent> cancel();
    bool down() const { return source_ != Source::None; }

  private:
    enum class Source { None, Mouse, Finger };
    PointerEvent at(engine::TouchPhase phase, double x, double y);
    Source source_ = Source::None;
    SDL_FingerID finger_ = 0;
    double lastX_ = 0, lastY_ = 0;
    double mouseToPixelX_ = 1, mouseToPixelY_ = 1;
    int drawableW_ = 1, drawableH_ = 1;
};

}  // namespace sdlfront

#pragma once
// The application's system events from the window's: losing the focus or being minimised
// suspends, getting both back resumes. Each change is told once, however many window events
// make it.

#include <optional>

#include "engine/runtime.hpp"

namespace sdlfront {

class Lifecycle {
  public:
    // Takes an SDL_WindowEventID; returns the system event to deliver, if the state changed.
    std::optional<engine::SystemEventType> onWindowEvent(int windowEvent);
    bool suspended() const { return !focused_ || minimised_; }

  private:
    bool focused_ = true, minimised_ = false;
};

}  // namespace sdlfront

/*
 * Reduces a stream of mouse and finger events to one touch in drawable pixels. The state is which
 * device holds the touch: a press claims it only when it is free, moves and releases count only
 * from the holder, and an end or a cancel frees it. Sizes have to be set before events are mapped,
 * and again when the window changes, or points come out in the wrong scale.
 */
#include "platform/sdl/input_mapper.hpp"

#include <SDL_mouse.h>
#include <SDL_touch.h>

#include <algorithm>

namespace sdlfront {

void InputMapper::setSizes(int windowWidth, int windowHeight, int drawableWidth,
                           int drawableHeight) {
    // Clamping to 1 keeps a zero size from causing a division by zero below. A window 800 wide
    // with a drawable 1600 wide gives a factor of 2, so a mouse x of 100 becomes 200.
    drawableW_ = std::max(1, drawableWidth);
    drawableH_ = std::max(1, drawableHeight);
    mouseToPixelX_ = static_cast<double>(drawableW_) / std::max(1, windowWidth);
    mouseToPixelY_ = static_cast<double>(drawableH_) / std::max(1, windowHeight);
}

std::optional<engine::Key> InputMapper::key(const SDL_Event& ev) {
    if (ev.type != SDL_KEYDOWN || ev.key.repeat != 0) return std::nullopt;
    switch (ev.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return engine::Key::Enter;
        case SDLK_ESCAPE:
            return engine::Key::Escape;
        default:
            return std::nullopt;
    }
}

// Remembers the point so that a later cancel, which has no event of its own, can report it.
PointerEvent InputMapper::at(engine::TouchPhase phase, double x, double y) {
    lastX_ = x;
    lastY_ = y;
    if (phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Cancelled) {
        source_ = Source::None;
    }
    return {phase, x, y};
}

std::optional<PointerEvent> InputMapper::map(const SDL_Event& ev) {
    using engine::TouchPhase;
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const auto& b = ev.button;
            if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return std::nullopt;
            double x = b.x * mouseToPixelX_, y = b.y * mouseToPixelY_;
            if (ev.type == SDL_MOUSEBUTTONDOWN && source_ == Source::None) {
                source_ = Source::Mouse;
                return at(TouchPhase::Began, x, y);
            }
            // A release whose press was ignored, or whose touch was already cancelled, finds
            // another source here and is dropped.
            if (ev.type == SDL_MOUSEBUTTONUP && source_ == Source::Mouse)
                return at(TouchPhase::Ended, x, y);
            return std::nullopt;
        }
        case SDL_MOUSEMOTION: {
            const auto& m = ev.motion;
            if (m.which == SDL_TOUCH_MOUSEID || source_ != Source::Mouse) return std::nullopt;
            return at(TouchPhase::Moved, m.x * mouseToPixelX_, m.y * mouseToPixelY_);
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const auto& f = ev.tfinger;
            // SDL gives finger positions as fractions of the window, so 0.5 on a drawable 1600
            // wide is 800.
            double x = f.x * drawableW_, y = f.y * drawableH_;
            if (ev.type == SDL_FINGERDOWN) {
                if (source_ != Source::None) return std::nullopt;
                source_ = Source::Finger;
                finger_ = f.fingerId;
                return at(TouchPhase::Began, x, y);
            }
            if (source_ != Source::Finger || f.fingerId != finger_) return std::nullopt;
            return at(ev.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, x, y);
        }
        default:
            return std::nullopt;
    }
}

std::optional<PointerEvent> InputMapper::cancel() {
    if (source_ == Source::None) return std::nullopt;
    return at(engine::TouchPhase::Cancelled, lastX_, lastY_);
}

}  // namespace sdlfront

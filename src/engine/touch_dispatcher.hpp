#pragma once
// Delivers a single finger's touches to the display list. Each kind of listener (buttons and
// touch handlers on one side, tap handlers on the other) gets the touch on the topmost visible
// object under the finger that has a listener of its kind, and it stops there. Objects without
// a listener let touches through; objects at opacity 0 take none.
//
// A button takes the finger on the way down: it shows its pressed face while the finger stays
// over it, calls its press handler on the way down and its release handler when the finger is
// lifted over it. Touch handlers without a button get every phase at the point where it happens.

#include <memory>

#include "engine/display_object.hpp"

namespace engine {

class TouchDispatcher {
  public:
    explicit TouchDispatcher(Group& stage) : stage_(stage) {}
    void deliver(const TouchEvent& ev);
    // Forgets the finger in progress without calling anything: a button shows its normal face
    // and will not be released, no tap completes.
    void abandon();
    // The topmost visible object under a point that takes this kind of touch, or null.
    DisplayObject* topmost(double x, double y, bool tap) const;
    // The topmost visible object whose shortcut is this key, or null.
    DisplayObject* shortcut(Key key) const;

    // How far a finger may travel between down and up and still count as a tap.
    static constexpr double kTapSlop = 10.0;

  private:
    Group& stage_;
    std::weak_ptr<Button> focus_;
    std::weak_ptr<DisplayObject> tapTarget_;
    double downX_ = 0, downY_ = 0;
};

}  // namespace engine

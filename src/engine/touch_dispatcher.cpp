/*
 * Turns one finger's phases into calls on the display list. The down phase searches the stage
 * twice, once for a tap target and once for a button or touch handler, and remembers the tap
 * target and the button weakly, so an object destroyed meanwhile drops out. Later phases go to the
 * remembered button or, without one, to what lies under the finger now. Lifting settles the button
 * or touch handler first and the tap after it.
 */
#include "engine/touch_dispatcher.hpp"

#include <cmath>

namespace engine {

namespace {
// A button counts even with no handlers set, so it stops a touch from reaching what lies beneath
// it.
bool takes(const DisplayObject& o, bool tap) {
    if (tap) return bool(o.onTap);
    return o.kind() == Kind::Button || bool(o.onTouch);
}

// The topmost visible object that matches; groups are searched, never matched.
template <typename Matches>
DisplayObject* search(const Group& g, const Matches& matches) {
    if (g.removed() || g.opacity() <= 0) return nullptr;
    const auto& members = g.members();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        DisplayObject* o = it->get();
        if (o->removed() || o->opacity() <= 0) continue;
        if (o->kind() == Kind::Group) {
            if (auto* hit = search(static_cast<const Group&>(*o), matches)) return hit;
            continue;
        }
        if (matches(*o)) return o;
    }
    return nullptr;
}
}  // namespace

DisplayObject* TouchDispatcher::topmost(double x, double y, bool tap) const {
    return search(stage_,
                  [&](const DisplayObject& o) { return takes(o, tap) && o.contains(x, y); });
}

DisplayObject* TouchDispatcher::shortcut(Key key) const {
    if (key == Key::None) return nullptr;
    return search(stage_, [key](const DisplayObject& o) { return o.shortcut == key; });
}

void TouchDispatcher::abandon() {
    if (auto button = focus_.lock()) button->pressed_ = false;
    focus_.reset();
    tapTarget_.reset();
}

void TouchDispatcher::deliver(const TouchEvent& ev) {
    // Handlers may remove objects; hold what is being called.
    if (ev.phase == TouchPhase::Began) {
        abandon();  // a finger whose end never came
        downX_ = ev.x;
        downY_ = ev.y;
        DisplayObject* tapHit = topmost(ev.x, ev.y, true);
        tapTarget_ = tapHit ? tapHit->weak_from_this() : std::weak_ptr<DisplayObject>();
        DisplayObject* hit = topmost(ev.x, ev.y, false);
        if (!hit) return;
        ObjectPtr keep = hit->shared_from_this();
        if (hit->kind() == Kind::Button) {
            auto button = std::static_pointer_cast<Button>(keep);
            // focus_ and tapTarget_ are both set before the handler runs, so an abandon() from
            // inside it drops the release and the tap.
            focus_ = button;
            button->pressed_ = true;
            if (button->spec_.onPress) {
                // A copy is called, since the handler may replace or destroy the one stored in the
                // spec.
                auto fn = button->spec_.onPress;
                fn();
            }
        } else if (hit->onTouch) {
            auto fn = hit->onTouch;
            fn(ev);
        }
        return;
    }

    if (auto button = focus_.lock()) {
        bool over = button->visibleOnStage() && button->contains(ev.x, ev.y);
        if (ev.phase == TouchPhase::Moved) {
            button->pressed_ = over;
            return;
        }
        button->pressed_ = false;
        focus_.reset();
        if (ev.phase == TouchPhase::Ended && over && button->spec_.onRelease) {
            auto fn = button->spec_.onRelease;
            fn();
        }
    } else {
        // A finger that slides onto a button it did not press gets no reaction, and that button
        // still hides touch handlers beneath it.
        DisplayObject* hit = topmost(ev.x, ev.y, false);
        if (hit && hit->kind() != Kind::Button && hit->onTouch) {
            ObjectPtr keep = hit->shared_from_this();
            auto fn = hit->onTouch;
            fn(ev);
        }
    }

    if (ev.phase == TouchPhase::Ended) {
        auto target = tapTarget_.lock();
        tapTarget_.reset();
        // Measured straight from the down point to the up point: 6 across and 8 down gives 10 and
        // still counts.
        bool near = std::hypot(ev.x - downX_, ev.y - downY_) <= kTapSlop;
        if (target && near && target->onTap && target->visibleOnStage() &&
            target->contains(ev.x, ev.y)) {
            auto fn = target->onTap;
            fn();
        }
    } else if (ev.phase == TouchPhase::Cancelled) {
        tapTarget_.reset();
    }
}

}  // namespace engine

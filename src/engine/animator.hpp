#pragma once
// Value animation: moves properties of a display object to targets over a time. A direct set of
// a property drops it from any running transition; a transition left with nothing to move ends
// without calling its completion, and so does one whose object was removed. One started with no
// targets moves nothing and completes after its time.
//
// A transition's end is worked out once, when it starts; it is done exactly when the clock has
// reached that end (never by its progress coming out at 1), and the same end is what nextEnd
// reports, so a clock brought to it always finishes it.

#include <functional>
#include <memory>
#include <vector>

#include "engine/clock.hpp"
#include "engine/display_object.hpp"

namespace engine {

enum class Easing { Linear, OutQuad, InOutQuad };

struct Target {
    Prop prop;
    double value;
};

class Animator {
  public:
    void to(const ObjectPtr& obj, std::vector<Target> targets, Ticks duration, Ticks now,
            std::function<void()> onComplete = nullptr, Easing easing = Easing::Linear);
    // Brings every transition to time now; completions run in the order transitions were started.
    void update(Ticks now);
    // The earliest end among running transitions, or a negative number if none runs.
    Ticks nextEnd() const;

  private:
    struct Track {
        Prop prop;
        double from, to;
        std::uint32_t generation;
        bool live = true;
    };
    struct Transition {
        std::weak_ptr<DisplayObject> obj;
        std::vector<Track> tracks;
        Ticks start, end;
        Easing easing;
        std::function<void()> onComplete;
    };
    std::vector<Transition> running_;
};

}  // namespace engine

#pragma once
// Value animation: moves properties of a display object to targets over a time. A direct set of
// a property drops it from any running transition; a transition left with nothing to move ends
// without calling its completion, and so does one whose object was removed. One started with no
// targets moves nothing and completes after its time.

#include <functional>
#include <memory>
#include <vector>

#include "engine/display_object.hpp"

namespace engine {

enum class Easing { Linear, OutQuad, InOutQuad };

struct Target {
    Prop prop;
    double value;
};

class Animator {
  public:
    void to(const ObjectPtr& obj, std::vector<Target> targets, double durationMs, double now,
            std::function<void()> onComplete = nullptr, Easing easing = Easing::Linear);
    // Brings every transition to time now; completions run in the order transitions were started.
    void update(double now);
    // The earliest end among running transitions, or a negative number if none runs.
    double nextEnd() const;
    bool idle() const { return running_.empty(); }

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
        double start, duration;
        Easing easing;
        std::function<void()> onComplete;
    };
    std::vector<Transition> running_;
};

}  // namespace engine

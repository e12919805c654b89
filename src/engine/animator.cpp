#include "engine/animator.hpp"

#include <algorithm>

namespace engine {

namespace {
double ease(Easing e, double t) {
    switch (e) {
        case Easing::Linear:
            return t;
        case Easing::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Easing::InOutQuad:
            return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    }
    return t;
}
}  // namespace

void Animator::to(const ObjectPtr& obj, std::vector<Target> targets, Ticks duration, Ticks now,
                  std::function<void()> onComplete, Easing easing) {
    if (!obj || obj->removed()) return;
    Transition tr{obj, {}, now, later(now, duration), easing, std::move(onComplete)};
    for (const auto& t : targets) {
        // A newer transition of the same property takes it over from an older one.
        for (auto& other : running_) {
            if (other.obj.lock() != obj) continue;
            for (auto& track : other.tracks) {
                if (track.prop == t.prop) track.live = false;
            }
        }
        tr.tracks.push_back({t.prop, obj->get(t.prop), t.value, obj->generation(t.prop)});
    }
    running_.push_back(std::move(tr));
}

void Animator::update(Ticks now) {
    // Completions may start new transitions; those join after this pass.
    std::vector<Transition> current;
    current.swap(running_);
    std::vector<std::function<void()>> completions;
    for (auto& tr : current) {
        auto obj = tr.obj.lock();
        if (!obj || obj->removed()) continue;
        // One made with no targets is a pure delay and runs to its completion.
        bool anyLive = tr.tracks.empty();
        const bool done = now >= tr.end;
        // Only the look in between comes from a division; whether it is over never does.
        double t = done ? 1.0
                        : std::clamp(static_cast<double>(now - tr.start) /
                                         static_cast<double>(tr.end - tr.start),
                                     0.0, 1.0);
        for (auto& track : tr.tracks) {
            if (!track.live || obj->generation(track.prop) != track.generation) {
                track.live = false;
                continue;
            }
            anyLive = true;
            double v = track.from + (track.to - track.from) * ease(tr.easing, t);
            obj->animate(track.prop, done ? track.to : v);
        }
        if (!anyLive) continue;
        if (done) {
            if (tr.onComplete) completions.push_back(std::move(tr.onComplete));
        } else {
            running_.push_back(std::move(tr));
        }
    }
    // Transitions started while the pass ran were appended to running_ after the survivors.
    for (auto& done : completions) done();
}

Ticks Animator::nextEnd() const {
    Ticks best = -1;
    for (const auto& tr : running_) {
        if (best < 0 || tr.end < best) best = tr.end;
    }
    return best;
}

}  // namespace engine

#pragma once
// One-shot timers on the runtime's clock (ticks, see clock.hpp). Timers due at the same moment
// fire in creation order.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "engine/clock.hpp"

namespace engine {

using TimerId = std::uint64_t;

class Scheduler {
  public:
    // Due at `now + delay`, worked out here once: that one value both schedules and fires it.
    TimerId after(Ticks now, Ticks delay, std::function<void()> fn);
    void cancel(TimerId id);
    // Fires, one at a time, every timer due at or before now, including ones that a firing
    // timer creates for the same moment. afterEach runs after every callback.
    void fireDue(Ticks now, const std::function<void()>& afterEach);
    Ticks nextDue() const;  // negative when none is waiting
    size_t pending() const { return timers_.size(); }

  private:
    // Keyed by (due time, creation number): iteration order is firing order.
    std::map<std::pair<Ticks, TimerId>, std::function<void()>> timers_;
    std::map<TimerId, Ticks> dueOf_;
    TimerId next_ = 0;
};

}  // namespace engine

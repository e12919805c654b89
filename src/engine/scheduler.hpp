#pragma once
// One-shot timers on the runtime's clock. Timers due at the same time fire in creation order.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace engine {

using TimerId = std::uint64_t;

class Scheduler {
  public:
    TimerId after(double now, double delayMs, std::function<void()> fn);
    void cancel(TimerId id);
    // Fires, one at a time, every timer due at or before now, including ones that a firing
    // timer creates for the same moment. afterEach runs after every callback.
    void fireDue(double now, const std::function<void()>& afterEach);
    double nextDue() const;  // negative when none is waiting
    size_t pending() const { return timers_.size(); }

  private:
    // Keyed by (due time, creation number): iteration order is firing order.
    std::map<std::pair<double, TimerId>, std::function<void()>> timers_;
    std::map<TimerId, double> dueOf_;
    TimerId next_ = 0;
};

}  // namespace engine

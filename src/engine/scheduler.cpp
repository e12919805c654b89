#include "engine/scheduler.hpp"

#include <algorithm>

namespace engine {

TimerId Scheduler::after(double now, double delayMs, std::function<void()> fn) {
    TimerId id = ++next_;
    double due = now + std::max(0.0, delayMs);
    timers_.emplace(std::make_pair(due, id), std::move(fn));
    dueOf_[id] = due;
    return id;
}

void Scheduler::cancel(TimerId id) {
    auto it = dueOf_.find(id);
    if (it == dueOf_.end()) return;
    timers_.erase({it->second, id});
    dueOf_.erase(it);
}

void Scheduler::fireDue(double now, const std::function<void()>& afterEach) {
    while (!timers_.empty() && timers_.begin()->first.first <= now) {
        auto node = timers_.extract(timers_.begin());
        dueOf_.erase(node.key().second);
        node.mapped()();
        if (afterEach) afterEach();
    }
}

double Scheduler::nextDue() const {
    return timers_.empty() ? -1 : timers_.begin()->first.first;
}

}  // namespace engine

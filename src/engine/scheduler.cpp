/*
 * Holds one-shot timers in two maps kept in step, one ordered by due time and id, the other giving
 * the due time for an id, so a cancel needs no scan.
 */
#include "engine/scheduler.hpp"

namespace engine {

TimerId Scheduler::after(Ticks now, Ticks delay, std::function<void()> fn) {
    TimerId id = ++next_;
    Ticks due = later(now, delay);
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

void Scheduler::fireDue(Ticks now, const std::function<void()>& afterEach) {
    while (!timers_.empty() && timers_.begin()->first.first <= now) {
        // Out of both maps before the call, so a callback that cancels its own timer finds
        // nothing.
        auto node = timers_.extract(timers_.begin());
        dueOf_.erase(node.key().second);
        node.mapped()();
        if (afterEach) afterEach();
    }
}

Ticks Scheduler::nextDue() const {
    return timers_.empty() ? -1 : timers_.begin()->first.first;
}

}  // namespace engine

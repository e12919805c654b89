/*
 * Drives a game from one virtual clock, moving it from moment to moment and handing each moment's
 * work to the input, timer, transition and scene objects it owns. Backend calls pass through
 * asTurn, which nests them and runs the turn-end listeners once the outermost is done. Input is
 * only queued when it arrives; runFor picks the moments worth stopping at and step empties the
 * queue there. Scene switches are held as requests and carried out between callbacks by
 * runPendingSwitch, so a handler isn't left running while its scene is replaced beneath it.
 */
#include "engine/runtime.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <sstream>

#include "engine/log.hpp"

namespace engine {

const char* systemEventName(SystemEventType type) {
    switch (type) {
        case SystemEventType::ApplicationStart:
            return "applicationStart";
        case SystemEventType::ApplicationSuspend:
            return "applicationSuspend";
        case SystemEventType::ApplicationResume:
            return "applicationResume";
        case SystemEventType::ApplicationExit:
            return "applicationExit";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "?";
}

// Compares against systemEventName, so the spelling lives in one place. On an unknown name out
// keeps its old value.
bool parseSystemEvent(const std::string& name, SystemEventType& out) {
    for (auto t : {SystemEventType::ApplicationStart, SystemEventType::ApplicationSuspend,
                   SystemEventType::ApplicationResume, SystemEventType::ApplicationExit}) {
        if (name == systemEventName(t)) {
            out = t;
            return true;
        }
    }
    return false;
}

Runtime::Runtime(Services services, Screen screen, std::shared_ptr<const TextMetrics> metrics)
    : services_(std::move(services)),
      screen_(screen),
      metrics_(std::move(metrics)),
      stage_(Group::make()),
      sceneLayer_(Group::make()),
      touches_(*stage_),
      scenes_(*this) {
    stage_->setName("stage");
    sceneLayer_->setName("scenes");
    // Inserted before anything else can reach the stage, which puts the scenes at the bottom.
    stage_->insert(sceneLayer_);
}

Runtime::~Runtime() {
    // Break the handler cycles (closures holding their own objects) before the stage goes.
    stage_->removeSelf();
}

// The parent holds a shared handle of its own, so the object stays on display after the caller
// drops the returned one.
std::shared_ptr<Group> Runtime::newGroup(Group* parent) {
    auto g = Group::make();
    (parent ? *parent : *stage_).insert(g);
    return g;
}

std::shared_ptr<Image> Runtime::newImage(Group* parent, const std::string& file, double w,
                                         double h) {
    auto img = Image::make(file, w, h);
    (parent ? *parent : *stage_).insert(img);
    return img;
}

std::shared_ptr<Rect> Runtime::newRect(Group* parent, double w, double h, Rgb fill) {
    auto r = Rect::make(w, h, fill);
    (parent ? *parent : *stage_).insert(r);
    return r;
}

std::shared_ptr<Text> Runtime::newText(Group* parent, const std::string& text, TextStyle style) {
    auto t = Text::make(metrics_, text, std::move(style));
    (parent ? *parent : *stage_).insert(t);
    return t;
}

std::shared_ptr<Button> Runtime::newButton(Group* parent, ButtonSpec spec) {
    auto b = Button::make(metrics_, std::move(spec));
    (parent ? *parent : *stage_).insert(b);
    return b;
}

void Runtime::transition(const ObjectPtr& obj, std::vector<Target> targets, double durationMs,
                         std::function<void()> onComplete, Easing easing) {
    animator_.to(obj, std::move(targets), ticksFromMs(durationMs), now_, std::move(onComplete),
                 easing);
}

TimerId Runtime::after(double delayMs, std::function<void()> fn) {
    return scheduler_.after(now_, ticksFromMs(delayMs), std::move(fn));
}

ListenerId Runtime::addFrameListener(std::function<void()> fn) {
    // One counter serves the frame, system and turn-end listeners. It is raised before use, so 0
    // is never handed out, and the map's order by id is the order of registration.
    frameListeners_[++nextListener_] = std::move(fn);
    return nextListener_;
}

void Runtime::removeFrameListener(ListenerId id) {
    frameListeners_.erase(id);
}

ListenerId Runtime::addSystemListener(std::function<void(SystemEventType)> fn) {
    systemListeners_[++nextListener_] = std::move(fn);
    return nextListener_;
}

void Runtime::removeSystemListener(ListenerId id) {
    systemListeners_.erase(id);
}

void Runtime::systemEvent(SystemEventType type) {
    asTurn([&] {
        // Iterates over a copy, because a listener may add or remove listeners while the event is
        // delivered.
        auto listeners = systemListeners_;
        for (auto& [id, fn] : listeners) fn(type);
        runPendingSwitch();
    });
}

void Runtime::dispatch(const std::function<void()>& fn) {
    asTurn([&] {
        if (fn) fn();
        runPendingSwitch();
    });
}

ListenerId Runtime::addTurnEndListener(std::function<void()> fn) {
    turnEndListeners_[++nextListener_] = std::move(fn);
    return nextListener_;
}

void Runtime::removeTurnEndListener(ListenerId id) {
    turnEndListeners_.erase(id);
}

void Runtime::endTurn() {
    asTurn([] {});
}

// If fn throws, the depth is restored but the turn-end listeners don't run.
void Runtime::asTurn(const std::function<void()>& fn) {
    // The depth comes back down however fn leaves, or no later turn would ever end.
    struct Inside {
        int& depth;
        explicit Inside(int& d) : depth(++d) {}
        ~Inside() { --depth; }
    };
    {
        Inside inside(turnDepth_);
        fn();
    }
    // Still inside another turn, whose own end will call the listeners. A dispatch made from an
    // advance, for example, brings the depth from 2 back to 1 and stops here.
    if (turnDepth_ > 0) return;
    Inside ending(turnDepth_);  // what a listener calls is part of this turn's end
    auto listeners = turnEndListeners_;
    for (auto& [id, listener] : listeners) {
        // Looked up again in the live map, so a listener removed by an earlier one is skipped; one
        // added meanwhile waits for the next turn.
        if (turnEndListeners_.count(id)) listener();
    }
}

void Runtime::queueTouch(TouchPhase phase, double x, double y) {
    input_.push_back({{phase, x, y}});
}

void Runtime::queueKey(Key key) {
    // The touch is a placeholder: step ignores it when a key is set and works out the position on
    // delivery.
    input_.push_back({{TouchPhase::Began, 0, 0}, key});
}

void Runtime::reportError(const std::string& message) {
    if (onError)
        onError(message);
    else
        logLine(message);
}

// Loops because building a scene may itself ask for another switch.
void Runtime::runPendingSwitch() {
    while (scenes_.pending()) scenes_.runPending();
}

void Runtime::step(bool frame) {
    auto modal = [this] { return services_.dialogs && services_.dialogs->modalOpen(); };
    while (!input_.empty()) {
        Input in = input_.front();
        // Taken off before delivery, so handlers can queue more input, which this same loop then
        // delivers. The alert check is repeated for each entry, since the one before may have
        // opened an alert.
        input_.pop_front();
        if (modal()) {
            // An open alert keeps touches from the game, and the finger that was down when it
            // opened will never be lifted over anything.
            touches_.abandon();
            continue;
        }
        if (in.key == Key::None) {
            touches_.deliver(in.touch);
        } else if (DisplayObject* target = touches_.shortcut(in.key)) {
            // Copied before the finger goes down, because that touch or the switch after it may
            // remove the target. The lift then lands on the same spot without using the pointer
            // again.
            const auto at = target->placement();
            touches_.deliver({TouchPhase::Began, at.cx, at.cy});
            runPendingSwitch();
            touches_.deliver({TouchPhase::Ended, at.cx, at.cy});
        }
        runPendingSwitch();
    }
    scheduler_.fireDue(now_, [this] { runPendingSwitch(); });
    animator_.update(now_);
    runPendingSwitch();
    if (frame) {
        // Counted before the listeners run, so the next frame time is already the following one.
        ++frameCount_;
        auto listeners = frameListeners_;
        for (auto& [id, fn] : listeners) {
            if (frameListeners_.count(id)) fn();
        }
        runPendingSwitch();
    }
}

namespace {
// The earlier of two moments where a negative one means "none".
Ticks earliest(Ticks a, Ticks b) {
    // With both negative the result is negative too, so calls can be chained: earliest(-1, 5) is
    // 5.
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}
}  // namespace

double Runtime::msUntilNextEvent() const {
    Ticks next = earliest(scheduler_.nextDue(), animator_.nextEnd());
    if (next < 0) return -1;
    // Something already overdue gives 0, which keeps a negative result free to mean that nothing
    // is waiting.
    return msFromTicks(std::max<Ticks>(0, next - now_));
}

void Runtime::advance(double ms) {
    asTurn([&] { runFor(ms); });
}

void Runtime::runFor(double ms) {
    // Tested first, as a NaN compares false with everything and would slip past the limit below.
    if (std::isnan(ms)) {
        logLine("the clock was told to move on by NaN ms; it ran one step where it stood");
        ms = 0;
    } else if (ms > kLongestAdvanceMs) {
        std::ostringstream said;
        said << ms;
        logLine("the clock was told to move on by " + said.str() +
                " ms; it moved on by one day, the longest step it takes");
        ms = kLongestAdvanceMs;
    }
    // Fixed before any callback runs. From 0 with a timer due at 10 ms, a move of 20 ms steps at
    // 0, at 10 and at frame 1 (about 16.67 ms), then leaves the clock at 20.
    const Ticks target = later(now_, ticksFromMs(ms));
    step(false);  // whatever is queued or due now
    // Every pass runs a frame or finishes a timer or transition whose moment has come (all of
    // them at or before `next`), and frames stop at the target, so this ends.
    while (true) {
        // No frame comes at the end of time: the clock stands still there.
        Ticks nextFrame = frameTime(frameCount_ + 1);
        if (nextFrame >= kEndOfTime) nextFrame = -1;
        const Ticks next = earliest(nextFrame, earliest(scheduler_.nextDue(), animator_.nextEnd()));
        if (next < 0 || next > target) break;
        // A timer set to a moment already past is handled now; the clock doesn't go back for it.
        now_ = std::max(now_, next);
        // A timer or transition end between frames gets a step without frame listeners; one
        // falling exactly on a frame shares that frame's step.
        step(nextFrame >= 0 && now_ >= nextFrame);
    }
    // Covers the stretch after the last event, so short moves add up: two of 10 ms from 0 reach
    // frame 1 during the second.
    now_ = target;
}

}  // namespace engine

#include "engine/runtime.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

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
    return "?";
}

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
    stage_->insert(sceneLayer_);
}

Runtime::~Runtime() {
    // Break the handler cycles (closures holding their own objects) before the stage goes.
    stage_->removeSelf();
}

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
    animator_.to(obj, std::move(targets), durationMs, now_, std::move(onComplete), easing);
}

TimerId Runtime::after(double delayMs, std::function<void()> fn) {
    return scheduler_.after(now_, delayMs, std::move(fn));
}

ListenerId Runtime::addFrameListener(std::function<void()> fn) {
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

void Runtime::systemEvent(SystemEventType type) {
    auto listeners = systemListeners_;
    for (auto& [id, fn] : listeners) fn(type);
    runPendingSwitch();
}

void Runtime::dispatch(const std::function<void()>& fn) {
    if (fn) fn();
    runPendingSwitch();
}

void Runtime::queueTouch(TouchPhase phase, double x, double y) {
    input_.push_back({phase, x, y});
}

void Runtime::reportError(const std::string& message) {
    if (onError)
        onError(message);
    else
        logLine(message);
}

void Runtime::runPendingSwitch() {
    while (scenes_.pending()) scenes_.runPending();
}

void Runtime::step(bool frame) {
    auto modal = [this] { return services_.dialogs && services_.dialogs->modalOpen(); };
    while (!input_.empty()) {
        TouchEvent ev = input_.front();
        input_.pop_front();
        if (modal()) {
            // An open alert keeps touches from the game, and the finger that was down when it
            // opened will never be lifted over anything.
            touches_.abandon();
            continue;
        }
        touches_.deliver(ev);
        runPendingSwitch();
    }
    scheduler_.fireDue(now_, [this] { runPendingSwitch(); });
    animator_.update(now_);
    runPendingSwitch();
    if (frame) {
        ++frameCount_;
        auto listeners = frameListeners_;
        for (auto& [id, fn] : listeners) {
            if (frameListeners_.count(id)) fn();
        }
        runPendingSwitch();
    }
}

void Runtime::advance(double ms) {
    const double target = now_ + std::max(0.0, ms);
    step(false);  // whatever is queued or due now
    while (true) {
        double nextFrame = (frameCount_ + 1) * kFrameMs;
        double next = nextFrame;
        double due = scheduler_.nextDue();
        if (due >= 0 && due < next) next = due;
        double end = animator_.nextEnd();
        if (end >= 0 && end < next) next = end;
        if (next > target + 1e-9) break;
        now_ = std::max(now_, next);
        step(std::abs(now_ - nextFrame) < 1e-9 || now_ > nextFrame);
    }
    now_ = target;
}

double Runtime::msUntilNextEvent() const {
    double next = -1;
    for (double t : {scheduler_.nextDue(), animator_.nextEnd()}) {
        if (t >= 0 && (next < 0 || t < next)) next = t;
    }
    return next < 0 ? -1 : std::max(0.0, next - now_);
}

}  // namespace engine

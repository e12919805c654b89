#pragma once
// The one event thread. The runtime owns the clock, the stage, the timers, the transitions, the
// scene manager and the listeners. A backend feeds it input and system events and advances its
// clock: tests and the driver by exact virtual steps, the window by real time.
//
// Times come in and go out in milliseconds (doubles); inside, the clock counts whole nanoseconds
// (clock.hpp says why). A due time or an end is rounded to the tick once, when it is set, and
// that one value decides both when the step runs and that the thing is over then.
//
// Each step at a moment t delivers queued input, then the timers due (in due order, then creation
// order), then brings transitions to t, then runs the frame listeners if t is a frame time.
// A scene switch asked for inside any of these runs as soon as that callback has returned.
//
// A turn is one call from a backend: advance, dispatch, systemEvent or endTurn. Once the
// outermost of them has run everything it had to, the turn-end listeners run, so what a turn
// changed is dealt with (the saves write it) before the backend draws or reads its next command.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/animator.hpp"
#include "engine/clock.hpp"
#include "engine/display_object.hpp"
#include "engine/scene_manager.hpp"
#include "engine/scheduler.hpp"
#include "engine/services.hpp"
#include "engine/text_metrics.hpp"
#include "engine/touch_dispatcher.hpp"

namespace engine {

enum class SystemEventType {
    ApplicationStart,
    ApplicationSuspend,
    ApplicationResume,
    ApplicationExit
};
const char* systemEventName(SystemEventType type);
bool parseSystemEvent(const std::string& name, SystemEventType& out);

// The logical content area, fixed once at start-up.
struct Screen {
    double width = 320, height = 480;  // W and H, content units
    double originX = 0, originY = 0;   // top-left of the visible area (X0, Y0), 0 or negative
    double pixelsPerUnit = 1;
};

using ListenerId = std::uint64_t;

class Runtime {
  public:
    Runtime(Services services, Screen screen, std::shared_ptr<const TextMetrics> metrics);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    double now() const { return msFromTicks(now_); }
    const Screen& screen() const { return screen_; }
    const Services& services() const { return services_; }
    const std::shared_ptr<const TextMetrics>& metrics() const { return metrics_; }

    // The stage: a bottom layer that holds the scenes' groups, then every object made without a
    // group, which therefore sits above the current scene and stays when scenes change.
    Group& stage() { return *stage_; }
    Group& sceneLayer() { return *sceneLayer_; }

    // Makers. With a null parent the object goes on the stage above the scenes.
    std::shared_ptr<Group> newGroup(Group* parent = nullptr);
    std::shared_ptr<Image> newImage(Group* parent, const std::string& file, double w, double h);
    std::shared_ptr<Rect> newRect(Group* parent, double w, double h, Rgb fill);
    std::shared_ptr<Text> newText(Group* parent, const std::string& text, TextStyle style);
    std::shared_ptr<Button> newButton(Group* parent, ButtonSpec spec);

    void transition(const ObjectPtr& obj, std::vector<Target> targets, double durationMs,
                    std::function<void()> onComplete = nullptr, Easing easing = Easing::Linear);

    TimerId after(double delayMs, std::function<void()> fn);
    void cancelTimer(TimerId id) { scheduler_.cancel(id); }

    ListenerId addFrameListener(std::function<void()> fn);
    void removeFrameListener(ListenerId id);
    ListenerId addSystemListener(std::function<void(SystemEventType)> fn);
    void removeSystemListener(ListenerId id);
    // Delivered at once to every system listener, in registration order.
    void systemEvent(SystemEventType type);
    ListenerId addTurnEndListener(std::function<void()> fn);
    void removeTurnEndListener(ListenerId id);
    // Ends a turn of the backend's that ran nothing else here (the window's while the game is
    // suspended), so every turn ends alike.
    void endTurn();

    SceneManager& scenes() { return scenes_; }

    // Input, delivered at the start of the next step.
    void queueTouch(TouchPhase phase, double x, double y);
    // A key becomes a finger down and up at the centre of the topmost shown object whose
    // shortcut it is, so it does all that touch would; with no such object it does nothing. The
    // object is looked for when the key is delivered, among what is shown then.
    void queueKey(Key key);
    TouchDispatcher& touches() { return touches_; }

    // Runs fn on the event thread now, then any scene switch it asked for. For backends that
    // answer a service (a dialog button, a store outcome) between steps.
    void dispatch(const std::function<void()>& fn);

    // Runs every step up to now + ms. With ms 0 (or less) it runs one step at the current time.
    // It always returns: a NaN counts as 0 and a step longer than kLongestAdvanceMs is cut to
    // it (both logged), and the clock stops at the end of time.
    void advance(double ms);
    static constexpr double kFrameMs = 1000.0 / 60.0;  // frame k: k * kFrameMs, to the tick
    static constexpr double kLongestAdvanceMs = 24 * 60 * 60 * 1000.0;

    // Milliseconds from now until the earliest timer due or transition end (0 if one is due
    // already), or a negative number when none is waiting. Frames are not counted.
    double msUntilNextEvent() const;

    // Where problems that stop nothing are told (a switch to a scene that does not exist); with
    // no listener they go to the log.
    std::function<void(const std::string&)> onError;
    void reportError(const std::string& message);

  private:
    void runFor(double ms);  // advance, inside its turn
    void step(bool frame);
    void runPendingSwitch();
    // Runs fn as a turn: the turn-end listeners follow it unless it is inside another turn.
    void asTurn(const std::function<void()>& fn);

    Services services_;
    Screen screen_;
    std::shared_ptr<const TextMetrics> metrics_;
    std::shared_ptr<Group> stage_, sceneLayer_;
    Ticks now_ = 0;
    std::int64_t frameCount_ = 0;  // frames run so far; the next is frameTime(frameCount_ + 1)
    Scheduler scheduler_;
    Animator animator_;
    TouchDispatcher touches_;
    SceneManager scenes_;
    struct Input {
        TouchEvent touch;
        Key key = Key::None;  // a key, in place of the touch
    };
    std::deque<Input> input_;
    std::map<ListenerId, std::function<void()>> frameListeners_;
    std::map<ListenerId, std::function<void(SystemEventType)>> systemListeners_;
    std::map<ListenerId, std::function<void()>> turnEndListeners_;
    int turnDepth_ = 0;  // turns running inside one another; the turn ends when it is back at 0
    ListenerId nextListener_ = 0;
};

}  // namespace engine

#pragma once
// The desktop's modal forms, drawn in the window over the game: alerts, the share sheet, the
// store's confirmations and the stand-in of a rewarded video. The newest dialog is on top and
// takes the pointer; while anything is open the game gets no touches (modalOpen).
//
// Nothing here calls the game directly. Answers are queued and the window runs them through
// Runtime::dispatch, so they arrive on the event thread between steps and never inside the call
// that opened the dialog.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.hpp"
#include "engine/services.hpp"
#include "engine/text_metrics.hpp"
#include "platform/sdl/dialog_box.hpp"
#include "platform/sdl/frame_renderer.hpp"
#include "platform/sdl/video_stand_in.hpp"

namespace sdlfront {

class ModalLayer : public engine::Dialogs {
  public:
    explicit ModalLayer(std::shared_ptr<const engine::TextMetrics> metrics);

    // The content area the dialogs are laid out in; set before anything opens.
    void setScreen(const engine::Screen& screen) { screen_ = screen; }

    void alert(const std::string& title, const std::string& message,
               const std::vector<std::string>& buttons, std::function<void(int)> onButton) override;
    // Post answers "sent", Cancel "cancelled".
    void share(const std::string& service, const std::string& message,
               std::function<void(const std::string&)> onDone) override;
    bool modalOpen() const override { return !dialogs_.empty() || video_ != nullptr; }

    // A dialog of any buttons; onButton gets the 1-based index of the one pressed.
    void confirm(const std::string& title, const std::string& message,
                 const std::vector<std::string>& buttons, std::function<void(int)> onButton);
    // Covers everything with the video stand-in for durationMs of clock: onStart is queued at
    // once, onEnd when it has run. Returns false (and queues nothing) while one already plays.
    bool playVideo(double durationMs, std::function<void()> onStart, std::function<void()> onEnd);
    void post(std::function<void()> fn) { due_.push_back(std::move(fn)); }

    // A pointer in content units. A press counts when the pointer goes down and up on the same
    // button of the top dialog; during a video the pointer does nothing.
    void pointer(engine::TouchPhase phase, double x, double y);
    // Enter presses the top dialog's first button, Escape its last (Cancel, or the only one).
    void key(bool enter);
    void advance(double ms);
    // What is due to run on the event thread, oldest first.
    std::vector<std::function<void()>> takeDue();
    // Whether the next turn of the loop has work here whatever the events: an answer waiting to
    // run, or the video's bar moving with the clock.
    bool busy() const { return !due_.empty() || video_ != nullptr; }

    // Draws the dialogs, then the video, over a frame that the renderer has begun.
    void draw(FrameRenderer& renderer) const;

    // The top dialog, for tests and the keyboard; null when none is open.
    const DialogBox* top() const { return dialogs_.empty() ? nullptr : dialogs_.back().box.get(); }

  private:
    struct Open {
        std::unique_ptr<DialogBox> box;
        std::function<void(int)> onButton;
    };
    void answer(int button);

    std::shared_ptr<const engine::TextMetrics> metrics_;
    engine::Screen screen_;
    std::vector<Open> dialogs_;
    std::unique_ptr<VideoStandIn> video_;
    std::function<void()> videoEnd_;
    std::deque<std::function<void()>> due_;
    int pressed_ = 0;
};

}  // namespace sdlfront

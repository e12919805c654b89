/*
 * Dialogs are kept as a stack and callbacks as a queue, with at most one video over both. Input
 * goes to the last dialog, and answering it removes it and queues its callback; the video ends by
 * the clock through advance(). The owner empties the queue with takeDue() and runs what it gets,
 * so a callback always finds its dialog or video already gone and may open another.
 */
#include "platform/sdl/modal_layer.hpp"

namespace sdlfront {

ModalLayer::ModalLayer(std::shared_ptr<const engine::TextMetrics> metrics)
    : metrics_(std::move(metrics)) {}

void ModalLayer::confirm(const std::string& title, const std::string& message,
                         const std::vector<std::string>& buttons,
                         std::function<void(int)> onButton) {
    // The dialog being covered loses its press: otherwise its button would stay lit, and a release
    // could count on the same-numbered button of the new one.
    if (!dialogs_.empty()) dialogs_.back().box->setPressed(0);
    pressed_ = 0;
    dialogs_.push_back({std::make_unique<DialogBox>(screen_, metrics_, title, message, buttons),
                        std::move(onButton)});
}

void ModalLayer::alert(const std::string& title, const std::string& message,
                       const std::vector<std::string>& buttons, std::function<void(int)> onButton) {
    confirm(title, message, buttons, std::move(onButton));
}

void ModalLayer::share(const std::string& service, const std::string& message,
                       std::function<void(const std::string&)> onDone) {
    std::string body = message.empty() ? "Post to " + service + "?" : message;
    confirm("Share", body, {"Post", "Cancel"}, [onDone = std::move(onDone)](int button) {
        if (onDone) onDone(button == 1 ? "sent" : "cancelled");
    });
}

bool ModalLayer::playVideo(double durationMs, std::function<void()> onStart,
                           std::function<void()> onEnd) {
    if (video_) return false;
    video_ = std::make_unique<VideoStandIn>(screen_, metrics_, durationMs);
    videoEnd_ = std::move(onEnd);
    // Queued only after the video is in place, so modalOpen() is already true when onStart runs.
    if (onStart) post(std::move(onStart));
    return true;
}

void ModalLayer::answer(int button) {
    // Moved out before the pop, which would destroy the callback along with its box.
    Open done = std::move(dialogs_.back());
    dialogs_.pop_back();
    pressed_ = 0;
    if (done.onButton) post([fn = std::move(done.onButton), button] { fn(button); });
}

void ModalLayer::pointer(engine::TouchPhase phase, double x, double y) {
    if (video_ || dialogs_.empty()) return;
    DialogBox& box = *dialogs_.back().box;
    int under = box.buttonAt(x, y);
    switch (phase) {
        case engine::TouchPhase::Began:
            pressed_ = under;
            box.setPressed(pressed_);
            break;
        case engine::TouchPhase::Moved:
            // The press is remembered while the pointer is elsewhere: down on button 2, off it the
            // light goes out, back on it button 2 lights again and a release there counts.
            box.setPressed(under == pressed_ ? pressed_ : 0);
            break;
        case engine::TouchPhase::Ended:
            if (pressed_ != 0 && under == pressed_) {
                answer(pressed_);
            } else {
                box.setPressed(0);
                pressed_ = 0;
            }
            break;
        case engine::TouchPhase::Cancelled:
            box.setPressed(0);
            pressed_ = 0;
            break;
    }
}

void ModalLayer::key(bool enter) {
    if (video_ || dialogs_.empty()) return;
    answer(enter ? 1 : dialogs_.back().box->buttonCount());
}

void ModalLayer::advance(double ms) {
    if (video_ && video_->advance(ms)) {
        video_.reset();
        if (videoEnd_) post(std::move(videoEnd_));
        // A moved-from std::function may still hold something, so it is emptied explicitly.
        videoEnd_ = nullptr;
    }
}

std::vector<std::function<void()>> ModalLayer::takeDue() {
    // The queue is emptied before any callback runs, so one that posts more adds to the next
    // batch, not to the list being run.
    std::vector<std::function<void()>> out(std::make_move_iterator(due_.begin()),
                                           std::make_move_iterator(due_.end()));
    due_.clear();
    return out;
}

void ModalLayer::draw(FrameRenderer& renderer) const {
    // Oldest first, which leaves the newest dialog, the one taking input, on top.
    for (const auto& d : dialogs_) renderer.draw(d.box->view());
    if (video_) renderer.draw(video_->view());
}

}  // namespace sdlfront

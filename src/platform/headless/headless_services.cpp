/*
 * Turns engine calls into events for the sink and keeps the callbacks that come with them until
 * the script answers through pressAlert, answerShare, answerPurchase or deliverAd. Alerts form a
 * stack and purchases a queue, while the share sheet and the advertising listener hold one
 * callback each, which a newer call replaces. An alert, share or purchase is taken out of its
 * store before its callback runs, so the callback may open another; the advertising listener stays
 * for further events.
 */
#include "platform/headless/headless_services.hpp"

namespace headless {

HeadlessServices::HeadlessServices(EventSink& sink, unsigned seed) : sink_(sink), rng_(seed) {}

// The struct points at this object seven times over, so the object must outlive whoever uses it.
engine::Services HeadlessServices::services(engine::SystemInfo info) {
    engine::Services s;
    s.audio = this;
    s.dialogs = this;
    s.browser = this;
    s.ads = this;
    s.network = this;
    s.purchases = this;
    s.random = this;
    s.info = std::move(info);
    return s;
}

// Nothing is loaded and no event is written, so a script sees a sound only when it plays or
// pauses.
void HeadlessServices::load(const std::string&) {}

void HeadlessServices::play(const std::string& file) {
    sink_.emit("sound", {{"file", file}});
}

void HeadlessServices::pause(const std::string& file) {
    sink_.emit("pause", {{"file", file}});
}

void HeadlessServices::alert(const std::string& title, const std::string& message,
                             const std::vector<std::string>& buttons,
                             std::function<void(int)> onButton) {
    sink_.emit("alert", {{"title", title}, {"message", message}, {"buttons", buttons}});
    // From here until its button is pressed the alert counts for modalOpen().
    alerts_.push_back({buttons, std::move(onButton)});
}

void HeadlessServices::share(const std::string& service, const std::string& message,
                             std::function<void(const std::string&)> onDone) {
    sink_.emit("share", {{"service", service}, {"message", message}});
    shareDone_ = std::move(onDone);
}

void HeadlessServices::open(const std::string& address) {
    sink_.emit("url", {{"address", address}});
}

void HeadlessServices::init(const std::string& provider, const std::string& appId,
                            std::function<void(const engine::AdEvent&)> listener) {
    sink_.emit("ads", {{"call", "init"}, {"provider", provider}, {"appId", appId}});
    adListener_ = std::move(listener);
}

void HeadlessServices::setCurrentProvider(const std::string& provider) {
    sink_.emit("ads", {{"call", "provider"}, {"provider", provider}});
}

void HeadlessServices::show(const std::string& type) {
    sink_.emit("ads", {{"call", "show"}, {"type", type}});
}

void HeadlessServices::setHighScore(const std::string& category, double value) {
    sink_.emit("leaderboard", {{"category", category}, {"value", tidy(value)}});
}

void HeadlessServices::buy(std::function<void(const std::string&)> onOutcome) {
    sink_.emit("iap", {{"call", "buyItem1"}});
    purchases_.push_back(std::move(onOutcome));
}

int HeadlessServices::between(int lo, int hi) {
    // The distribution requires lo <= hi. Both ends can be drawn: between(5, 1) gives 1 to 5.
    if (hi < lo) std::swap(lo, hi);
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

bool HeadlessServices::pressAlert(const std::string& label, std::string& why) {
    if (alerts_.empty()) {
        why = "no alert is open";
        return false;
    }
    // A copy, because pop_back destroys the stored entry before its callback runs.
    OpenAlert top = alerts_.back();
    for (size_t i = 0; i < top.buttons.size(); ++i) {
        if (top.buttons[i] != label) continue;
        alerts_.pop_back();
        // Buttons count from 1: pressing "No" of "Yes", "No" passes 2. Of two equal labels the
        // first wins, and an unknown label leaves the alert open.
        if (top.onButton) top.onButton(static_cast<int>(i) + 1);
        return true;
    }
    why = "the open alert has no button \"" + label + "\"";
    return false;
}

bool HeadlessServices::answerShare(const std::string& outcome, std::string& why) {
    if (!shareDone_) {
        why = "no share sheet is open";
        return false;
    }
    auto done = std::move(shareDone_);
    // A moved-from std::function has no specified state, and modalOpen() tests this one, so it is
    // emptied explicitly.
    shareDone_ = nullptr;
    done(outcome);
    return true;
}

bool HeadlessServices::answerPurchase(const std::string& outcome, std::string& why) {
    if (purchases_.empty()) {
        why = "no purchase is waiting for an answer";
        return false;
    }
    // The oldest purchase is answered first; one with an empty callback still uses up an answer.
    auto done = std::move(purchases_.front());
    purchases_.pop_front();
    if (done) done(outcome);
    return true;
}

bool HeadlessServices::deliverAd(const engine::AdEvent& ev, std::string& why) {
    if (!adListener_) {
        why = "no advertising listener";
        return false;
    }
    auto listener = adListener_;  // the listener may init the service again
    listener(ev);
    return true;
}

}  // namespace headless

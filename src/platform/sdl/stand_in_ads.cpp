#include "platform/sdl/stand_in_ads.hpp"

namespace sdlfront {

void StandInAds::init(const std::string& provider, const std::string&,
                      std::function<void(const engine::AdEvent&)> listener) {
    provider_ = provider;
    listener_ = std::move(listener);
}

void StandInAds::send(engine::AdEvent ev) {
    // Looked up when the event goes out: a level built meanwhile has replaced the listener.
    if (listener_) {
        auto listener = listener_;
        listener(ev);
    }
}

void StandInAds::show(const std::string&) {
    if (provider_ == "admob") return;
    if (videosFail_) {
        modal_.post([this] { send({"adStart", true}); });
        return;
    }
    modal_.playVideo(
        kVideoMs,
        [this] {
            send({"adStart", false});
        },
        [this] {
            send({"adEnd", false});
        });
}

}  // namespace sdlfront

#pragma once
// Advertising on the desktop: no real ads. Showing an ad while a provider other than "admob" is
// current (the level screen makes "vungle" current for its rewarded video) plays the video
// stand-in and sends "adStart", then "adEnd", both without error, to the listener in force when
// each is sent. With failing videos (a setting) it sends one "adStart" with the error flag set
// instead. "admob" ads (banners, interstitials) show nothing.

#include <functional>
#include <string>

#include "engine/services.hpp"
#include "platform/sdl/modal_layer.hpp"

namespace sdlfront {

class StandInAds : public engine::Advertising {
  public:
    static constexpr double kVideoMs = 3000;

    StandInAds(ModalLayer& modal, bool videosFail) : modal_(modal), videosFail_(videosFail) {}

    void init(const std::string& provider, const std::string& appId,
              std::function<void(const engine::AdEvent&)> listener) override;
    void setCurrentProvider(const std::string& provider) override { provider_ = provider; }
    void show(const std::string& type) override;

  private:
    void send(engine::AdEvent ev);
    ModalLayer& modal_;
    bool videosFail_;
    std::string provider_;
    std::function<void(const engine::AdEvent&)> listener_;
};

}  // namespace sdlfront

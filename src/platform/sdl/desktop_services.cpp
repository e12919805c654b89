/*
 * Owns the window build's services and hands out pointers to them, so it must outlive their users.
 * The ads and the store share one modal layer, which the class therefore declares, and so builds,
 * before them.
 */
#include "platform/sdl/desktop_services.hpp"

namespace sdlfront {

DesktopServices::DesktopServices(const DesktopOptions& o,
                                 std::shared_ptr<const engine::TextMetrics> metrics)
    : audio_(o.assetDir),
      modal_(std::move(metrics)),
      ads_(modal_, o.videosFail),
      store_(modal_),
      leaderboard_(o.saves),
      random_(o.seed) {}

engine::Services DesktopServices::services(engine::SystemInfo info) {
    engine::Services s;
    s.audio = &audio_;
    s.dialogs = &modal_;
    s.browser = &browser_;
    s.ads = &ads_;
    s.network = &leaderboard_;
    s.purchases = &store_;
    s.random = &random_;
    s.info = std::move(info);
    return s;
}

}  // namespace sdlfront

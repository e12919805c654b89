#pragma once
// Every service of the window build, owned together: sound, the in-window dialogs, the stand-in
// ads, the confirming store, the local leaderboard, the system browser and the random numbers.

#include <memory>
#include <string>

#include "engine/services.hpp"
#include "engine/text_metrics.hpp"
#include "platform/sdl/desktop_store.hpp"
#include "platform/sdl/local_leaderboard.hpp"
#include "platform/sdl/mixer_audio.hpp"
#include "platform/sdl/modal_layer.hpp"
#include "platform/sdl/seeded_random.hpp"
#include "platform/sdl/stand_in_ads.hpp"
#include "platform/sdl/system_browser.hpp"

namespace sdlfront {

struct DesktopOptions {
    std::string assetDir;
    LocalLeaderboard::RunSaves saves;  // the run's saved tables, which the leaderboard follows
    unsigned seed = 1;
    bool videosFail = false;
};

class DesktopServices {
  public:
    DesktopServices(const DesktopOptions& options,
                    std::shared_ptr<const engine::TextMetrics> metrics);
    engine::Services services(engine::SystemInfo info);

    ModalLayer& modal() { return modal_; }
    SystemBrowser& browser() { return browser_; }

  private:
    MixerAudio audio_;
    ModalLayer modal_;
    StandInAds ads_;
    DesktopStore store_;
    LocalLeaderboard leaderboard_;
    SystemBrowser browser_;
    SeededRandom random_;
};

}  // namespace sdlfront

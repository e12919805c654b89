/*
 * Loads the four saved tables, fills the globals that scenes read and registers the menu; start()
 * later announces the application and opens that menu. The globals point at this object's own
 * iap_, so that pointer must not be used after the object is gone.
 */
#include "app/startup.hpp"

#include "app/menu_scene.hpp"

namespace app {

// settings_ is declared before stores_, so it is already filled when stores_ takes the documents
// folder from it; the settings parameter has been moved from by then.
Startup::Startup(engine::Runtime& rt, StartupSettings settings)
    : rt_(rt),
      settings_(std::move(settings)),
      stores_(rt, settings_.documents),
      iap_(rt.services().purchases) {
    globals_.money = stores_.load("coinsample");
    globals_.lvlc = stores_.load("Vad");
    globals_.hint = stores_.load("hint");
    globals_.over1 = stores_.load("over1");
    for (const auto& t : {globals_.money, globals_.hint, globals_.lvlc, globals_.over1}) {
        defaultMoney(t);
    }
    auto* audio = rt.services().audio;
    globals_.Click = engine::Sound(audio, "click.wav");
    globals_.Reset = engine::Sound(audio, "close.wav");
    globals_.RegisterSFX = engine::Sound(audio, "coins.wav");
    globals_.VungleProvider = settings_.vungleProvider;
    globals_.videoID = settings_.videoId;
    globals_.loggedIntoGC = settings_.signedIn;
    globals_.BannerAdShow2 = [] {};  // the desktop shows no banner
    globals_.iap = &iap_;
    globals_.socialPage = settings_.socialPage;
    if (auto* ads = rt.services().ads)
        ads->init("admob", settings_.adAppId, [](const engine::AdEvent&) {});
    registerMenuScene(rt_, globals_);
}

void Startup::start() {
    rt_.systemEvent(engine::SystemEventType::ApplicationStart);
    rt_.scenes().go("menu2", engine::Effect::None);
    rt_.advance(0);
}

}  // namespace app
